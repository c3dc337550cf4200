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

const std::string kUsageStart = "Usage: zorvik-updater [OPTION]\n";
const std::string kNoDisplay =
    "zorvik-updater: no display is available for the window; --list and --update work without "
    "one (see --help).\n";

TEST(CommandLine, OptionsAndTheirExitCodes) {
    struct Case {
        QStringList args;
        int code;
        std::string out;  // exact, or the start when it ends in the usage
        std::string err;  // the first line, exact
    };
    const Case cases[] = {
        {{"--help"}, 0, kUsageStart, ""},
        {{"-h"}, 0, kUsageStart, ""},
        {{"--version"}, 0, "zorvik-updater 1.0.1.6\n", ""},
        {{"-V"}, 0, "zorvik-updater 1.0.1.6\n", ""},
        {{"--bogus"}, 2, "", "zorvik-updater: unknown option '--bogus'\n"},
        {{"-x"}, 2, "", "zorvik-updater: unknown option '-x'\n"},
        {{"--update"}, 2, "", "zorvik-updater: --update needs a device: mouse or dongle\n"},
        {{"--update", "keyboard"},
         2,
         "",
         "zorvik-updater: --update: unknown device 'keyboard' (mouse or dongle)\n"},
        {{"--json"}, 2, "", "zorvik-updater: --json goes with --list\n"},
        {{"--update", "mouse", "--json"}, 2, "", "zorvik-updater: --json goes with --list\n"},
        {{"--list", "--update", "mouse"},
         2,
         "",
         "zorvik-updater: give only one of --list, --update, --version and --help\n"},
        {{"--list", "mouse"}, 2, "", "zorvik-updater: unexpected argument 'mouse'\n"},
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
            // The error, then the usage, both on stderr.
            EXPECT_EQ(run.err.rfind(c.err + kUsageStart, 0), 0u) << run.err;
        }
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
