// The user texts in the user's language: which languages the environment
// asks for, the translators' install and removal, and every embedded
// translation against its .ts file and the texts marked in the sources.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "control/texts.h"
#include "control/translations.h"

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// installTranslator needs an application object.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "control_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

// --- the languages asked for ---
TEST(UiLanguages, FollowTheLocaleVariablesAsGettextDoes) {
    struct Case {
        std::map<std::string, std::string> env;
        QStringList languages;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "C"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANG", "C.UTF-8"}}, {}},
        // Under C, LANGUAGE is not read.
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANGUAGE", "de"}}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
        {{{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE"}},
        {{{"LANG", "en_US.UTF-8"}}, {"en_US"}},
        // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8"}}, {"de_AT"}},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_AT"}, {"LC_ALL", "fr_FR"}}, {"fr_FR"}},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, {"ja_JP"}},
        // LANGUAGE first, then the locale; no name twice.
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, {"fr", "de", "en_US"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de_DE::ja"}}, {"de_DE", "ja"}},
    };
    for (const Case& c : cases) {
        const QStringList languages = control::uiLanguages([&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        std::string env;
        for (const auto& [name, value] : c.env) env += name + "=" + value + " ";
        EXPECT_EQ(languages, c.languages) << env;
    }
}

// --- the translators ---
TEST(Translations, InstalledWhileTheyLiveForTheFirstLanguageTranslated) {
    ensureApplication();
    const QString english = QString::fromUtf8(texts::kUpdateMouse);
    struct Case {
        QStringList languages;
        QString installed;  // the language's start, empty: English
        QString text;
    };
    const Case cases[] = {
        {{}, {}, english},
        {{"de_DE"}, "de", QStringLiteral("Maus aktualisieren")},
        {{"de_CH"}, "de", QStringLiteral("Maus aktualisieren")},
        {{"ja_JP"}, "ja", QStringLiteral("マウスを更新")},
        // No translation for the first: the next one.
        {{"xx_YY", "ja"}, "ja", QStringLiteral("マウスを更新")},
        // English stops the search; a language without a translation is English.
        {{"en_GB", "de"}, {}, english},
        {{"xx_YY"}, {}, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.join(QLatin1Char(':')).toStdString());
        {
            const control::Translations translations(c.languages);
            EXPECT_EQ(translations.language().left(2), c.installed);
            EXPECT_EQ(control::translated(texts::kUpdateMouse), c.text);
        }
        EXPECT_EQ(control::translated(texts::kUpdateMouse), english);
    }
}

TEST(Translations, BringQtsOwnTextsInTheSameLanguage) {
    ensureApplication();
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    const char* source = "Unexpected value after '%1'.";
    const QString english = QCoreApplication::translate("QCommandLineParser", source);
    {
        const control::Translations translations(QStringList{QStringLiteral("de_DE")});
        EXPECT_NE(QCoreApplication::translate("QCommandLineParser", source), english);
    }
    EXPECT_EQ(QCoreApplication::translate("QCommandLineParser", source), english);
}

// The permission texts name the rule's file; a build that installs it
// elsewhere names its own path, in every language, which works only while
// every translation carries the packaged path as written.
TEST(Translations, PermissionTextsNameTheRuleWhereTheBuildPutsIt) {
    ensureApplication();
    const QString packaged = QString::fromLatin1(control::kPackagedUdevRule);
    const QString local = QStringLiteral("/etc/udev/rules.d/70-zorvik-updater.rules");
    for (const char* language : {"en", "de", "es", "fr", "ja", "pt_BR", "zh_CN"}) {
        const control::Translations translations(QStringList{QString::fromLatin1(language)});
        for (const char* text : {texts::kPermission, texts::cli::kPermission}) {
            const QString shown = control::translated(text);
            EXPECT_TRUE(shown.contains(packaged)) << language << ": " << shown.toStdString();
            EXPECT_EQ(control::withUdevRule(shown, packaged), shown);
            const QString moved = control::withUdevRule(shown, local);
            EXPECT_TRUE(moved.contains(local)) << language;
            EXPECT_FALSE(moved.contains(QStringLiteral("/usr/lib/udev"))) << language;
        }
    }
}

// --- the translation files ---
// %1..%99 (QString::arg), printf conversions and %%, each as written.
QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(%(?:[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfgGcsp]|%|L?\d{1,2}))"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
    found.sort();
    return found;
}

TEST(Translations, PlaceholdersAreCountedAsWritten) {
    EXPECT_EQ(placeholders(QStringLiteral("Version:%04X")), QStringList{"%04X"});
    EXPECT_EQ(placeholders(QStringLiteral("done:%d%%")), (QStringList{"%%", "%d"}));
    EXPECT_EQ(placeholders(QStringLiteral("the %1 (%2:%3, %4) %12")),
              (QStringList{"%1", "%12", "%2", "%3", "%4"}));
    EXPECT_NE(placeholders(QStringLiteral("%1 und %2")), placeholders(QStringLiteral("%1 und %3")));
}

struct Message {
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// An element's text, with lupdate's <byte value="xd"/> for a carriage return.
QString elementText(QXmlStreamReader& reader) {
    QString text;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) text += reader.text();
        if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == QLatin1String("byte"))
                text += QChar(
                    reader.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16));
        }
        if (reader.isEndElement()) --depth;
    }
    return text;
}

std::vector<Message> readTs(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader reader(&file);
    std::vector<Message> messages;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("name")) {
            EXPECT_EQ(reader.readElementText(), QLatin1String(control::kTextContext));
        } else if (reader.name() == QLatin1String("message")) {
            messages.push_back({});
        } else if (reader.name() == QLatin1String("source")) {
            messages.back().source = elementText(reader);
        } else if (reader.name() == QLatin1String("translation")) {
            messages.back().type = reader.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = elementText(reader);
        }
    }
    EXPECT_FALSE(reader.hasError())
        << path.toStdString() << ": " << reader.errorString().toStdString();
    return messages;
}

QStringList tsFiles() {
    return QDir(QStringLiteral(ZORVIK_TRANSLATIONS_DIR))
        .entryList({QStringLiteral("zorvik-updater_*.ts")}, QDir::Files, QDir::Name);
}

TEST(TranslationFiles, EachIsEmbeddedCompiled) {
    QStringList embedded = QDir(QStringLiteral(":/i18n")).entryList(QDir::Files, QDir::Name);
    QStringList expected = tsFiles();
    for (QString& name : expected) name.replace(QStringLiteral(".ts"), QStringLiteral(".qm"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(embedded, expected);
}

TEST(TranslationFiles, EveryTextTranslatedWithItsPlaceholders) {
    for (const QString& name : tsFiles()) {
        SCOPED_TRACE(name.toStdString());
        QTranslator compiled;
        ASSERT_TRUE(
            compiled.load(QStringLiteral(":/i18n/") +
                          QString(name).replace(QStringLiteral(".ts"), QStringLiteral(".qm"))));
        const std::vector<Message> messages =
            readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/") + name);
        EXPECT_FALSE(messages.empty());
        for (const Message& m : messages) {
            SCOPED_TRACE(m.source.toStdString());
            EXPECT_EQ(m.type, QString()) << "not finished";
            const QString shown = compiled.translate(control::kTextContext, m.source.toUtf8());
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown, m.translation);
            EXPECT_EQ(placeholders(shown), placeholders(m.source)) << shown.toStdString();
        }
    }
}

// What lupdate finds in the sources now is what each file translates: a
// text marked since, or one changed, fails here until the files follow
// (`ninja update_translations`, then translate).
TEST(TranslationFiles, HoldExactlyTheTextsMarkedInTheSources) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh_de.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZORVIK_LUPDATE),
                  QStringList{QStringLiteral("-silent")} +
                      QString::fromUtf8(ZORVIK_LUPDATE_OPTIONS).split(QLatin1Char('|')) +
                      QString::fromUtf8(ZORVIK_TRANSLATED_SOURCES).split(QLatin1Char('|')) +
                      QStringList{QStringLiteral("-ts"), fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QStringList marked;
    for (const Message& m : readTs(fresh)) marked << m.source;
    marked.sort();
    EXPECT_GT(marked.size(), 50);
    for (const QString& name : tsFiles()) {
        QStringList translated;
        for (const Message& m : readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/") + name))
            translated << m.source;
        translated.sort();
        EXPECT_EQ(translated, marked) << name.toStdString();
    }
}

}  // namespace
