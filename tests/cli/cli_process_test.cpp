// zorvik-updater run as a user runs it: options, exit codes and what is
// printed where, and the start of the window without a display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

namespace {

struct ProcessRun {
    int code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    std::string out;
    std::string err;
};

ProcessRun runUpdater(const QStringList& args, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZORVIK_UPDATER_EXE), args);
    ProcessRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "zorvik-updater did not end";
        return run;
    }
    run.code = process.exitCode();
    run.status = process.exitStatus();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// No display of any kind: the window cannot open, the command line can.
QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

const std::string kUsageStart = "Usage: zorvik-updater [OPTION]...\n";
const std::string kTryHelp = "Try 'zorvik-updater --help'.\n";
const std::string kNoDisplay =
    "zorvik-updater: no display is available for the window; --list and --update work without "
    "one (see --help).\n";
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
        const ProcessRun run = runUpdater(c.args, headless());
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
        const ProcessRun run = runUpdater(c.args, env);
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

TEST(CommandLine, WithoutADisplayTheWindowSaysSoInOneLine) {
    const ProcessRun run = runUpdater({}, headless());
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, kNoDisplay);
    EXPECT_EQ(run.out, "");
}

// A display that is named but cannot be opened: Qt's abort becomes the same
// message and exit code.
TEST(CommandLine, AnUnreachableDisplayIsNoDisplay) {
    QProcessEnvironment env = headless();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const ProcessRun run = runUpdater({}, env);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(kNoDisplay), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Reinstalling"), std::string::npos) << run.err;
}

}  // namespace
