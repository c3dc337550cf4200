// zorvik-updater run as a user runs it: options, exit codes and what is
// printed where, and the start of the window without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QThread>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "tests/support/program_run.h"
#include "tests/support/unix_socket.h"

namespace {

ProgramRun runUpdater(const QStringList& args, const QProcessEnvironment& env) {
    return runProgram(QStringLiteral(ZORVIK_UPDATER_EXE), args, env);
}

// No display of any kind: the window cannot open, the command line can.
QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

const std::string kUsageStart = "Usage: zorvik-updater [OPTION]...\n";
const std::string kTryHelp = "Try 'zorvik-updater --help'.\n";
const std::string kWorksWithout =
    "zorvik-updater: --list and --update work without one (see --help).\n";
const std::string kNoDisplay =
    "zorvik-updater: no display for the window (DISPLAY and WAYLAND_DISPLAY unset).\n" +
    kWorksWithout;
// The test build carries the generated images.
const std::string kVersionLine = "zorvik-updater 1.0.1.6 (placeholder firmware images)\n";

TEST(CommandLine, OptionsAndTheirExitCodes) {
    struct Case {
        QStringList args;
        int code;
        std::string out;  // exact, or the start when it is the usage
        std::string err;  // a usage error: its one line, then the hint
    };
    const Case cases[] = {
        {{"--help"}, 0, kUsageStart, ""},
        {{"-h"}, 0, kUsageStart, ""},
        {{"--version"}, 0, kVersionLine, ""},
        {{"-V"}, 0, kVersionLine, ""},
        {{"-v", "-V"}, 0, kVersionLine, ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"--bogus=1"}, 2, "", "unknown option '--bogus'"},
        {{"-x"}, 2, "", "unknown option '-x'"},
        // Short options combine; the unknown one is named alone.
        {{"-vx", "--list"}, 2, "", "unknown option '-x'"},
        {{"-hV"}, 2, "", "give only one of --list, --update, --version and --help"},
        {{"--update"}, 2, "", "--update needs a device: mouse or dongle"},
        {{"--update="}, 2, "", "--update needs a device: mouse or dongle"},
        {{"--update", "keyboard"}, 2, "", "--update: unknown device 'keyboard' (mouse or dongle)"},
        {{"--update=keyboard"}, 2, "", "--update: unknown device 'keyboard' (mouse or dongle)"},
        {{"--update", "mouse", "--update=dongle"},
         2,
         "",
         "--update: give one device, not mouse and dongle"},
        {{"--list=all"}, 2, "", "unexpected value after '--list'"},
        {{"--json"}, 2, "", "--json goes with --list"},
        {{"--update", "mouse", "--json"}, 2, "", "--json goes with --list"},
        {{"--list", "--force"}, 2, "", "--force goes with --update"},
        {{"--allow-older"}, 2, "", "--allow-older goes with --update"},
        {{"--list", "--update", "mouse"},
         2,
         "",
         "give only one of --list, --update, --version and --help"},
        {{"--help", "--list"}, 2, "", "give only one of --list, --update, --version and --help"},
        {{"--list", "mouse"}, 2, "", "unexpected argument 'mouse'"},
        {{"--list", "--", "--json"}, 2, "", "unexpected argument '--json'"},
        {{"-v"}, 2, "", "no command given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runUpdater(c.args, headless());
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.code, c.code);
        if (c.out == kUsageStart) {
            EXPECT_EQ(run.out.rfind(kUsageStart, 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            // One line naming the problem and a pointer to the help, not the help.
            EXPECT_EQ(run.err, "zorvik-updater: " + c.err + "\n" + kTryHelp);
        }
    }
}

// The debug category on stderr: with -v whatever the rules say, and without
// it exactly when the rule that --help gives for the window is set.
TEST(CommandLine, VerboseAndTheDocumentedRuleShowDebugLines) {
    const std::string help = runUpdater({QStringLiteral("--help")}, headless()).out;
    const std::string prefix = "QT_LOGGING_RULES=\"";
    const size_t at = help.find(prefix);
    ASSERT_NE(at, std::string::npos) << help;
    const size_t end = help.find('"', at + prefix.size());
    ASSERT_NE(end, std::string::npos) << help;
    const QString documentedRule =
        QString::fromStdString(help.substr(at + prefix.size(), end - at - prefix.size()));

    struct Case {
        const char* name;
        QStringList args;
        QString rules;  // QT_LOGGING_RULES, unset when empty
        bool debugLines;
    };
    const Case cases[] = {
        {"plain", {"--list"}, {}, false},
        {"short", {"-v", "--list"}, {}, true},
        {"long", {"--list", "--verbose"}, {}, true},
        {"with --json", {"--list", "--json", "-v"}, {}, true},
        {"against the rules", {"--list", "-v"}, "zorvik.debug.debug=false", true},
        {"documented rule", {"--list"}, documentedRule, true},
        {"other category", {"--list"}, "qt.*.debug=false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = headless();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!c.rules.isEmpty()) env.insert(QStringLiteral("QT_LOGGING_RULES"), c.rules);
        const ProgramRun run = runUpdater(c.args, env);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        // Each scan reports once per target, whatever is plugged in.
        const bool mouseLine = run.err.find("zorvik.debug: mouse report: ") != std::string::npos;
        const bool dongleLine = run.err.find("zorvik.debug: dongle report: ") != std::string::npos;
        EXPECT_EQ(mouseLine, c.debugLines) << run.err;
        EXPECT_EQ(dongleLine, c.debugLines) << run.err;
        // Debug lines never mix into the output a script reads.
        EXPECT_EQ(run.out.find("zorvik.debug"), std::string::npos) << run.out;
    }
}

TEST(CommandLine, WithoutADisplayTheWindowSaysSo) {
    const ProgramRun run = runUpdater({}, headless());
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, kNoDisplay);
    EXPECT_EQ(run.out, "");
}

bool waylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

// A display that is named but cannot be opened: Qt's abort becomes a message
// naming what was tried, and exit code 2; the demo's dialog says the same.
TEST(CommandLine, AnUnreachableDisplayIsSaidRight) {
    const std::string tried = "zorvik-updater: no display could be opened for the window; tried ";
    // Qt's Wayland plugin is a separate package; without it, say so.
    const std::string plugin =
        waylandPluginInstalled()
            ? ""
            : "zorvik-updater: Qt's Wayland platform plugin is not installed: install "
              "qt6-wayland.\n";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString deadSocket = runtime.filePath(QStringLiteral("wayland-dead"));
    ASSERT_TRUE(test_support::leaveDeadSocket(deadSocket.toStdString()));
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> env;
        std::string tail;  // how stderr ends
    };
    const Case cases[] = {
        {"X11Display", {{"DISPLAY", ":99"}}, tried + "DISPLAY=:99.\n" + kWorksWithout},
        {"X11Platform",
         {{"DISPLAY", ":4242"}, {"QT_QPA_PLATFORM", "xcb"}},
         tried + "DISPLAY=:4242.\n" + kWorksWithout},
        {"WaylandThenX11",
         {{"WAYLAND_DISPLAY", "wayland-x"}},
         tried + "WAYLAND_DISPLAY=wayland-x, then DISPLAY (unset).\n" + plugin + kWorksWithout},
        {"WaylandPlatform",
         {{"WAYLAND_DISPLAY", "wayland-x"}, {"QT_QPA_PLATFORM", "wayland"}},
         tried + "WAYLAND_DISPLAY=wayland-x.\n" + plugin + kWorksWithout},
        // A socket nobody listens on is not Qt's to try: X11 is, and only X11
        // fails here.
        {"StaleWaylandThenX11",
         {{"WAYLAND_DISPLAY", "wayland-x"}, {"DISPLAY", ":99"}},
         tried + "WAYLAND_DISPLAY=wayland-x, then DISPLAY=:99.\n" + plugin + kWorksWithout},
        {"WaylandListThenX11",
         {{"WAYLAND_DISPLAY", "wayland-x"}, {"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "wayland;xcb"}},
         tried + "WAYLAND_DISPLAY=wayland-x, then DISPLAY=:99.\n" + plugin + kWorksWithout},
        // A Wayland session's default socket, wayland-0, is not there either.
        {"WaylandSession",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":99"}},
         tried + "WAYLAND_DISPLAY (unset), then DISPLAY=:99.\n" + plugin + kWorksWithout},
        // The file a compositor that died left: connecting is refused.
        {"DeadSocket",
         {{"WAYLAND_DISPLAY", deadSocket}},
         tried + "WAYLAND_DISPLAY=" + deadSocket.toStdString() + ", then DISPLAY (unset).\n" +
             plugin + kWorksWithout},
    };
    const std::pair<const char*, QString> programs[] = {
        {"zorvik-updater", QStringLiteral(ZORVIK_UPDATER_EXE)},
#ifdef ZORVIK_DEMO_EXE
        {"zorvik-updater-demo", QStringLiteral(ZORVIK_DEMO_EXE)},
#endif
    };
    for (const auto& [program, path] : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.name);
            QProcessEnvironment env = headless();
            for (const auto& [name, value] : c.env) env.insert(name, value);
            const ProgramRun run = runProgram(path, {}, env);
            EXPECT_EQ(run.status, QProcess::NormalExit);
            EXPECT_EQ(run.code, 2);
            // Only the program's own lines: none of Qt's about its plugins.
            EXPECT_EQ(run.err, c.tail);
            EXPECT_EQ(run.out, "");
        }
    }
}

#ifdef ZORVIK_DEMO_EXE
// The demo's own arguments: --help prints its usage, and an option it does
// not know is refused; neither becomes a screenshot folder.
TEST(Demo, HelpsAndRefusesWhatItDoesNotKnow) {
    struct Case {
        QStringList args;
        int code;
        std::string outStart;
        std::string err;
    };
    const std::string tryHelp = "Try 'zorvik-updater-demo --help'.\n";
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: zorvik-updater-demo [SCREENSHOT-FOLDER]\n", ""},
        {{QStringLiteral("-h")}, 0, "Usage: zorvik-updater-demo [SCREENSHOT-FOLDER]\n", ""},
        {{QStringLiteral("--shots")}, 2, "",
         "zorvik-updater-demo: unknown option '--shots'\n" + tryHelp},
        {{QStringLiteral("-x"), QStringLiteral("folder")}, 2, "",
         "zorvik-updater-demo: unknown option '-x'\n" + tryHelp},
        {{QStringLiteral("folder"), QStringLiteral("other")}, 2, "",
         "zorvik-updater-demo: unexpected argument 'other'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir workDir;
        ASSERT_TRUE(workDir.isValid());
        QProcess process;
        process.setProcessEnvironment(headless());
        process.setWorkingDirectory(workDir.path());
        process.start(QStringLiteral(ZORVIK_DEMO_EXE), c.args);
        // Taken for a folder, the demo would run its updates: far longer.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the demo ran";
        }
        EXPECT_EQ(process.exitCode(), c.code);
        const std::string out = process.readAllStandardOutput().toStdString();
        EXPECT_EQ(out.substr(0, c.outStart.size()), c.outStart) << out;
        if (c.code != 0) {
            EXPECT_EQ(out, "");
        }
        EXPECT_EQ(process.readAllStandardError().toStdString(), c.err);
        EXPECT_EQ(QDir(workDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
#endif

// The locale variables as a session sets them, over a display-less
// environment that has none of its own.
QProcessEnvironment withLocale(std::initializer_list<std::pair<const char*, const char*>> set) {
    QProcessEnvironment env = headless();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : set)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

// --help and the usage errors in the language the environment asks for;
// English, exactly as the source has it, wherever there is no translation.
TEST(CommandLine, SpeaksTheEnvironmentsLanguage) {
    const std::string english = cli::usage().toStdString();
    const std::string german = "Aufruf: zorvik-updater [OPTION]...\n";
    const std::string japanese = "使い方：zorvik-updater [オプション]...\n";
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> env;
        std::string start;  // empty: the English usage, whole
    };
    const Case cases[] = {
        {{}, ""},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "en_US.UTF-8"}}, ""},
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, ""},
        {{{"LANG", "sv_SE.UTF-8"}}, ""},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en:de"}}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, german},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, german},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}, german},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8"}}, german},
        {{{"LANG", "C"}, {"LC_ALL", "de_DE.UTF-8"}}, german},
        {{{"LANG", "sv_SE.UTF-8"}, {"LANGUAGE", "sv:ja:de"}}, japanese},
        {{{"LANG", "fr_FR.UTF-8"}}, "Utilisation\u00a0: zorvik-updater [OPTION]...\n"},
        {{{"LANG", "es_ES.UTF-8"}}, "Uso: zorvik-updater [OPCIÓN]...\n"},
        {{{"LANG", "pt_BR.UTF-8"}}, "Uso: zorvik-updater [OPÇÃO]...\n"},
        // Brazilian Portuguese is not European Portuguese.
        {{{"LANG", "pt_PT.UTF-8"}}, ""},
        {{{"LANG", "zh_CN.UTF-8"}}, "用法：zorvik-updater [选项]...\n"},
        {{{"LANG", "ja_JP.UTF-8"}}, japanese},
    };
    for (const Case& c : cases) {
        const QProcessEnvironment env = withLocale(c.env);
        SCOPED_TRACE(env.toStringList()
                         .filter(QRegularExpression(QStringLiteral("^(LANG|LC_)")))
                         .join(QLatin1Char(' '))
                         .toStdString());
        const ProgramRun run = runUpdater({QStringLiteral("--help")}, env);
        EXPECT_EQ(run.code, 0);
        if (c.start.empty()) {
            EXPECT_EQ(run.out, english);
        } else {
            EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
            // The options themselves are never translated.
            for (const char* option :
                 {"--list", "--update mouse|dongle", "--allow-older", "-h, --help"})
                EXPECT_NE(run.out.find(option), std::string::npos) << option;
        }
    }
    // A usage error and the hint after it, both in German.
    const ProgramRun run =
        runUpdater({QStringLiteral("--bogus")}, withLocale({{"LANG", "de_DE.UTF-8"}}));
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err,
              "zorvik-updater: unbekannte Option '--bogus'\nSiehe 'zorvik-updater --help'.\n");
}

// The option parser's own error (a value given to --list) joins our lines,
// lowercased, only in Qt's English; in German its first word is a noun
// ("Wert") and keeps its capital.
TEST(CommandLine, TheParsersOwnErrorKeepsTheCaseOfItsLanguage) {
    QTranslator qtGerman;
    if (!qtGerman.load(QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's German catalogue (qt6-translations-l10n) is not installed";
    QString german = qtGerman.translate("QCommandLineParser", "Unexpected value after '%1'.")
                         .arg(QStringLiteral("--list"));
    ASSERT_FALSE(german.isEmpty());
    if (german.endsWith(QLatin1Char('.'))) german.chop(1);
    ASSERT_TRUE(german.at(0).isUpper()) << german.toStdString();

    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> env;
        std::string err;
    };
    const Case cases[] = {
        {{{"LANG", "C"}}, "zorvik-updater: unexpected value after '--list'\n" + kTryHelp},
        {{{"LANG", "de_DE.UTF-8"}},
         "zorvik-updater: " + german.toStdString() + "\nSiehe 'zorvik-updater --help'.\n"},
    };
    for (const Case& c : cases) {
        const QProcessEnvironment env = withLocale(c.env);
        SCOPED_TRACE(env.value(QStringLiteral("LANG")).toStdString());
        const ProgramRun run = runUpdater({QStringLiteral("--list=x")}, env);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, c.err);
    }
}

// --list --json is read by scripts: the same bytes in every language.
TEST(CommandLine, ListJsonDoesNotDependOnTheLanguage) {
    const ProgramRun c = runUpdater({QStringLiteral("--list"), QStringLiteral("--json")},
                                    withLocale({{"LANG", "C"}}));
    const ProgramRun de = runUpdater({QStringLiteral("--list"), QStringLiteral("--json")},
                                     withLocale({{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}));
    EXPECT_EQ(c.status, QProcess::NormalExit);
    EXPECT_EQ(de.code, c.code);
    EXPECT_EQ(de.out, c.out);
    EXPECT_EQ(de.out.rfind("[", 0), 0u) << de.out;
}

}  // namespace
