// zorvik-updater-demo: the updater's dialog on the in-process emulated bus,
// with a DCDU-family mouse (firmware 1010) and a 23DG-family dongle (firmware
// 0120), both running their normal firmware. With a display the dialog simply
// opens; without one it runs offscreen and updates both devices by itself.
// After "--" the options go to the command line instead, on the same devices.
//   zorvik-updater-demo [screenshot folder]
//   zorvik-updater-demo -- --list | --list --json | --update mouse|dongle | ...
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace

int main(int argc, char** argv) {
    // What the emulated devices boot after a good update: the versions the
    // dialog announces for them.
    constexpr uint16_t kMouseNew = 0x1016;
    constexpr uint16_t kDongleNew = 0x0125;
    emu::Bus& bus = emu::Bus::instance();
    emu::Scenario mouseScenario;
    mouseScenario.newFirmwareVersion = kMouseNew;
    emu::Scenario dongleScenario;
    dongleScenario.newFirmwareVersion = kDongleNew;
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
    std::printf("demo: %s\n", outcome.ok() ? "OK" : "FAILED");
    return outcome.ok() ? 0 : 1;
}
