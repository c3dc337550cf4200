// The failure lines in the user's language: update/'s patterns through the
// translations the faces install, with the device's values and the system's
// error text put in as they are, and the English line as the warnings have it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <string>

#include "control/translations.h"
#include "tests/support/core_application.h"
#include "update/failure.h"

namespace {

update::Failure dataFrameWriteFailed() {
    update::Failure f = update::failureAt(update::Step::DataFrame);
    f.frame = 12;
    f.frames = 300;
    f.cause = update::Cause::WriteFailed;
    f.systemError = "Input/output error";
    return f;
}

update::Failure wrongStatusAtStart() {
    update::Failure f = update::failureAt(update::Step::Start);
    f.cause = update::Cause::WrongReply;
    f.mismatch = {update::Mismatch::Status, 0x01, 0x00};
    f.replug = true;
    return f;
}

update::Failure notBack(uint32_t limitMs) {
    update::Failure f = update::failureAt(update::Step::Restart);
    f.cause = update::Cause::NotBack;
    f.count = limitMs;
    return f;
}

update::Failure twoDevicesListed() {
    update::Failure f = update::failureAt(update::Step::BootloaderEntry);
    f.cause = update::Cause::NoSingleDevice;
    f.count = 2;
    return f;
}

// Placeholders in the system's text are its own, not the pattern's.
update::Failure openFailedWithPercentSigns() {
    update::Failure f = update::failureAt(update::Step::BootloaderEntry);
    f.cause = update::Cause::OpenFailed;
    f.systemError = "open %1 %2 refused";
    return f;
}

update::Failure otherVersion() {
    update::Failure f = update::failureAt(update::Step::Restart);
    f.cause = update::Cause::OtherVersion;
    f.mismatch = {update::Mismatch::Status, 0x0125, 0x0124};
    return f;
}

update::Failure secondImageFrameNoReply() {
    update::Failure f = update::failureAt(update::Step::DataFrame, 2);
    f.frame = 7;
    f.frames = 90;
    f.cause = update::Cause::NoReply;
    f.count = 5000;
    return f;
}

TEST(FailureText, ReadsInTheUsersLanguageWithTheValuesKept) {
    ensureApplication();
    struct Case {
        const char* name;
        update::Failure failure;
        std::string english;  // as the warning lines have it
        std::string german;
        std::string japanese;
    };
    const Case cases[] = {
        {"DataFrameWrite", dataFrameWriteFailed(),
         "data frame 12 of 300: the write failed: Input/output error",
         "Datenrahmen 12 von 300: das Schreiben ist fehlgeschlagen: Input/output error",
         "データフレーム 12/300：書き込みに失敗しました：Input/output error"},
        {"WrongStatus", wrongStatusAtStart(),
         "Start: reply with status 0x00, expected 0x01; unplug it, plug it in again and retry",
         // The command's name quoted inside the sentence, the advice as the
         // language's other advice words it.
         "„Start“: Antwort mit Status 0x00, erwartet 0x01; ziehen Sie das Gerät ab, stecken Sie "
         "es wieder ein und versuchen Sie es erneut",
         "「Start」：応答のステータスが 0x00 です（期待値 0x01）。デバイスを抜いて挿し直し、"
         "もう一度お試しください"},
        {"NotBackSeconds", notBack(15000), "restart: did not come back within 15 s",
         "Neustart: kam nicht innerhalb von 15 s zurück",
         "再起動：15 秒以内に戻ってきませんでした"},
        {"NotBackMilliseconds", notBack(1500), "restart: did not come back within 1500 ms",
         "Neustart: kam nicht innerhalb von 1500 ms zurück",
         "再起動：1500 ミリ秒以内に戻ってきませんでした"},
        {"NoSingleDevice", twoDevicesListed(), "bootloader entry: 2 devices listed, expected 1",
         "Wechsel in den Bootloader: 2 Geräte gefunden, erwartet 1",
         "ブートローダーへの切り替え：2 台のデバイスが見つかりました（期待値 1）"},
        {"SystemTextWithPercentSigns", openFailedWithPercentSigns(),
         "bootloader entry: the device could not be opened: open %1 %2 refused",
         "Wechsel in den Bootloader: das Gerät ließ sich nicht öffnen: open %1 %2 refused",
         "ブートローダーへの切り替え：デバイスを開けませんでした：open %1 %2 refused"},
        // Japanese names the expected version first.
        {"OtherVersion", otherVersion(), "restart: came back with firmware 0124, not 0125",
         "Neustart: kam mit Firmware 0124 zurück, nicht mit 0125",
         "再起動：ファームウェア 0125 ではなく 0124 で戻ってきました"},
        {"SecondImage", secondImageFrameNoReply(),
         "data frame 7 of 90 (image 2): no reply after 5000 polls",
         "Datenrahmen 7 von 90 (Image 2): keine Antwort nach 5000 Abfragen",
         "データフレーム 7/90（イメージ 2）：5000 回ポーリングしても応答がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(update::describe(c.failure), c.english);
        for (const auto& [language, expected] :
             {std::pair{"de_DE", c.german}, std::pair{"ja_JP", c.japanese}}) {
            const control::Translations translations(QStringList{QString::fromLatin1(language)});
            EXPECT_EQ(update::describe(c.failure, update::userTextLookup()), expected) << language;
            // The English line is the warnings', whatever the language.
            EXPECT_EQ(update::describe(c.failure), c.english) << language;
        }
        // The translations gone: the user's line is English again.
        EXPECT_EQ(update::describe(c.failure, update::userTextLookup()), c.english);
    }
}

}  // namespace
