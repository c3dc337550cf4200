// zorvik-updater-demo: the updater's dialog on the in-process emulated bus,
// with a DCDU-family mouse (firmware 1010) and a 23DG-family dongle (firmware
// 0120), both running their normal firmware. With a display the dialog simply
// opens; without one it runs offscreen and updates both devices by itself.
// Headless, it then runs itself again in German and in Japanese, for the same
// screenshots in <folder>/de and <folder>/ja.
// After "--" the options go to the command line instead, on the same devices.
//   zorvik-updater-demo [screenshot folder]
//   zorvik-updater-demo -- --list | --list --json | --update mouse|dongle | ...
//   zorvik-updater-demo --help
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/demo_driver.h"
#include "app/display_check.h"
#include "app/zorvik_updater_app.h"
#include "control/faces.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"

namespace {

bool headless() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") return true;
    if (!platform.isEmpty()) return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The offscreen platform warns about every message box it lays out; that is
// noise in the demo's report.
QtMessageHandler defaultHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (defaultHandler) {
        defaultHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// The languages of the translated screenshots, each a subfolder. A locale
// name, not C.UTF-8, with LANGUAGE: under C the updater stays English, as
// gettext programs do. The locale need not be installed for the texts.
struct ScreenshotLanguage {
    const char* folder;
    const char* locale;
};
constexpr ScreenshotLanguage kScreenshotLanguages[] = {{"de", "de_DE.UTF-8"},
                                                       {"ja", "ja_JP.UTF-8"}};
// Set in the runs for the translated screenshots, which run no others.
constexpr char kLanguageRunVariable[] = "ZORVIK_DEMO_LANGUAGE_RUN";
// Above the driver's own limit, so a hung run says so itself first.
constexpr int kLanguageRunLimitMs = 300000;

// The demo once more, in its own process: the translators are picked from the
// environment when the application starts. Prints the run's output on failure.
bool runInLanguage(const QDir& parentDir, const ScreenshotLanguage& language) {
    const QString folder = parentDir.filePath(QString::fromLatin1(language.folder));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(language.locale));
    env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language.folder));
    env.insert(QString::fromLatin1(kLanguageRunVariable), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    std::printf("demo: the screenshots in %s go to %s\n", language.folder, qPrintable(folder));
    std::fflush(stdout);
    process.start(QCoreApplication::applicationFilePath(), {folder});
    const bool finished = process.waitForFinished(kLanguageRunLimitMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    const bool ok =
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const QByteArray output = process.readAll();
    if (!ok) {
        std::printf("demo: the %s run FAILED (%s); its output:\n%s", language.folder,
                    finished ? qPrintable(QStringLiteral("exit code %1").arg(process.exitCode()))
                             : "no end in time",
                    output.constData());
    }
    return ok;
}

constexpr char kDemoUsage[] =
    "Usage: zorvik-updater-demo [SCREENSHOT-FOLDER]\n"
    "  or:  zorvik-updater-demo -- [OPTION]...\n"
    "The updater's window on emulated devices: a mouse with firmware 1010 and a\n"
    "dongle with firmware 0120. With a display the window opens. Without one the\n"
    "demo updates both devices by itself and saves screenshots in\n"
    "SCREENSHOT-FOLDER (demo-screenshots beside the program if none is given), and\n"
    "the German and Japanese ones in its de and ja folders.\n"
    "After \"--\" the options are the command line's (zorvik-updater --help), on\n"
    "the same emulated devices.\n"
    "\n"
    "  -h, --help  print this help\n";

// The demo's own arguments: none, a folder, or --help. Anything else that
// looks like an option is refused rather than taken for a folder's name (a
// folder named so is given as ./-name). Returns the exit status when the
// demo is not to run.
std::optional<int> refusedOrHelped(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--") == 0) return std::nullopt;
    const char* first = argv[1];
    if (std::strcmp(first, "-h") == 0 || std::strcmp(first, "--help") == 0) {
        std::fputs(kDemoUsage, stdout);
        return 0;
    }
    if (first[0] == '-') {
        std::fprintf(stderr, "zorvik-updater-demo: unknown option '%s'\n", first);
    } else if (argc > 2) {
        std::fprintf(stderr, "zorvik-updater-demo: unexpected argument '%s'\n", argv[2]);
    } else {
        return std::nullopt;
    }
    std::fputs("Try 'zorvik-updater-demo --help'.\n", stderr);
    return control::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = refusedOrHelped(argc, argv)) return *status;
    // What the emulated devices boot after a good update: the versions the
    // dialog announces for them.
    constexpr uint16_t kMouseNew = 0x1016;
    constexpr uint16_t kDongleNew = 0x0125;
    emu::Bus& bus = emu::Bus::instance();
    // At USB's pace, as a real device (a report a millisecond): an update
    // takes seconds, so the demo shows and says what a user sees and hears.
    emu::Scenario mouseScenario;
    mouseScenario.newFirmwareVersion = kMouseNew;
    mouseScenario.timingModel = true;
    emu::Scenario dongleScenario;
    dongleScenario.newFirmwareVersion = kDongleNew;
    dongleScenario.timingModel = true;
    auto mouse = std::make_unique<emu::EmulatedDevice>(bus, emu::firstNormalRow(Mouse, 1), 0x1010,
                                                       mouseScenario);
    auto dongle = std::make_unique<emu::EmulatedDevice>(bus, emu::firstNormalRow(Dongle, 0), 0x0120,
                                                        dongleScenario);
    mouse->connect();
    dongle->connect();

    // The command line's workers are joined when it returns.
    if (argc > 1 && std::strcmp(argv[1], "--") == 0)
        return control::commandLineMain(argc - 1, argv + 1);

    const bool driveItself = headless();
    if (!driveItself && !checkDisplay()) return control::kUsage;
    if (driveItself) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        defaultHandler = qInstallMessageHandler(quietHandler);
    }

    CZorvikUpdaterApp app(argc, argv);
    if (!driveItself) displayOpened();

    DemoOutcome outcome;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1])
                            : QCoreApplication::applicationDirPath() + "/demo-screenshots");
    if (driveItself) {
        if (!dir.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "demo: cannot create %s\n", qPrintable(dir.absolutePath()));
            return 1;
        }
        app.onDialogCreated = [&](CZorvikUpdaterDlg& dialog) {
            // A child of the dialog: it goes when the dialog goes.
            auto* driver = new DemoDriver(dialog, dir, kMouseNew, kDongleNew, outcome);
            driver->start();
        };
    }
    app.InitInstance();

    // The workers are joined by now; the devices may leave.
    mouse.reset();
    dongle.reset();
    if (!driveItself) return 0;

    std::printf("demo: mouse update %s, dongle update %s\n",
                outcome.mouseSucceeded ? "succeeded" : "FAILED",
                outcome.dongleSucceeded ? "succeeded" : "FAILED");
    std::printf("demo: rows show the new versions: mouse %s, dongle %s\n",
                outcome.mouseShowsNewVersion ? "yes" : "no",
                outcome.dongleShowsNewVersion ? "yes" : "no");
    std::printf("demo: %lld screenshots\n", static_cast<long long>(outcome.screenshots.size()));
    bool ok = outcome.ok();
    const bool languageRun = !qEnvironmentVariableIsEmpty(kLanguageRunVariable);
    if (languageRun && !outcome.translated) {
        // No translation loaded: the screenshots would be English ones.
        std::printf("demo: the texts are English, not in %s\n", qgetenv("LANGUAGE").constData());
        ok = false;
    }
    if (ok && !languageRun) {
        for (const ScreenshotLanguage& language : kScreenshotLanguages) {
            const bool languageOk = runInLanguage(dir, language);
            std::printf("demo: screenshots in %s: %s\n", language.folder,
                        languageOk ? "OK" : "FAILED");
            ok = ok && languageOk;
        }
    }
    std::printf("demo: %s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
