#include "app/zorvik_updater_app.h"

#include <QApplication>
#include <QIcon>

#include "control/debug_output.h"
#include "control/interrupt.h"
#include "control/translations.h"

CZorvikUpdaterApp::CZorvikUpdaterApp(int& argc, char** argv)
    : warnings_(control::warningAsWarning) {
    if (!QCoreApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
    translations_ = std::make_unique<control::Translations>();
    QCoreApplication::setApplicationName(QStringLiteral("zorvik-updater"));
    // Lets Wayland compositors match the window to the desktop entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.zorvik.updater"));
    // InitInstance decides when the application ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
}

CZorvikUpdaterApp::~CZorvikUpdaterApp() = default;

bool CZorvikUpdaterApp::InitInstance() {
    CZorvikUpdaterDlg dialog(workerFactory);
    // A logout (SIGTERM), a closed terminal (SIGHUP), Ctrl-C and Ctrl-\ close
    // the window as its close box does: a started update runs to its result.
    const control::InterruptWatch signalsClose([&dialog] { dialog.OnClose(); });
    QApplication::setWindowIcon(dialog.icon);
    dialog.Create();
    if (onDialogCreated) onDialogCreated(dialog);
    modalResult = dialog.RunModalLoop();
    // The no-device path ends the loop with the workers still running; they
    // hold the dialog's address, so they are stopped before it goes.
    dialog.stopWorkers();
    return false;
}
