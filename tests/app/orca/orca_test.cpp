// Orca itself, where it is installed, on the desktop tests' own X session
// (tests/app/gui/desktop_session.h) with a speech server of its own
// (tests/support/desktop/orca_session.h): what it says, read from its log.
// Skipped, with the reason, where Orca, the speech server or its espeak-ng
// module is not installed.
#include <QAccessible>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/color_button.h"
#include "control/texts.h"
#include "control/translations.h"
#include "tests/app/gui/desktop_fixture.h"
#include "tests/support/desktop/orca_session.h"

namespace {

// A user who tabs to the Update button and presses Space hears the button
// with its row, the warning once while the bar moves, and the result box's
// text once; nothing of the bar after that. In English and in German (the
// updater's texts and Orca's own words). The device keeps USB's pace, as a
// real one does.
struct OrcaCase {
    const char* name;
    const char* language;      // the updater's and Orca's
    const char* notification;  // Orca's words: the warning's role,
    const char* percent;       // and how it says a bar's value
};

// Its name in the test's name.
void PrintTo(const OrcaCase& c, std::ostream* out) {
    *out << c.name;
}

class OrcaTest : public DesktopTest, public ::testing::WithParamInterface<OrcaCase> {};

TEST_P(OrcaTest, SpeaksTheButtonTheWarningOnceAndTheResultOnce) {
    const OrcaCase& c = GetParam();
    std::optional<control::Translations> translations;
    if (std::strcmp(c.language, "en") != 0) {
        translations.emplace(QStringList{QString::fromLatin1(c.language)});
        ASSERT_TRUE(translations->language().startsWith(QLatin1String(c.language)));
    }
    test_support::OrcaSession orca;
    std::string why;
    if (!orca.start(*desktopSession(), c.language, why)) GTEST_SKIP() << why;
    const auto said = [&orca] {
        std::string all;
        for (const std::string& line : orca.spoken()) all += line + "\n";
        return all;
    };
    ASSERT_TRUE(waitUntil([&] { return !orca.spoken().empty(); }, 60000))
        << "Orca said nothing (see " << orca.log() << ")";

    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    scenario.timingModel = true;
    attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->mouseState == CZorvikUpdaterDlg::Running &&
               dialog->updateMouseButton->isEnabled();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 20000));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog->updateMouseButton);
    ASSERT_NE(button, nullptr);
    const std::string name = button->text(QAccessible::Name).toStdString();
    const std::string description = button->text(QAccessible::Description).toStdString();
    const std::string warning = control::translated(texts::kWarning).toStdString();
    const std::string success = control::translated(texts::kMouse.success).toStdString();

    // The keys a user presses: Tab to the button, Space on it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return dialog->updateMouseButton->hasFocus(); }));
    ASSERT_TRUE(waitUntil([&] { return said().find(description) != std::string::npos; }, 30000))
        << said();
    // The result box stays up a while, as for a listening user.
    closer.closing = false;
    BoxCloser slowly(2000);
    QTest::keyClick(dialog->updateMouseButton, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !slowly.boxes.empty(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return said().find(success) != std::string::npos; }, 30000))
        << said();
    QTest::qWait(2000);
    // Its log is complete once it has ended.
    orca.stop();

    const std::vector<std::string> lines = orca.spoken();
    const auto at = [&lines](const std::string& text, size_t from = 0) {
        std::vector<size_t> found;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) found.push_back(i);
        return found;
    };
    // The button's name, then its description (Orca says them as two).
    const std::vector<size_t> buttonAt = at(description);
    ASSERT_FALSE(buttonAt.empty()) << said();
    ASSERT_GT(buttonAt[0], 0u) << said();
    EXPECT_NE((lines[buttonAt[0] - 1] + lines[buttonAt[0]]).find(name), std::string::npos)
        << said();
    const std::vector<size_t> warningAt = at(warning);
    ASSERT_EQ(warningAt.size(), 1u) << said();
    EXPECT_NE(lines[warningAt[0]].find(c.notification), std::string::npos) << said();
    EXPECT_GT(warningAt[0], buttonAt[0]) << said();
    const std::vector<size_t> successAt = at(success);
    ASSERT_EQ(successAt.size(), 1u) << said();
    EXPECT_GT(successAt[0], warningAt[0]) << said();
    // The bar, its 100 included, is heard while it moves: after the warning,
    // before the result, and never after it.
    const std::vector<size_t> hundredAt = at(std::string("100 ") + c.percent);
    ASSERT_FALSE(hundredAt.empty()) << said();
    EXPECT_GT(hundredAt[0], warningAt[0]) << said();
    EXPECT_LT(hundredAt[0], successAt[0]) << said();
    for (size_t i = successAt[0] + 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find(c.percent), std::string::npos) << said();
    // Nor the row's reset for the next update, read late.
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind(std::string("0 ") + c.percent, 0), 0u) << said();
}

INSTANTIATE_TEST_SUITE_P(Languages, OrcaTest,
                         ::testing::Values(OrcaCase{"English", "en", "notification", "percent"},
                                           OrcaCase{"German", "de", "Benachrichtigung", "Prozent"}),
                         [](const ::testing::TestParamInfo<OrcaCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
