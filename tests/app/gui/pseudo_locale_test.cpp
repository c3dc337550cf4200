// The pseudo-language of the layout tests: longer, accented and bracketed,
// yet every placeholder and line break still works.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "control/translations.h"
#include "tests/app/gui/pseudo_locale.h"

namespace {

// Runs sample texts through pseudoTranslate and fills each result with the case's own function,
// since a damaged placeholder shows only once formatting runs on it. Brackets, length and vowels
// are checked before filling, because filled-in values such as "mouse" bring plain vowels of their
// own. A second test looks texts up through the application while the translator is installed.
struct PseudoCase {
    const char* source;
    // The pseudo-translation, filled in as the dialog and the command line fill it.
    QString (*fill)(const QString& pseudo);
    const char* filledMustContain;
    int crlf, lf;  // line breaks
};

const PseudoCase kCases[] = {
    {"Mouse Completed:%d%%",
     [](const QString& p) { return QString::asprintf(qUtf8Printable(p), 57); }, "Cómplétéd:57% ", 0,
     0},
    {"Current Firmware Version:%04X",
     [](const QString& p) { return QString::asprintf(qUtf8Printable(p), 0xAB); }, ":00AB", 0, 0},
    {"%1 firmware %2 is newer than %3; see --allow-older",
     [](const QString& p) {
         return p.arg(QStringLiteral("mouse"), QStringLiteral("1016"), QStringLiteral("1010"));
     },
     "[mouse fírmwáré 1016 ís néwér thán 1010", 0, 0},
    {"%L1 of %2%", [](const QString& p) { return p.arg(3).arg(5); }, "[3 óf 5% ", 0, 0},
    {"No device found.\r\nPlease connect your device to get startd.",
     [](const QString& p) { return p; }, "\r\nPléásé cónnéct", 1, 0},
    {"Your device was found.\nInstall the udev rule\n/usr/lib/udev/rules.d/x.rules,\nthen replug.",
     [](const QString& p) { return p; }, "\n/úsr/líb/údév/rúlés.d/x.rúlés,", 0, 3},
};

TEST(PseudoLocale, KeepsPlaceholdersAndLineBreaksAndGrowsByFortyPerCent) {
    for (const PseudoCase& c : kCases) {
        const QString source = QString::fromUtf8(c.source);
        SCOPED_TRACE(c.source);
        const QString pseudo = pseudoTranslate(source);
        EXPECT_TRUE(pseudo.startsWith(QLatin1Char('['))) << pseudo.toStdString();
        EXPECT_TRUE(pseudo.endsWith(QLatin1Char(']'))) << pseudo.toStdString();
        // Padding is 40 % rounded up, so this holds even for short texts.
        EXPECT_GE(pseudo.size(), source.size() * 1.4) << pseudo.toStdString();
        const QString filled = c.fill(pseudo);
        EXPECT_TRUE(filled.contains(QString::fromUtf8(c.filledMustContain)))
            << filled.toStdString();
        EXPECT_EQ(filled.count(QStringLiteral("\r\n")), c.crlf);
        // Each \r\n also contains a \n, so both kinds add up here.
        EXPECT_EQ(filled.count(QLatin1Char('\n')), c.crlf + c.lf);
        // Not one plain vowel is left.
        EXPECT_FALSE(pseudo.contains(QRegularExpression(QStringLiteral("[aeiouAEIOU]"))))
            << pseudo.toStdString();
    }
    // Twelve characters give (4 * 12 + 9) / 10 = 5 of padding: one space and four tildes.
    EXPECT_EQ(pseudoTranslate(QStringLiteral("Update Mouse")),
              QStringLiteral("[Úpdáté Móúsé ~~~~]"));
}

TEST(PseudoLocale, AnswersTheUpdatersAndTheBoxButtonsContextsOnly) {
    // Must be a named object: its destructor removes the translator again.
    const PseudoLocale locale;
    EXPECT_EQ(control::translated("Refresh"), pseudoTranslate(QStringLiteral("Refresh")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"),
              pseudoTranslate(QStringLiteral("OK")));
    // The translator returns a null string for this context, so Qt falls back to the source text
    // instead of "[Ctrl ~]".
    EXPECT_EQ(QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("Ctrl"));
}

}  // namespace
