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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const control::Translations translations(
            *c.language ? QStringList{QString::fromLatin1(c.language)} : QStringList{});
        EXPECT_EQ(control::claimedElsewhereText(c.target, 4242).toStdString(), c.text);
    }
}

}  // namespace
