// The man page and the shell completions against what --help says: the same
// options, the same exit statuses, the same devices after --update. The
// completions are run in their shells, not read.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "cli/display_width.h"
#include "tests/support/program_run.h"

// Readable sets in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// ZORVIK_PACKAGING_DIR has to expand to a string literal, because it is joined with the literal
// next to it at compile time.
const QString kManPage = QStringLiteral(ZORVIK_PACKAGING_DIR "/zorvik-updater.1");
const QString kBash = QStringLiteral(ZORVIK_PACKAGING_DIR "/completions/zorvik-updater");
const QString kZsh = QStringLiteral(ZORVIK_PACKAGING_DIR "/completions/_zorvik-updater");
const QString kFish = QStringLiteral(ZORVIK_PACKAGING_DIR "/completions/zorvik-updater.fish");

using Names = std::set<QString>;

// A file that cannot be opened is recorded as a failure without stopping the test, since a
// function that returns a value cannot use ASSERT. The caller then carries on with an empty text.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Collects option names without their values or punctuation. The lookbehind stops a match from
// starting inside a word, so "--allow-older" gives that one name and no "-o". The closing \b drops
// a single-dash letter with more letters behind it. "-v, --verbose" gives both names, and
// "--update mouse|dongle" gives just "--update".
Names optionNamesIn(const QString& text) {
    Names names;
    static const QRegularExpression option(
        QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-[A-Za-z])\\b"));
    for (const auto& match : option.globalMatch(text)) names.insert(match.captured(1));
    return names;
}

// Brings the same phrase from two layouts to one form: line breaks and indents become single
// spaces, one final full stop goes, and the first letter is lowered. "  The device\n  is missing."
// becomes "the device is missing". The emptiness check comes after the chop, because a lone "."
// leaves nothing to index.
QString simplified(QString text) {
    text = text.simplified();
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// What --help documents.
struct Documented {
    QString text;
    Names options;
    QString updateValues;               // as written after --update, e.g. "mouse|dongle"
    std::map<int, QString> exitStatus;  // status, meaning
};

// Runs --help and parses the result. The checks in here are EXPECTs, so a broken help text still
// returns a partly filled Documented; callers must ASSERT that the parts they rely on are not
// empty.
Documented fromHelp() {
    const ProgramRun help =
        runProgram(QStringLiteral(ZORVIK_UPDATER_EXE), {QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    Documented d;
    d.text = help.outText();
    // Option lines: two spaces, the options, two or more spaces, the text.
    static const QRegularExpression optionLine(QStringLiteral("^  (-.*?)(?:  +|$)"),
                                               QRegularExpression::MultilineOption);
    // The lazy match ends the column at the first run of two spaces, so single spaces inside "-v,
    // --verbose" survive. Options that are merely mentioned in a description are not collected.
    for (const auto& match : optionLine.globalMatch(help.outText())) {
        const QString column = match.captured(1);
        d.options.merge(optionNamesIn(column));
        // The space in the prefix belongs to the match: a column "--update mouse|dongle" leaves
        // "mouse|dongle". Without such a line updateValues stays empty.
        if (column.startsWith(QLatin1String("--update ")))
            d.updateValues = column.mid(QStringLiteral("--update ").size());
    }
    const qsizetype at = help.outText().indexOf(QLatin1String("Exit status:"));
    EXPECT_GE(at, 0) << help.outText().toStdString();
    // Everything from the heading to the end of the output is read as the status list, so this has
    // to remain the last part of --help. Text added after it would be taken into the meaning of
    // the last status.
    const QString statuses = help.outText().mid(at + QStringLiteral("Exit status:").size());
    // Entries are separated by semicolons: " 0 done; 1 failed." gives 0 -> "done" and 1 ->
    // "failed". A meaning may wrap over lines, as the dot also matches newlines and simplified()
    // joins them again. A semicolon inside a meaning would split it and fail the match below.
    for (const QString& part : statuses.split(QLatin1Char(';'))) {
        static const QRegularExpression entry(QStringLiteral("^\\s*(\\d+) (.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const auto match = entry.match(part);
        EXPECT_TRUE(match.hasMatch()) << part.toStdString();
        if (match.hasMatch())
            d.exitStatus[match.captured(1).toInt()] = simplified(match.captured(2));
    }
    return d;
}

// One line of roff as text: macro arguments joined as the macro sets them,
// font changes and escapes taken out.
QString roffText(const QString& line) {
    QString text = line;
    static const QRegularExpression macro(QStringLiteral("^\\.([A-Z]{1,2})(?: (.*))?$"));
    // Only a line made of a dot, one or two capitals and optional arguments counts as a macro;
    // other lines keep their text and just lose the escapes below.
    if (const auto m = macro.match(line); m.hasMatch()) {
        // Alternating-font macros join their arguments without space.
        const bool alternating = m.captured(1).size() == 2;
        QStringList args;
        // A quoted argument loses its quotes but keeps its spaces. The line .BR \-v ", "
        // \-\-verbose has the arguments \-v, a comma with a space, and \-\-verbose; joined without
        // spaces and unescaped they read "-v, --verbose".
        static const QRegularExpression arg(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
        for (const auto& a : arg.globalMatch(m.captured(2)))
            args << (a.captured(1).isNull() ? a.captured(2) : a.captured(1));
        text = args.join(alternating ? QString() : QStringLiteral(" "));
    }
    // Just these escapes are handled: font changes, \- and \(dq. Any other escape stays in the
    // text and would show up as a difference from --help.
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    text.remove(font);
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.replace(QLatin1String("\\(dq"), QLatin1String("\""));
    return text;
}

// The man page's sections, each as its .TP entries: tag, then body text.
std::map<QString, std::vector<std::pair<QString, QString>>> manEntries(const QString& page) {
    // Works as a small state machine over the lines: .SH selects the section, .TP announces that
    // the next line is a tag, and the lines after the tag are appended to its body. Text in a
    // section before its first tag is dropped.
    std::map<QString, std::vector<std::pair<QString, QString>>> sections;
    QString section;
    bool tagNext = false;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH "))) {
            // .SH has two letters, so roffText joins its arguments without a space. A heading of
            // two words must be quoted in the page, or "EXIT STATUS" would be stored as
            // "EXITSTATUS" and not be found.
            section = roffText(line);
            tagNext = false;
        } else if (line == QLatin1String(".TP")) {
            tagNext = true;
        } else if (line == QLatin1String(".PP")) {
            // The entry added here has an empty tag. The last branch sees that and ignores the
            // paragraph that follows, and readers of the map have to skip entries with empty tags.
            sections[section].emplace_back();  // ends the entry before it
        } else if (tagNext) {
            sections[section].emplace_back(roffText(line), QString());
            tagNext = false;
        } else if (!sections[section].empty() && !sections[section].back().first.isEmpty()) {
            QString& body = sections[section].back().second;
            // Each body starts with a space because of this join; simplified() removes it before
            // bodies are compared.
            body += QLatin1Char(' ') + roffText(line);
        }
    }
    return sections;
}

TEST(ManPage, AgreesWithHelp) {
    const Documented help = fromHelp();
    // Two empty sets would compare equal, so a help text that could not be parsed has to stop the
    // test here.
    ASSERT_FALSE(help.options.empty());
    ASSERT_FALSE(help.exitStatus.empty());
    // Not const, because the lookups below use operator[]. A section that the page lacks comes
    // back as an empty list, and the comparison with --help then fails.
    auto sections = manEntries(readText(kManPage));

    Names manOptions;
    QString manUpdateValues;
    for (const auto& [tag, body] : sections[QStringLiteral("OPTIONS")]) {
        if (tag.isEmpty()) continue;
        manOptions.merge(optionNamesIn(tag));
        // Cut in the same way as in fromHelp(), so the page must spell the values exactly as
        // --help does, including the "|" and the order.
        if (tag.startsWith(QLatin1String("--update ")))
            manUpdateValues = tag.mid(QStringLiteral("--update ").size());
    }
    EXPECT_EQ(manOptions, help.options);
    EXPECT_EQ(manUpdateValues, help.updateValues);

    std::map<int, QString> manStatus;
    // The tag must be the bare number once its macro is resolved, as toInt() turns other text into
    // 0.
    for (const auto& [tag, body] : sections[QStringLiteral("EXIT STATUS")])
        if (!tag.isEmpty()) manStatus[tag.toInt()] = simplified(body);
    EXPECT_EQ(manStatus, help.exitStatus);

    // The rule --help gives for the window's debug output.
    static const QRegularExpression rule(QStringLiteral("QT_LOGGING_RULES=\"([^\"]+)\""));
    const QString helpRule = rule.match(help.text).captured(1);
    // Needed before the search below: every string contains the empty string, so a missing rule
    // would otherwise pass.
    ASSERT_FALSE(helpRule.isEmpty()) << help.text.toStdString();
    bool ruleInEnvironment = false;
    for (const auto& [tag, body] : sections[QStringLiteral("ENVIRONMENT")])
        ruleInEnvironment = ruleInEnvironment ||
                            (tag == QLatin1String("QT_LOGGING_RULES") && body.contains(helpRule));
    EXPECT_TRUE(ruleInEnvironment);
}

// What lintian runs on a manual page, and groff's own warnings.
TEST(ManPage, RendersWithoutWarnings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANROFFSEQ"), QString());
    // A fixed width keeps line-breaking warnings from depending on the terminal in which the tests
    // run.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const ProgramRun man =
        runProgram(QStringLiteral("man"),
                   {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                    QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), kManPage},
                   env);
    // The exit code alone proves little, since formatting warnings go to stderr while the program
    // still ends with 0. Both runs therefore also require an empty stderr. The formatted page
    // itself is not looked at.
    EXPECT_EQ(man.code, 0);
    EXPECT_EQ(man.errText(), QString());
    const ProgramRun groff = runProgram(
        QStringLiteral("groff"),
        {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), kManPage}, env);
    EXPECT_EQ(groff.code, 0);
    EXPECT_EQ(groff.errText(), QString());
}

// --- completions ---

// The candidates a shell offers for the last word of `words` (a command line
// after "zorvik-updater ").
using Completer = Names (*)(const QStringList& words);

// Takes one candidate per line and cuts it at the first tab, where fish puts the description.
// Blank lines are skipped, so the single newline that bash's printf writes for an empty COMPREPLY
// yields no candidate. Order and duplicates are lost in the set.
Names lines(const QString& text) {
    Names names;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.insert(line.section(QLatin1Char('\t'), 0, 0));
    return names;
}

// bash: the function that the script registers, called as readline calls
// it, with "=" breaking words as it does by default.
Names bashCompletes(const QStringList& words) {
    QStringList compWords{QStringLiteral("zorvik-updater")};
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq < 0) {
            compWords << word;
        } else {
            // "--update=mo" becomes the three words "--update", "=" and "mo". "--update=" becomes
            // two, so the word being completed is then "=" itself.
            compWords << word.left(eq) << QStringLiteral("=");
            if (eq + 1 < word.size()) compWords << word.mid(eq + 1);
        }
    }
    // The first argument is the completion script; after the shift the rest fill COMP_WORDS, and
    // the last one is the word to complete. The function name is cut out of what `complete -p`
    // prints, so the test does not depend on that name. Exit status 3 means that no function was
    // registered, which the code check below reports.
    const QString script = QStringLiteral(
        "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "f=$(complete -p zorvik-updater | sed -n 's/.*-F \\([^ ]*\\).*/\\1/p'); "
        "[ -n \"$f\" ] || exit 3; \"$f\" zorvik-updater \"${COMP_WORDS[COMP_CWORD]}\" "
        "\"${COMP_WORDS[COMP_CWORD-1]}\"; printf '%s\\n' \"${COMPREPLY[@]}\"");
    // The word after the script text becomes $0, so kBash arrives as $1 and the command line
    // follows it.
    const ProgramRun run = runProgram(
        QStringLiteral("bash"), QStringList{QStringLiteral("--norc"), QStringLiteral("-c"), script,
                                            QStringLiteral("bash"), kBash} +
                                    compWords);
    EXPECT_EQ(run.code, 0) << run.err;
    return lines(run.outText());
}

Names fishCompletes(const QStringList& words) {
    // An empty last word leaves a trailing space, as in "zorvik-updater --update ", which makes
    // fish complete a new word instead of "--update".
    const QString line = QStringLiteral("zorvik-updater ") + words.join(QLatin1Char(' '));
    const ProgramRun run =
        runProgram(QStringLiteral("fish"),
                   {QStringLiteral("--no-config"), QStringLiteral("-c"),
                    QStringLiteral("source $argv[1]; complete -C$argv[2]"), kFish, line});
    EXPECT_EQ(run.code, 0) << run.err;
    Names names;
    // fish offers whole words ("--update=mouse"); keep what follows the "=".
    for (const QString& name : lines(run.outText()))
        names.insert(name.startsWith(QLatin1String("--update=")) ? name.section(QLatin1Char('='), 1)
                                                                 : name);
    return names;
}

// zsh: the script's _arguments specs, as zsh expands them, applied to the
// word: options by prefix, the device list after --update, less the options
// that a word already typed excludes (the "(...)" exclusion list of its zsh
// option description, and itself).
// zsh itself only completes on a terminal.
Names zshCompletes(const QStringList& words) {
    // _arguments is replaced by a function that prints each argument on its own line, so sourcing
    // the script lists its specs and needs no completion system.
    const ProgramRun run = runProgram(
        QStringLiteral("zsh"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                QStringLiteral("_arguments() { printf '%s\\n' \"$@\" }; source $1"),
                                QStringLiteral("zsh"), kZsh});
    EXPECT_EQ(run.code, 0) << run.err;
    Names options;
    std::map<QString, Names> values;
    std::map<QString, Names> excludes;
    // The groups are the exclusion list, the option and the values. "(--list
    // --json)--update=[write]:device:(mouse dongle)" gives the exclusions --list and --json, the
    // option --update and the values mouse and dongle. A spec written in another shape is skipped
    // below and its option goes missing from the result.
    static const QRegularExpression spec(QStringLiteral(
        "^(?:\\(([^)]*)\\))?(-[^[=]+)=?\\[[^]]*\\](?::[^:]*:\\(([^)]*)\\))?$"));
    for (const QString& line : run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = spec.match(line);
        if (!m.hasMatch()) continue;  // the flags before the specs
        const QString option = m.captured(2);
        options.insert(option);
        for (const QString& value : m.captured(3).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            values[option].insert(value);
        for (const QString& name : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            excludes[option].insert(name);
        // An option excludes itself, so it is not offered a second time.
        excludes[option].insert(option);
    }
    QString previous = words.size() > 1 ? words[words.size() - 2] : QString();
    QString current = words.last();
    // Brings both spellings to one path: "--update=mo" is handled like "--update" followed by
    // "mo".
    if (const qsizetype eq = current.indexOf(QLatin1Char('=')); eq >= 0) {
        previous = current.left(eq);
        current = current.mid(eq + 1);
    }
    // After an option that takes a value only its values are offered. With "--update x" nothing
    // matches and the result is empty; it does not fall back to the option names.
    if (values.count(previous)) {
        Names names;
        for (const QString& name : values[previous])
            if (name.startsWith(current)) names.insert(name);
        return names;
    }
    Names pool = options;
    // The last word is left out because it is still being typed. Cutting at "=" lets
    // "--update=dongle" exclude the same options as "--update"; a word that is no option, such as
    // "mouse", finds an empty list.
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        for (const QString& name : excludes[words[i].section(QLatin1Char('='), 0, 0)])
            pool.erase(name);
    Names names;
    for (const QString& name : pool)
        if (name.startsWith(current)) names.insert(name);
    return names;
}

// One row of the table that the completion test runs through; every shell must give the same
// answers to the same cases.
struct Shell {
    const char* name;
    const char* syntaxCheck;  // the shell's own "parse only" flag
    QString script;
    Completer complete;
};

TEST(Completion, EveryShellOffersWhatHelpDocuments) {
    const Documented help = fromHelp();
    ASSERT_FALSE(help.options.empty());
    const Names devices = [&] {
        Names names;
        for (const QString& name : help.updateValues.split(QLatin1Char('|'))) names.insert(name);
        return names;
    }();
    // Also catches an empty updateValues: splitting an empty string gives one empty name, so the
    // size would be 1.
    ASSERT_EQ(devices.size(), 2u) << help.updateValues.toStdString();

    struct Case {
        // The last word is the one being completed, so the list must not be empty. An empty last
        // word stands for a cursor after a space.
        QStringList words;
        Names expected;
    };
    const Case cases[] = {
        {{QStringLiteral("-")}, help.options},
        {{QStringLiteral("--up")}, {QStringLiteral("--update")}},
        {{QStringLiteral("--allow")}, {QStringLiteral("--allow-older")}},
        {{QStringLiteral("--update"), QString()}, devices},
        {{QStringLiteral("--update"), QStringLiteral("d")}, {QStringLiteral("dongle")}},
        {{QStringLiteral("-v"), QStringLiteral("--update"), QStringLiteral("m")},
         {QStringLiteral("mouse")}},
        {{QStringLiteral("--update=")}, devices},
        {{QStringLiteral("--update=mo")}, {QStringLiteral("mouse")}},
        {{QStringLiteral("--update"), QStringLiteral("x")}, {}},
        // Each option once, and none that cannot go with those typed.
        {{QStringLiteral("--list"), QStringLiteral("-")},
         {QStringLiteral("--json"), QStringLiteral("-v"), QStringLiteral("--verbose")}},
        {{QStringLiteral("--list"), QStringLiteral("--l")}, {}},
        {{QStringLiteral("--update"), QStringLiteral("mouse"), QStringLiteral("-")},
         {QStringLiteral("--force"), QStringLiteral("--allow-older"), QStringLiteral("-v"),
          QStringLiteral("--verbose")}},
        {{QStringLiteral("--update=dongle"), QStringLiteral("--force"), QStringLiteral("--")},
         {QStringLiteral("--allow-older"), QStringLiteral("--verbose")}},
        {{QStringLiteral("--json"), QStringLiteral("-")},
         {QStringLiteral("--list"), QStringLiteral("-v"), QStringLiteral("--verbose")}},
        {{QStringLiteral("--allow-older"), QStringLiteral("-")},
         {QStringLiteral("--update"), QStringLiteral("--force"), QStringLiteral("-v"),
          QStringLiteral("--verbose")}},
        {{QStringLiteral("-h"), QStringLiteral("-")},
         {QStringLiteral("-v"), QStringLiteral("--verbose")}},
        {{QStringLiteral("--verbose"), QStringLiteral("--")},
         {QStringLiteral("--list"), QStringLiteral("--json"), QStringLiteral("--update"),
          QStringLiteral("--force"), QStringLiteral("--allow-older"), QStringLiteral("--version"),
          QStringLiteral("--help")}},
    };
    const Shell shells[] = {
        {"bash", "-n", kBash, bashCompletes},
        {"zsh", "-n", kZsh, zshCompletes},
        {"fish", "--no-execute", kFish, fishCompletes},
    };
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.name);
        const ProgramRun syntax =
            runProgram(QString::fromLatin1(shell.name),
                       {QString::fromLatin1(shell.syntaxCheck), shell.script});
        EXPECT_EQ(syntax.code, 0) << syntax.err;
        for (const Case& c : cases) {
            // The bar marks where the line ends, so a trailing empty word is visible in a failure
            // message: "--update |".
            SCOPED_TRACE(c.words.join(QLatin1Char(' ')).toStdString() + "|");
            const Names offered = shell.complete(c.words);
            EXPECT_EQ(offered, c.expected);
        }
    }
}

// --- --help's width ---

// Terminal columns as a test counts them: two for the East Asian wide and
// full-width blocks that the translations use, none for a combining mark.
int columnsCounted(const QString& line) {
    // Counted separately from cli::displayColumns, so that the two can be checked against each
    // other. It goes by UTF-16 unit: a character outside the basic plane is seen as two surrogates
    // of one column each.
    int columns = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Mark_NonSpacing) continue;
        const bool wide = (u >= 0x1100 && u <= 0x115f) || (u >= 0x2e80 && u <= 0xa4cf) ||
                          (u >= 0xac00 && u <= 0xd7a3) || (u >= 0xf900 && u <= 0xfaff) ||
                          (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xff60) ||
                          (u >= 0xffe0 && u <= 0xffe6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

TEST(Help, FitsEightyColumnsInEveryLanguage) {
    // The count itself, on strings of known width.
    const std::pair<const char*, int> known[] = {
        {"  --force                with --update", 38},
        {"die Firmware der Maus (mouse) oder des Dongles (dongle) \u00fcberschreiben", 69},
        {"\u30de\u30a6\u30b9\uff1a36% \u5b8c\u4e86", 16},  // "マウス：36% 完了"
        {"\u9f20\u6807\uff1a\u5df2\u5b8c\u6210 36%", 16},   // "鼠标：已完成 36%"
        {"e\u0301", 1},
    };
    // Checks the counter before it is used to judge the help. The Japanese sample has six wide
    // characters, 12 columns, plus "36%" and a space, 4 more, which makes 16.
    for (const auto& [text, columns] : known)
        EXPECT_EQ(columnsCounted(QString::fromUtf8(text)), columns) << text;

    const ProgramRun english =
        runProgram(QStringLiteral(ZORVIK_UPDATER_EXE), {QStringLiteral("--help")});
    for (const char* locale :
         {"C.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "pt_BR.UTF-8",
          "zh_CN.UTF-8"}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These three take precedence over LANG when messages are chosen. Left in place, a
        // developer's own settings could override the locale under test.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        const ProgramRun help =
            runProgram(QStringLiteral(ZORVIK_UPDATER_EXE), {QStringLiteral("--help")}, env);
        EXPECT_EQ(help.code, 0);
        // If a translation were not loaded, the loop would measure the English text again and
        // pass, so the output has to differ from it.
        if (QByteArray(locale) != "C.UTF-8") {
            EXPECT_NE(help.outText(), english.outText());
        }
        const QStringList lines = help.outText().split(QLatin1Char('\n'));
        // Empty or cut-off output would pass the width check below, so a minimum length is
        // required first.
        EXPECT_GT(lines.size(), 15);
        for (const QString& line : lines) {
            EXPECT_LE(columnsCounted(line), 80) << line.toStdString();
            // The program's own width function must agree with the test's count on each line of
            // real translated text, not just on the samples above.
            EXPECT_EQ(cli::displayColumns(line), columnsCounted(line)) << line.toStdString();
        }
    }
}

}  // namespace
