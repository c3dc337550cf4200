// The window as a screen reader meets it: on a real X server with a window
// manager, the real accessibility bus, and a listener in a process of its own
// hearing what the window sends (tests/support/desktop/atspi_listener.py). Devices
// are on the in-process emulated bus. Skipped, with the reason, where the
// X server, the bus or the listener's library is not installed.
#include <QAccessible>
#include <QSet>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

#include "app/color_button.h"
#include "app/static_text.h"
#include "tests/app/gui/desktop_fixture.h"

namespace {

// One line of the listener: type, role, name, detail1, value.
struct Heard {
    std::string type;
    std::string role;
    std::string name;
    std::string detail;
    std::string value;
};

Heard parse(const std::string& line) {
    Heard h;
    std::istringstream in(line);
    std::getline(in, h.type, '\t');
    std::getline(in, h.role, '\t');
    std::getline(in, h.name, '\t');
    std::getline(in, h.detail, '\t');
    std::getline(in, h.value, '\t');
    return h;
}

class ScreenReaderTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        std::string why;
        if (!listener.start(*desktopSession(), "zorvik-updater", why)) GTEST_SKIP() << why;
        // The window learns of the listener from the bus.
        QTest::qWait(300);
    }
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
        listener.stop();
        DesktopTest::TearDown();
    }
    // What the listener heard from line `from` on.
    std::vector<Heard> heard(size_t from = 0) {
        std::vector<Heard> result;
        const std::vector<std::string>& lines = listener.lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find('\t') != std::string::npos) result.push_back(parse(lines[i]));
        return result;
    }
    // Runs the window until the listener has heard nothing new for a while.
    // On a loaded machine (or under a sanitizer) the bridge and the listener
    // take a while to meet: first the first event, then the quiet.
    void untilQuiet() {
        for (int i = 0; i < 150 && heard().empty(); ++i) QTest::qWait(100);
        size_t count = listener.lines().size();
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(300);
            const size_t now = listener.lines().size();
            if (now == count) return;
            count = now;
        }
    }

    test_support::AtspiListener listener;
};

// One update as a screen reader hears it, from a device as fast as the
// in-process bus (a third of a second). A name change only where a text
// changed (the bar's name, its row's, never). The bar on screen moves per
// percent, but its value reaches the reader at most every
// ProgressBar::kAnnounceInterval, 100 at once: a handful of events, however
// fast the device. The warning's notification comes before the bar's first
// value, and the bar says nothing once the result box is up.
TEST_F(ScreenReaderTest, OneUpdateSendsChangesOnlyForNewTextsAndTheBarsValueAtAReadersPace) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->mouseState == CZorvikUpdaterDlg::Running &&
               dialog->updateMouseButton->isEnabled();
    }));
    untilQuiet();
    ASSERT_FALSE(heard().empty()) << "the listener hears nothing of the window";

    // What the window really changed, as it changed it.
    std::map<QObject*, QString> texts;
    for (StaticText* label : dialog->findChildren<StaticText*>()) texts[label] = label->text();
    int textChanges = 0;
    int barValues = 0;
    int lastValue = dialog->mouseProgress->percent();
    QVariant valueAtHundred;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog->mouseProgress);
    ASSERT_TRUE(bar && bar->valueInterface());
    QObject::connect(dialog.get(), &CZorvikUpdaterDlg::displayChanged, dialog.get(), [&] {
        for (auto& [label, text] : texts) {
            const QString now = static_cast<StaticText*>(label)->text();
            if (now != text) ++textChanges;
            text = now;
        }
        const int value = dialog->mouseProgress->percent();
        if (value != lastValue) ++barValues;
        if (value == 100 && lastValue != 100)
            valueAtHundred = bar->valueInterface()->currentValue();
        lastValue = value;
    });

    // The box stays up a while: the listener hears it as an alert.
    closer.closing = false;
    BoxCloser slowly(1000);
    const size_t from = listener.lines().size();
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration took{};
    QObject::connect(dialog.get(), &CZorvikUpdaterDlg::messageBoxShown, dialog.get(),
                     [&] { took = std::chrono::steady_clock::now() - started; });
    dialog->updateMouseButton->click();
    ASSERT_TRUE(waitUntil([&] { return !slowly.boxes.empty(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !dialog->warning->isVisible(); }));
    untilQuiet();
    EXPECT_EQ(mouse.recording().firmwareUpdates, 1u);

    int barNames = 0, labelNames = 0, barValueEvents = 0, total = 0;
    int alertAt = -1, firstBarValueAt = -1, lastBarValueAt = -1, boxAt = -1;
    for (const Heard& h : heard(from)) {
        ++total;
        const bool isBar = h.role == "progress bar";
        // The result box's, gone before the listener could ask, say "?".
        if (h.type == "object:property-change:accessible-name") {
            if (isBar) ++barNames;
            if (h.role == "label") ++labelNames;
        }
        if (h.type == "object:property-change:accessible-value" && isBar) {
            ++barValueEvents;
            if (firstBarValueAt < 0) firstBarValueAt = total;
            lastBarValueAt = total;
        }
        if (h.type == "object:state-changed:showing" && h.role == "notification" &&
            h.detail == "1" && alertAt < 0) {
            alertAt = total;
            EXPECT_EQ(h.name, "Please DO NOT unplug Device");
        }
        if (h.role == "alert" && boxAt < 0) boxAt = total;
    }
    const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    std::printf(
        "one update in %lld ms: %d events heard; names: bar %d, labels %d (texts "
        "changed %d); bar values %d (on screen %d)\n",
        tookMs, total, barNames, labelNames, textChanges, barValueEvents, barValues);
    EXPECT_EQ(barNames, 0);
    EXPECT_LE(labelNames, textChanges);
    EXPECT_GE(barValues, 50);
    // The first value at once, then one per interval at most, and 100.
    EXPECT_GE(barValueEvents, 2);
    EXPECT_LE(barValueEvents, tookMs / ProgressBar::kAnnounceInterval.count() + 2);
    EXPECT_EQ(valueAtHundred, QVariant(100));
    ASSERT_GE(alertAt, 0) << "no notification heard";
    EXPECT_LT(alertAt, firstBarValueAt) << "the bar's value came before the warning";
    ASSERT_GE(boxAt, 0) << "the result box was not heard";
    EXPECT_LT(lastBarValueAt, boxAt) << "the bar changed after the result";
}

// The accessible tree reads row by row: each row's title, its versions, its
// Update button (which says its row's title too), then the next row.
TEST_F(ScreenReaderTest, TheTreeReadsRowByRowAndEachButtonSaysItsRow) {
    attach(Mouse, tableRow(Mouse, 1, 0), 0x1010);
    attach(Dongle, tableRow(Dongle, 0, 0), 0x0120);
    start();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->mouseState == CZorvikUpdaterDlg::Running &&
               dialog->dongleState == CZorvikUpdaterDlg::Running;
    }));
    untilQuiet();
    const size_t from = listener.lines().size();
    listener.command("tree");
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string>& lines = listener.lines();
        return std::find(lines.begin() + static_cast<long>(from), lines.end(), "end-tree") !=
               lines.end();
    }));
    std::vector<std::string> order;
    std::map<std::string, std::string> descriptions;
    const std::vector<std::string>& lines = listener.lines();
    for (size_t i = from; i < lines.size(); ++i) {
        // node, depth, role, name, description: the dialog's controls are at
        // depth 2 (application, window, control).
        std::istringstream in(lines[i]);
        std::string kind, depth, role, name, description;
        std::getline(in, kind, '\t');
        std::getline(in, depth, '\t');
        std::getline(in, role, '\t');
        std::getline(in, name, '\t');
        std::getline(in, description, '\t');
        if (kind != "node" || depth != "2") continue;
        order.push_back(name);
        descriptions[name] = description;
    }
    const QString mouseNew = QString::asprintf("New Firmware Version:%04X", newVersionMouseDcdu);
    const QString dongleNew = QString::asprintf("New Firmware Version:%04X", newVersion23dg);
    const std::vector<std::string> rows = {
        "Mouse",   "Current Firmware Version:1010", mouseNew.toStdString(),  "Update Mouse",
        "Dongle:", "Current Firmware Version:0120", dongleNew.toStdString(), "Update Dongle"};
    std::vector<std::string> seen;
    for (const std::string& name : order)
        if (std::find(rows.begin(), rows.end(), name) != rows.end()) seen.push_back(name);
    EXPECT_EQ(seen, rows);
    EXPECT_EQ(descriptions["Update Mouse"],
              "Mouse, Current Firmware Version:1010, " + mouseNew.toStdString());
    EXPECT_EQ(descriptions["Update Dongle"],
              "Dongle, Current Firmware Version:0120, " + dongleNew.toStdString());
}

// Where the keyboard focus starts does not depend on which device is
// reported first, and it is never on an Update button: a Space then starts
// nothing. Tab reaches the buttons in row order.
TEST_F(ScreenReaderTest, FocusNeverStartsOnAnUpdateButtonWhateverIsReportedFirst) {
    struct Case {
        const char* name;
        std::vector<uint8_t> order;  // the targets reported, first to last
    };
    const Case cases[] = {
        {"mouse first", {Mouse, Dongle}},
        {"dongle first", {Dongle, Mouse}},
        {"dongle only", {Dongle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(idleWorkers());
        // Handled before the window manager has activated the window.
        for (uint8_t target : c.order)
            postReport(*dialog, target == Mouse ? dialog->mouseWorker : dialog->dongleWorker,
                       target, 1, 0, target == Mouse ? 0x1010 : 0x0120, target == Mouse ? 1 : 0);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        ASSERT_TRUE(waitUntil([&] { return dialog->updateDongleButton->isVisible(); }));
        QTest::qWait(200);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, dialog->updateMouseButton);
        EXPECT_NE(focus, dialog->updateDongleButton);
        EXPECT_EQ(focus, dialog.get());

        QSignalSpy mouseClicks(dialog->updateMouseButton, &QAbstractButton::clicked);
        QSignalSpy dongleClicks(dialog->updateDongleButton, &QAbstractButton::clicked);
        QTest::keyClick(dialog.get(), Qt::Key_Space);
        QTest::qWait(50);
        EXPECT_EQ(mouseClicks.count() + dongleClicks.count(), 0);

        std::vector<QWidget*> tabbed;
        for (size_t i = 0; i < c.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != focus; }));
            focus = QApplication::focusWidget();
            tabbed.push_back(focus);
        }
        std::vector<QWidget*> expected;
        if (c.order.size() == 2) expected.push_back(dialog->updateMouseButton);
        expected.push_back(dialog->updateDongleButton);
        EXPECT_EQ(tabbed, expected);
        dialog->OnClose();
        dialog.reset();
    }
}

}  // namespace
