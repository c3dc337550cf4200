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
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "control/texts.h"
#include "control/translations.h"
#include "tests/support/core_application.h"

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// --- the languages asked for ---
TEST(UiLanguages, FollowTheLocaleVariablesAsGettextDoes) {
    // The environment is a plain map, so a row needs no change to the process's own variables, and
    // a name missing from the map stands for an unset variable.
    struct Case {
        std::map<std::string, std::string> env;
        QStringList languages;
    };
    // The last row, traced: LANGUAGE gives de_DE, an empty item that is dropped, and ja; LANG
    // gives de_DE once its encoding is cut, which is already listed, so two names remain.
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
        // Answers as getenv does: nullptr for an unset variable, and a pointer to an empty string
        // for one set to nothing, which the LC_ALL row depends on. The pointer leads into c.env,
        // which outlives the call.
        const QStringList languages = control::uiLanguages([&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        // The row's variables as one line, so a failure shows which environment it came from; the
        // rows have no names of their own.
        std::string env;
        for (const auto& [name, value] : c.env) env += name + "=" + value + " ";
        EXPECT_EQ(languages, c.languages) << env;
    }
}

// --- the translators ---
TEST(Translations, InstalledWhileTheyLiveForTheFirstLanguageTranslated) {
    // Translators are installed on the application object, so it has to exist before the first
    // Translations is built.
    ensureApplication();
    const QString english = QString::fromUtf8(texts::kUpdateMouse);
    struct Case {
        QStringList languages;
        QString installed;  // the language's start, empty: English
        QString text;
    };
    // The languages are tried in order: xx_YY has no file, so ja is taken; en_GB means the source
    // texts as they are, so the de after it is not reached.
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
            // The object lives only to the end of this inner block, so the check after the block
            // sees the state once its destructor has run.
            const control::Translations translations(c.languages);
            // Two letters are compared, so a name with or without a country part passes. Cutting
            // an empty name leaves it empty, which is what the English rows expect.
            EXPECT_EQ(translations.language().left(2), c.installed);
            EXPECT_EQ(control::translated(texts::kUpdateMouse), c.text);
        }
        // If a translator stayed behind after a row, the text would still be German or Japanese
        // here, and the next row would start from the wrong state.
        EXPECT_EQ(control::translated(texts::kUpdateMouse), english);
    }
}

TEST(Translations, BringQtsOwnTextsInTheSameLanguage) {
    ensureApplication();
    // Qt's own German texts come from a separate package. Without its file the inequality below
    // could not hold, so the test is skipped instead of failing.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    // Qt looks a translation up by its context and exact source text, so this must match the
    // wording in QCommandLineParser to the letter. The %1 stays in place, as nothing calls arg()
    // on the result.
    const char* source = "Unexpected value after '%1'.";
    const QString english = QCoreApplication::translate("QCommandLineParser", source);
    {
        const control::Translations translations(QStringList{QStringLiteral("de_DE")});
        // Just a difference from English is asked for: the German wording belongs to Qt and may
        // change with its version.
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
    // With "en" the source texts go through the same checks as the translations, so an English
    // text that lost the packaged path fails here too.
    for (const char* language : {"en", "de", "es", "fr", "ja", "pt_BR", "zh_CN"}) {
        const control::Translations translations(QStringList{QString::fromLatin1(language)});
        for (const char* text : {texts::kPermission, texts::cli::kPermission}) {
            const QString shown = control::translated(text);
            EXPECT_TRUE(shown.contains(packaged)) << language << ": " << shown.toStdString();
            // Replacing the packaged path with itself must leave the text as it was, so a build
            // with the default location shows the translation unchanged.
            EXPECT_EQ(control::withUdevRule(shown, packaged), shown);
            const QString moved = control::withUdevRule(shown, local);
            EXPECT_TRUE(moved.contains(local)) << language;
            // Finding the new path is not enough: a text that names the rule twice, with one
            // mention left as it was, would pass the check above and fail this one.
            EXPECT_FALSE(moved.contains(QStringLiteral("/usr/lib/udev"))) << language;
        }
    }
}

// --- the translation files ---
// %1..%99 (QString::arg), printf conversions and %%, each as written.
QStringList placeholders(const QString& text) {
    // The printf form is tried before the numbered argument. In "%04X" the 0 is a flag, 4 the
    // width and X the conversion; in "%1 (" no conversion letter follows the 1, so the match falls
    // through to the last alternative and gives "%1".
    static const QRegularExpression pattern(QStringLiteral(
        R"(%(?:[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfgGcsp]|%|L?\d{1,2}))"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
    // A translation may put its placeholders in another order, so the lists are compared sorted.
    // Repeats stay in, so a text that uses %1 twice needs it twice in the translation.
    found.sort();
    return found;
}

TEST(Translations, PlaceholdersAreCountedAsWritten) {
    EXPECT_EQ(placeholders(QStringLiteral("Version:%04X")), QStringList{"%04X"});
    EXPECT_EQ(placeholders(QStringLiteral("done:%d%%")), (QStringList{"%%", "%d"}));
    // The expected lists are in string order, not number order: "%12" comes between "%1" and "%2",
    // and "%%" before "%d".
    EXPECT_EQ(placeholders(QStringLiteral("the %1 (%2:%3, %4) %12")),
              (QStringList{"%1", "%12", "%2", "%3", "%4"}));
    // Both texts have two placeholders; the numbers must count as well, or a translation that asks
    // for a missing argument would pass.
    EXPECT_NE(placeholders(QStringLiteral("%1 und %2")), placeholders(QStringLiteral("%1 und %3")));
}

// The placeholders of `translation` that can mean something: a text whose
// source has no printf conversion never goes through printf, so there
// "0 % completado" (printf would read "% c") is words, and only %1.. count.
QStringList placeholdersOfItsKind(const QString& translation, const QString& source) {
    // Anchored at both ends because it is matched against a whole placeholder already cut out by
    // placeholders(): "%1" and "%L2" fit, "%d", "%%" and "% c" do not.
    static const QRegularExpression argument(QStringLiteral("^%L?\\d{1,2}$"));
    QStringList found = placeholders(translation);
    const QStringList own = placeholders(source);
    // One conversion in the source is enough to treat the text as a printf format, and then all
    // that was found in the translation counts. A source with no placeholders gives false here.
    const bool printf = std::any_of(own.begin(), own.end(),
                                    [](const QString& p) { return !argument.match(p).hasMatch(); });
    // For a source "Mouse: %1" and a translation "%1 % completado", the list found is "% c" and
    // "%1"; "% c" is dropped and "%1" remains, equal to the source's list. Removal keeps the
    // sorted order, so the result can be compared directly.
    if (!printf)
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [](const QString& p) { return !argument.match(p).hasMatch(); }),
                    found.end());
    return found;
}

// One message element as readTs() collects it. A part the file does not have stays an empty
// string.
struct Message {
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// An element's text, with lupdate's <byte value="xd"/> for a carriage return.
QString elementText(QXmlStreamReader& reader) {
    // Called with the reader on the element's start tag, and leaves it on the matching end tag.
    // The reader's own readElementText() reports an error on a child element by default, which
    // would stop the file at the first byte element.
    QString text;
    int depth = 1;
    // The depth starts at 1 for the element itself, rises with each child and reaches 0 at the
    // element's own end tag. atEnd() is also true after a parse error, so a broken file cannot
    // keep the loop running.
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) text += reader.text();
        if (reader.isStartElement()) {
            ++depth;
            // The value "xd" loses its x and the rest is read as hexadecimal: d is 13, the
            // carriage return. An empty element still yields an end token, so the depth falls back
            // on its own.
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
    // The ASSERT_ macros need a function that returns void, so problems in here are recorded with
    // EXPECT_ and the caller gets whatever was read.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader reader(&file);
    std::vector<Message> messages;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("name")) {
            // The lookups in the program use a single context, so a text filed under another name
            // in the .ts file would not be found at run time.
            EXPECT_EQ(reader.readElementText(), QLatin1String(control::kTextContext));
        } else if (reader.name() == QLatin1String("message")) {
            // The entry is added empty when the message opens, and the source and translation
            // elements inside it then fill the last entry. This relies on their coming after the
            // message's start tag.
            messages.push_back({});
        } else if (reader.name() == QLatin1String("source")) {
            messages.back().source = elementText(reader);
        } else if (reader.name() == QLatin1String("translation")) {
            // The attribute has to be read first: elementText() moves the reader on to the end
            // tag, where the start tag's attributes are gone.
            messages.back().type = reader.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = elementText(reader);
        }
    }
    // The loop above ends in the same way for a complete file and a malformed one, so this tells a
    // full list from one cut short.
    EXPECT_FALSE(reader.hasError())
        << path.toStdString() << ": " << reader.errorString().toStdString();
    return messages;
}

// The names come sorted, which lets the tests compare this list directly with the embedded files
// and with the languages their own tables cover.
QStringList tsFiles() {
    return QDir(QStringLiteral(ZORVIK_TRANSLATIONS_DIR))
        .entryList({QStringLiteral("zorvik-updater_*.ts")}, QDir::Files, QDir::Name);
}

TEST(TranslationFiles, EachIsEmbeddedCompiled) {
    QStringList embedded = QDir(QStringLiteral(":/i18n")).entryList(QDir::Files, QDir::Name);
    QStringList expected = tsFiles();
    for (QString& name : expected) name.replace(QStringLiteral(".ts"), QStringLiteral(".qm"));
    // With a wrong directory and no resources both lists would be empty and equal, and the
    // comparison below would prove nothing.
    EXPECT_FALSE(expected.isEmpty());
    // An exact comparison works both ways: a .ts file that was not compiled in fails, and so does
    // an embedded file without a source.
    EXPECT_EQ(embedded, expected);
}

TEST(TranslationFiles, EveryTextTranslatedWithItsPlaceholders) {
    for (const QString& name : tsFiles()) {
        SCOPED_TRACE(name.toStdString());
        QTranslator compiled;
        // The name is copied first because replace() changes the string it is called on. The
        // checks below mean nothing without the loaded file, so a failure ends the test at this
        // language.
        ASSERT_TRUE(
            compiled.load(QStringLiteral(":/i18n/") +
                          QString(name).replace(QStringLiteral(".ts"), QStringLiteral(".qm"))));
        const std::vector<Message> messages =
            readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/") + name);
        EXPECT_FALSE(messages.empty());
        for (const Message& m : messages) {
            SCOPED_TRACE(m.source.toStdString());
            // A finished message has no type attribute. Entries marked vanished or obsolete fail
            // here as well as unfinished ones, so dead texts cannot pile up in the files.
            EXPECT_EQ(m.type, QString()) << "not finished";
            // Asks the translator itself, not the application: a text it lacks comes back empty,
            // where QCoreApplication::translate would hand back the English and hide the gap.
            const QString shown = compiled.translate(control::kTextContext, m.source.toUtf8());
            EXPECT_FALSE(shown.isEmpty());
            // The compiled file must agree with the .ts file read from the source tree, so a .qm
            // built from an older state is noticed.
            EXPECT_EQ(shown, m.translation);
            EXPECT_EQ(placeholdersOfItsKind(shown, m.source), placeholders(m.source))
                << shown.toStdString();
        }
    }
}

// What lupdate finds in the sources now is what each file translates: a
// text marked since, or one changed, fails here until the files follow
// (`ninja update_translations`, then translate).
TEST(TranslationFiles, HoldExactlyTheTextsMarkedInTheSources) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file does not exist yet, so lupdate has no old entries to merge, and what it writes is
    // just what the sources hold now. The directory goes with the QTemporaryDir object.
    const QString fresh = dir.filePath(QStringLiteral("fresh_de.ts"));
    QProcess lupdate;
    // The options and the source files each arrive as one string with '|' between the items, and
    // are split again into separate arguments, so a path with a space stays whole.
    lupdate.start(QStringLiteral(ZORVIK_LUPDATE),
                  QStringList{QStringLiteral("-silent")} +
                      QString::fromUtf8(ZORVIK_LUPDATE_OPTIONS).split(QLatin1Char('|')) +
                      QString::fromUtf8(ZORVIK_TRANSLATED_SOURCES).split(QLatin1Char('|')) +
                      QStringList{QStringLiteral("-ts"), fresh});
    // Returns false when the program could not be started and when two minutes have passed; the
    // exit code below has a meaning only after the process has finished.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QStringList marked;
    for (const Message& m : readTs(fresh)) marked << m.source;
    marked.sort();
    // If lupdate were pointed at the wrong sources it could succeed and find next to nothing; the
    // lower limit makes that a failure of its own.
    EXPECT_GT(marked.size(), 50);
    for (const QString& name : tsFiles()) {
        QStringList translated;
        for (const Message& m : readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/") + name))
            translated << m.source;
        // The order of entries in a file carries no meaning here, so both lists are sorted. A text
        // missing, left over or listed twice still makes them differ.
        translated.sort();
        EXPECT_EQ(translated, marked) << name.toStdString();
    }
}

// --- the forms a native reader expects (translations/README.md) ---

// `source` as the embedded translation of `language` gives it.
QString inLanguage(const QString& language, const char* source) {
    // A translator of its own for each call, loaded but not installed, so the result does not
    // depend on which language the application has at the moment. A source text missing from the
    // file gives an empty string.
    QTranslator translator;
    EXPECT_TRUE(translator.load(QStringLiteral(":/i18n/zorvik-updater_%1.qm").arg(language)))
        << language.toStdString();
    return translator.translate(control::kTextContext, source);
}

QString progressLine(const QString& language, const char* format, int percent) {
    // The translation itself is the format, so its conversion must take an int. asprintf reads the
    // format as UTF-8, which keeps the accents and full-width signs intact.
    return QString::asprintf(qUtf8Printable(inLanguage(language, format)), percent);
}

TEST(TranslatedForms, ProgressIsTheShareDoneInTheLanguagesOwnSpacing) {
    struct Case {
        const char* language;
        const char* mouse;   // at 36 %
        const char* dongle;  // at 36 %
        const char* inBootloader;
    };
    // The rows stand in the order of the sorted file names, because the list of covered languages
    // is compared with tsFiles() at the end. A new language fails there until it gets a row.
    const Case cases[] = {
        {"de", "Maus: 36\u00a0% abgeschlossen", "Dongle: 36\u00a0% abgeschlossen", "Im Bootloader"},
        {"es", "Ratón: 36\u00a0% completado", "Dongle: 36\u00a0% completado", "En modo bootloader"},
        {"fr", "Souris\u00a0: 36\u00a0% terminé", "Dongle\u00a0: 36\u00a0% terminé",
         "En mode bootloader"},
        {"ja", "マウス：36% 完了", "ドングル：36% 完了", "ブートローダー動作中"},
        {"pt_BR", "Mouse: 36% concluído", "Dongle: 36% concluído", "Em modo bootloader"},
        {"zh_CN", "鼠标：已完成 36%", "接收器：已完成 36%", "处于引导加载程序模式"},
    };
    QStringList covered;
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language);
        covered << QStringLiteral("zorvik-updater_%1.ts").arg(language);
        EXPECT_EQ(progressLine(language, texts::kMouse.progressFormat, 36),
                  QString::fromUtf8(c.mouse));
        EXPECT_EQ(progressLine(language, texts::kDongle.progressFormat, 36),
                  QString::fromUtf8(c.dongle));
        // The line before an update and at its start is the same line at 0.
        const struct {
            // The zero and initial texts are ready-made lines shown without formatting, while the
            // third is a printf format. They are translated separately, so they could drift apart.
            const char* zero;
            const char* initial;
            const char* format;
        } rows[] = {
            {texts::kMouse.resetProgress, texts::kInitialMouseProgress,
             texts::kMouse.progressFormat},
            {texts::kDongle.resetProgress, texts::kInitialDongleProgress,
             texts::kDongle.progressFormat},
        };
        // With 0 put in, the format must give both ready-made lines character for character; an
        // ordinary space where the format has a no-break space is already a difference.
        for (const auto& row : rows) {
            const QString atZero = progressLine(language, row.format, 0);
            EXPECT_EQ(inLanguage(language, row.zero), atZero);
            EXPECT_EQ(inLanguage(language, row.initial), atZero);
        }
        EXPECT_EQ(inLanguage(language, texts::kInBootloader), QString::fromUtf8(c.inBootloader));
    }
    EXPECT_EQ(covered, tsFiles());
}

// Punctuation over every text of a file, the --help text included.
TEST(TranslatedForms, EachLanguageHasItsOwnColons) {
    // "%1:%2" is a pair of USB ids, not a sentence's colon.
    static const QRegularExpression ids(QStringLiteral("%\\d:%\\d"));
    // French: a no-break space (U+00A0, or the narrow U+202F) before each
    // colon, semicolon, exclamation and question mark, where a box may break
    // a line.
    static const QRegularExpression frenchSpace(QStringLiteral("[^\\x{a0}\\x{202f}][:;!?]"));
    // Matches a plain space between two Han characters, CJK punctuation marks or full-width forms.
    // The space in "已完成 36%" is allowed, since the digit after it is in none of the ranges.
    static const QRegularExpression hanSpaceHan(
        QStringLiteral("[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}] "
                       "[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    for (const QString& name : tsFiles()) {
        SCOPED_TRACE(name.toStdString());
        // Takes the bare language: "zorvik-updater_pt_BR.ts" gives "pt" from the part between the
        // underscores, and "zorvik-updater_de.ts" gives "de.ts", then "de".
        const QString language =
            name.section(QLatin1Char('_'), 1, 1).section(QLatin1Char('.'), 0, 0);
        int checked = 0;
        for (const Message& m : readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/") + name)) {
            // The id pairs go first: a Japanese "(%1:%2、" would otherwise fail for an ASCII colon
            // that belongs there.
            const QString text = QString(m.translation).remove(ids);
            if (language == QLatin1String("fr")) {
                EXPECT_FALSE(frenchSpace.match(text).hasMatch()) << m.translation.toStdString();
            }
            // Japanese and Chinese lists (the --help statuses) take the
            // full-width semicolon.
            if (language == QLatin1String("ja") || language == QLatin1String("zh")) {
                EXPECT_FALSE(text.contains(QLatin1Char(';'))) << m.translation.toStdString();
            }
            // The rules above apply to each message; those below just to messages whose English
            // has a colon, since there a translation is likely to have one too.
            if (!m.source.contains(QLatin1Char(':'))) continue;
            ++checked;
            if (language == QLatin1String("ja") || language == QLatin1String("zh")) {
                EXPECT_FALSE(text.contains(QLatin1Char(':'))) << m.translation.toStdString();
                // The full-width colon already takes up the room of a space, so another one after
                // it would leave a visible gap.
                EXPECT_FALSE(text.contains(QStringLiteral("： "))) << m.translation.toStdString();
            } else if (language != QLatin1String("fr")) {
                // The remaining languages keep the ASCII colon with no space before it; French is
                // left out because its own spacing is checked above.
                EXPECT_FALSE(text.contains(QChar(0xff1a))) << m.translation.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String(" :"))) << m.translation.toStdString();
            }
            if (language == QLatin1String("zh")) {
                EXPECT_FALSE(hanSpaceHan.match(text).hasMatch()) << m.translation.toStdString();
            }
        }
        // Shows that the colon rules were really applied: a file read as nearly empty would
        // otherwise pass.
        EXPECT_GT(checked, 20);
    }
}

// One German name for the product, in the window and in the menu.
TEST(TranslatedForms, GermanSaysZorvikMausWithAHyphen) {
    EXPECT_EQ(inLanguage(QStringLiteral("de"), texts::kCaption),
              QStringLiteral("Zorvik-Maus - Firmware-Updater"));
    QFile desktop(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/desktop/de.po"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString catalogue = QString::fromUtf8(desktop.readAll());
    // The raw file is searched, quotes and keyword included, so the text must stand on one line
    // directly after msgstr.
    EXPECT_TRUE(catalogue.contains(QLatin1String("msgstr \"Zorvik-Maus - Firmware-Updater\"")));
    EXPECT_FALSE(catalogue.contains(QLatin1String("Zorvik Maus")));
}

// A gettext catalogue's entries (the manual page's, the desktop entry's and
// the metainfo's): each msgid with its msgstr.
std::vector<std::pair<QString, QString>> readPo(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<std::pair<QString, QString>> entries;
    // Points at the half of the newest entry that continuation lines belong to, or at nothing
    // between entries. Adding an entry may move the vector's contents, so it is set anew right
    // after each one.
    QString* into = nullptr;
    const auto unquoted = [](QString line) {
        line = line.mid(line.indexOf(QLatin1Char('"')) + 1);
        line.chop(1);
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
                ++i;
                text += line[i] == QLatin1Char('n') ? QChar(u'\n') : line[i];
            } else {
                text += line[i];
            }
        }
        return text;
    };
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The space after the keyword matters: it keeps msgid_plural out. Entries commented out
        // with #~ do not start with the keyword either, so they are not read.
        if (line.startsWith(QLatin1String("msgid "))) {
            entries.emplace_back();
            into = &entries.back().first;
        } else if (line.startsWith(QLatin1String("msgstr "))) {
            if (!entries.empty()) into = &entries.back().second;
        } else if (!line.startsWith(QLatin1Char('"'))) {
            // A blank line, a comment or another keyword ends the current string, so quoted lines
            // that follow it are not added to the wrong entry.
            into = nullptr;
            continue;
        }
        // Long texts are written as an empty string on the keyword's line with the pieces below
        // it; each piece is appended without a separator, as gettext joins them.
        if (into) *into += unquoted(line);
    }
    return entries;
}

// The mended words, in every text of a language: the program's, its manual
// page's and its menu and software centre entries'. Each row holds what a
// native reader found wrong and the form that replaced it.
TEST(TranslatedForms, EveryCatalogueSaysWhatANativeReaderExpects) {
    struct Case {
        const char* language;
        // A command's name inside a sentence: the language's own quotes.
        const char* open;
        // The French quotes hold their no-break spaces, U+00A0 after the opening one and before
        // the closing one, so a translation with plain spaces does not match.
        const char* close;
        // "The version the updater carries": included with the updater.
        const char* includedWith;
        // Each of these must occur somewhere in the language's texts, and those of the next list
        // nowhere. Short pieces are enough there, as they are looked for as parts of longer text.
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"de",
         "\u201e",
         "\u201c",
         "mit dem Updater geliefert",
         {"5 zwei oder mehr Geräte der gewählten Art;", "Zwei oder mehr Geräte der gewählten Art.",
          "Die Aktualisierung wird verweigert, wenn zwei Geräte derselben Art angeschlossen sind.",
          "Ohne eine dieser Variablen wird gar nicht erst versucht, das Fenster zu öffnen;",
          "Erledigt oder nichts zu tun.", "Falscher Aufruf oder kein Display für das Fenster.",
          // Imperatives with "Sie", as everywhere else.
          "ziehen Sie sie ab, stecken Sie sie wieder ein und versuchen Sie es erneut.",
          "%1; ziehen Sie das Gerät ab, stecken Sie es wieder ein und versuchen Sie es erneut",
          "Ziehen Sie nach ihrer Installation das Gerät ab und stecken Sie es wieder ein."},
         {"des Ziels", "Sie wird verweigert", "Fenster nicht versucht", "Erledigt, oder",
          "Aufruf, oder", "Aktualisierung, oder", "abziehen, wieder einstecken", "mitgebrachte",
          "der Updater mitbringt"}},
        {"es",
         "\u00ab",
         "\u00bb",
         "incluida con el actualizador",
         {"con --list: lo mismo como un array JSON", "como un array JSON de objetos",
          "La actualización se rechaza cuando hay dos dispositivos del mismo tipo conectados.",
          "Lo mantiene el actualizador"},
         {"matriz", "La tiene", "del tipo conectados", "versión que trae", "que se trae"}},
        {"fr",
         "\u00ab\u00a0",
         "\u00a0\u00bb",
         "avec le programme de mise à jour",
         {"nombre d'appareils trouvés\u00a0: %1 au lieu de 1",
          "La fenêtre les traite comme un clic sur son bouton de fermeture",
          "le programme n'essaie pas d'ouvrir la fenêtre"},
         {"les prend pour", "pas essayée", "appareils trouvés au lieu", "apporte", "apportée"}},
        {"ja",
         "\u300c",
         "\u300d",
         "アップデーターに同梱",
         {"(%1:%2、ブートローダー動作中)", "ブートローダー動作中の状態で戻ってきました",
          "デバイスを抜いて挿し直し、もう一度お試しください",
          "更新中であれば結果が出てから、更新中でなければすぐにプログラムを終了します。",
          "ローカルでログインしているユーザー"},
         {"、ブートローダー)", "ブートローダーで戻って", "ブートローダーでは", "取り外し、再度接続",
          "その席", "持っているバージョン", "持つバージョン"}},
        {"pt_BR",
         "\u201c",
         "\u201d",
         "incluída com o atualizador",
         {"A atualização é recusada quando há dois dispositivos do mesmo tipo conectados.",
          "o programa nem tenta abrir a janela"},
         {"É recusada", "não é tentada", "versão trazida", "atualizador traz"}},
        {"zh_CN",
         "\u201c",
         "\u201d",
         "更新程序附带",
         {"鼠标重新连接后的固件为 %1，而不是 %2。", "鼠标未在 %1 秒内重新连接。",
          "重新连接后处于引导加载程序模式", "固件镜像", "本地登录的用户"},
         // 返回 reads as a function returning a value; 映像 is not a file's image.
         {"返回", "映像", "座席", "所带"}},
    };
    QStringList covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        covered << QStringLiteral("zorvik-updater_%1.ts").arg(language);
        const QString open = QString::fromUtf8(c.open);
        const QString close = QString::fromUtf8(c.close);
        EXPECT_EQ(inLanguage(language, "Start"), open + QStringLiteral("Start") + close);
        EXPECT_TRUE(inLanguage(language, texts::kDescriptionFailed)
                        .contains(open + QStringLiteral("GetDeviceDescription") + close))
            << inLanguage(language, texts::kDescriptionFailed).toStdString();

        // Collects the translations from the .ts file and from both catalogues, so one search
        // covers them together.
        QStringList all;
        for (const Message& m :
             readTs(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/zorvik-updater_%1.ts").arg(language)))
            all << m.translation;
        int carried = 0;
        for (const char* catalogue : {"man", "desktop"}) {
            // Both values go in with a single arg() call: the catalogue is the directory and the
            // language the file, as in man/de.po.
            const auto entries = readPo(QStringLiteral(ZORVIK_TRANSLATIONS_DIR "/%1/%2.po")
                                            .arg(QLatin1String(catalogue), language));
            EXPECT_GT(entries.size(), 5u) << catalogue;
            for (const auto& [id, str] : entries) {
                all << str;
                // The English msgid decides which entries speak of the version that comes with the
                // updater, so a translation that dropped the agreed wording is still found and
                // checked.
                if (!id.contains(QLatin1String("version the updater carries")) &&
                    !id.contains(QLatin1String("carried version")))
                    continue;
                ++carried;
                EXPECT_TRUE(str.contains(QString::fromUtf8(c.includedWith))) << str.toStdString();
            }
        }
        // The manual page's description, --list, --update and --allow-older,
        // and the metainfo's description.
        EXPECT_EQ(carried, 5);
        // The line break between texts keeps a phrase from matching across the end of one and the
        // start of the next.
        const QString text = all.join(QLatin1Char('\n'));
        for (const char* expected : c.present)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        for (const char* replaced : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(replaced))) << replaced;
    }
    EXPECT_EQ(covered, tsFiles());
}

}  // namespace
