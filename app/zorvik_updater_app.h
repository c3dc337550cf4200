// The application object: owns the QApplication and runs the one dialog.
#pragma once

#include <functional>
#include <memory>

#include "app/zorvik_updater_dlg.h"
#include "platform/diagnostics.h"

class QApplication;
namespace control {
class Translations;
}

class CZorvikUpdaterApp {
public:
    // Creates the QApplication unless the process already has one.
    CZorvikUpdaterApp(int& argc, char** argv);
    ~CZorvikUpdaterApp();
    CZorvikUpdaterApp(const CZorvikUpdaterApp&) = delete;
    CZorvikUpdaterApp& operator=(const CZorvikUpdaterApp&) = delete;

    // Runs the whole life of the dialog. Returns false, as there is no
    // further message loop to run.
    bool InitInstance();

    // Makes the workers; empty for the real ones.
    CZorvikUpdaterDlg::WorkerFactory workerFactory;
    // Called once the dialog is up, before its loop runs (the demo drives it).
    std::function<void(CZorvikUpdaterDlg&)> onDialogCreated;
    // How the last dialog ended: its result, or the quit's exit code.
    int modalResult = -1;

private:
    std::unique_ptr<QApplication> application_;
    // After the application: installed into it, removed before it goes.
    std::unique_ptr<control::Translations> translations_;
    const platform::WarningSinkInstall warnings_;
};
