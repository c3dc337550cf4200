// What a screen reader is told of a row's progress bar: the pace of its value
// on a clock of the test's own, and the bar's accessible value in the dialog.
#include <QAccessible>
#include <chrono>
#include <utility>
#include <vector>

#include "app/progress_bar.h"
#include "tests/app/gui/gui_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = AnnouncePace::Clock;

// Each percent from 1 to 100 once, a step apart, from a third of a second
// (the in-process device) to half a minute; a held value is told when its
// turn comes, as the bar's timer does. The first is told at once, then one
// value an interval at most, each higher than the last, and 100 at once.
TEST(AnnouncePace, OneValueAnIntervalAtMostTheFirstAndTheLastAtOnce) {
    const struct {
        const char* name;
        std::chrono::milliseconds step;
    } cases[] = {{"in-process device", 3ms}, {"USB's pace", 20ms}, {"slower than a reader", 300ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnnouncePace pace(250ms, 100);
        Clock::time_point now{};
        std::vector<std::pair<Clock::time_point, int>> told;
        for (int value = 1; value <= 100; ++value) {
            const Clock::time_point next = now + c.step;
            if (pace.holding() && pace.due() <= next) {
                now = pace.due();
                pace.release(now);
                told.emplace_back(now, pace.announced());
            }
            now = next;
            if (pace.show(value, now) == AnnouncePace::Step::Announce)
                told.emplace_back(now, pace.announced());
        }
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front().second, 1);
        EXPECT_EQ(told.back(), std::make_pair(now, 100));
        EXPECT_FALSE(pace.holding());
        for (size_t i = 1; i < told.size(); ++i) {
            EXPECT_GT(told[i].second, told[i - 1].second);
            if (told[i].second != 100) {
                EXPECT_GE(told[i].first - told[i - 1].first, 250ms);
            }
        }
        const auto span = told.back().first - told.front().first;
        EXPECT_LE(static_cast<long>(told.size()), span / 250ms + 2);
        if (c.step >= 250ms) {
            EXPECT_EQ(told.size(), 100u);
        }
    }
}

// A restart keeps the value told (the last update's) and drops the held one;
// the next update's first value is told at once, however soon it comes.
TEST(AnnouncePace, AfterARestartTheNextValueIsToldAtOnce) {
    AnnouncePace pace(250ms, 100);
    const Clock::time_point t{};
    EXPECT_EQ(pace.show(40, t), AnnouncePace::Step::Announce);
    EXPECT_EQ(pace.show(60, t + 10ms), AnnouncePace::Step::Hold);
    pace.restart();
    EXPECT_FALSE(pace.holding());
    EXPECT_EQ(pace.announced(), 40);
    EXPECT_EQ(pace.show(2, t + 20ms), AnnouncePace::Step::Announce);
    EXPECT_EQ(pace.announced(), 2);
    EXPECT_EQ(pace.show(2, t + 30ms), AnnouncePace::Step::Nothing);
}

// In the dialog: the bar on screen follows every percent at once, its
// accessible value catches up with the last one, and the row's reset for
// the next update leaves the accessible value at the update's last.
TEST(ProgressBarInTheDialog, TheValueReadCatchesUpAndOutlastsTheReset) {
    CZorvikUpdaterDlg dialog(idleWorkers());
    dialog.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    postReport(dialog, dialog.mouseWorker, Mouse, 1, 0, 0x1010, 1);
    ASSERT_TRUE(waitUntil([&] { return dialog.mouseState == CZorvikUpdaterDlg::Running; }));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog.mouseProgress);
    ASSERT_TRUE(bar && bar->valueInterface());
    const auto read = [bar] { return bar->valueInterface()->currentValue().toInt(); };

    for (int percent : {10, 11, 12, 13})
        dialog.receive(PostedMessage{WM_UPDATE_PROGRESS, Mouse, percent});
    ASSERT_TRUE(waitUntil([&] { return dialog.mouseProgress->percent() == 13; }));
    EXPECT_TRUE(waitUntil([&] { return read() == 13; }));

    postReport(dialog, dialog.mouseWorker, Mouse, 1, 0, 0x1010, 1);
    ASSERT_TRUE(waitUntil([&] { return dialog.mouseProgress->percent() == 0; }));
    QTest::qWait(2 * static_cast<int>(ProgressBar::kAnnounceInterval.count()));
    EXPECT_EQ(read(), 13);
    dialog.OnClose();
}

}  // namespace
