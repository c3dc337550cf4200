// The sentence of a claim another process holds, as both faces show it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "control/translations.h"
#include "tests/support/core_application.h"

namespace {

// Each target has a whole sentence of its own, so a language can give the
// device's word its grammar.
TEST(ClaimText, NamesTheTargetAndTheHolder) {
    ensureApplication();
    struct Case {
        const char* language;  // empty: English
        uint8_t target;
        std::string text;
    };
    const Case cases[] = {
        {"", 1,
         "the dongle is being updated by another zorvik-updater (pid 4242); try again when "
         "it has finished."},
        {"", 0,
         "the mouse is being updated by another zorvik-updater (pid 4242); try again when "
         "it has finished."},
        {"de_DE", 0,
         "die Maus wird gerade von einem anderen zorvik-updater (PID 4242) aktualisiert; "
         "versuchen Sie es erneut, wenn er fertig ist."},
        {"ja_JP", 1,
         "ドングルは別の zorvik-updater (PID 4242) が更新中です。完了してからもう一度お試し"
         "ください。"},
    };
    platform::ClaimHolder updater;
    updater.pid = 4242;
    updater.uid = 1000;
    updater.program = "zorvik-updater";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const control::Translations translations(
            *c.language ? QStringList{QString::fromLatin1(c.language)} : QStringList{});
        EXPECT_EQ(control::claimedElsewhereText(c.target, updater, 1000).toStdString(), c.text);
    }
}

// Who else may hold it: another program of the same user, any process of
// another user (named by login, else by number, with what to do), and a
// holder nobody could ask.
TEST(ClaimText, TellsAnotherProgramAndAnotherUserApart) {
    ensureApplication();
    const auto holder = [](const char* program, uid_t uid, const char* user) {
        platform::ClaimHolder named;
        named.pid = 917;
        named.uid = uid;
        named.program = program;
        named.user = user;
        return std::optional<platform::ClaimHolder>(named);
    };
    struct Case {
        const char* language;  // empty: English
        uint8_t target;
        std::optional<platform::ClaimHolder> holder;
        std::string text;
    };
    const Case cases[] = {
        {"", 0, holder("fwupd", 1000, "ann"),
         "the mouse is being updated by fwupd (pid 917); try again when it has finished."},
        {"", 1, holder("fwupdtool", 0, "root"),
         "the dongle is being updated by fwupdtool (pid 917) of user root; try again when it "
         "has finished, or ask that user or an administrator to end that process (kill 917)."},
        {"", 0, holder("zorvik-updater", 54321, ""),
         "the mouse is being updated by zorvik-updater (pid 917) of user 54321; try again when "
         "it has finished, or ask that user or an administrator to end that process (kill 917)."},
        {"", 1, std::nullopt,
         "the dongle is being updated by another program; try again when it has finished."},
        // Names are the holder's choice: shown as plain text, no control
        // character reaches a terminal (C0, DEL, C1), markup stays as typed.
        {"", 0, holder("\x1b[8mfwupd", 1000, "ann"),
         "the mouse is being updated by ?[8mfwupd (pid 917); try again when it has finished."},
        {"", 0, holder("<h1>fwupd</h1>", 1000, "ann"),
         "the mouse is being updated by <h1>fwupd</h1> (pid 917); try again when it has "
         "finished."},
        {"", 1,
         holder("fw\x7fup\td", 0,
                "r\xc2\x9b"
                "2Jo\x07ot"),
         "the dongle is being updated by fw?up?d (pid 917) of user r?2Jo?ot; try again when it "
         "has finished, or ask that user or an administrator to end that process (kill 917)."},
        {"", 0, holder("f\xc3\xbcpd", 1000, "ann"),
         "the mouse is being updated by f\xc3\xbcpd (pid 917); try again when it has finished."},
        {"de_DE", 0, holder("fwupd", 0, "root"),
         "die Maus wird gerade von fwupd (PID 917) des Benutzers root aktualisiert; versuchen "
         "Sie es erneut, wenn das Programm fertig ist, oder bitten Sie diesen Benutzer oder "
         "einen Administrator, den Prozess zu beenden (kill 917)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const control::Translations translations(
            *c.language ? QStringList{QString::fromLatin1(c.language)} : QStringList{});
        EXPECT_EQ(control::claimedElsewhereText(c.target, c.holder, 1000).toStdString(), c.text);
    }
}

}  // namespace
