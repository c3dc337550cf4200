// The main dialog: one row per target (mouse, dongle), its update buttons,
// progress displays and message boxes. The workers reach it only through
// posted notifications, which arrive here on the UI thread.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/dialog_units.h"
#include "app/progress_bar.h"
#include "app/resource.h"
#include "app/update_row.h"
#include "control/receiver.h"
#include "control/workers.h"
#include "platform/node_lock.h"
#include "update/restart_check.h"
#include "worker/iap_thread.h"
#include "worker/notify.h"

class CColorButton;
class QEventLoop;
class QLabel;
class QMessageBox;
class QTimer;
class StaticText;

// The firmware versions the dialog announces as new; 0 until loadNewVersions.
extern uint16_t newVersionMouseDcdu;
extern uint16_t newVersionDongleDcdu;
extern uint16_t newVersion23dg;

// Posted by the dialog to itself to end its modal loop (wParam: exit code).
constexpr uint32_t WM_QUIT = 0x0012;

class CZorvikUpdaterDlg : public QDialog {
    Q_OBJECT
public:
    enum RowState : uint8_t { Unreported = 0, Bootloader = 2, Running = 3, Absent = 0xFF };
    // Makes the worker of a target. Tests and the demo may supply their own.
    using WorkerFactory = control::WorkerFactory;

    explicit CZorvikUpdaterDlg(WorkerFactory workerFactory = {}, QWidget* parent = nullptr);
    ~CZorvikUpdaterDlg() override;

    // Initialises the dialog and shows it, as creating it from its template does.
    bool Create();
    // Runs until the dialog ends (OnClose) or a WM_QUIT arrives; returns the
    // dialog's result or the quit's exit code. Returns at once if the dialog
    // was closed before.
    int RunModalLoop();

    bool OnInitDialog();
    void DoDataExchange();
    void loadNewVersions();
    // Ends the dialog: a started update first runs to its result, then any
    // open message box is closed. Nothing opens a box afterwards.
    void OnClose();
    bool closing() const { return closing_; }
    void OnOK() {}
    void OnCancel() {}
    QIcon OnQueryDragIcon() const { return icon; }
    // Stops and joins the mouse worker, then the dongle worker. Afterwards no
    // notification of theirs is handled; queued ones are freed.
    void stopWorkers();

    // Handlers of the posted notifications; each returns 0.
    intptr_t OnThreadCommMsg(uintptr_t wParam, intptr_t lParam);
    intptr_t OnUpdateProgress(uintptr_t wParam, intptr_t lParam);
    intptr_t OnUpdateResult(uintptr_t wParam, intptr_t lParam);
    intptr_t OnUpdateAcknowledged(uintptr_t wParam, intptr_t lParam);
    intptr_t OnDescriptionFailed(uintptr_t wParam, intptr_t lParam);
    intptr_t OnAccessDenied(uintptr_t wParam, intptr_t lParam);

    void OnUpdateMouse();
    void OnUpdateDongle();
    void OnRefresh();

    void updateRow(const DeviceReport& report);
    void hideRow(uint8_t target);

    // How long an updated device has to come back with the new version
    // before the update counts as failed. Takes effect at the next result.
    void setRestartLimitMs(int limitMs) { restartLimitMs_ = limitMs; }

    // Appearance. OnCtlColor paints the labels it colours and returns true;
    // false leaves a control to its own painting.
    bool OnEraseBkgnd(QPainter& painter);
    void OnPaint(QPainter& painter);
    bool OnCtlColor(QPainter& painter, QWidget* control);
    // Where the warning's line sits in its box.
    static Qt::Alignment warningAlignment(const QLabel& label);

    // A modal box owned by the dialog with a single OK button. Once the
    // dialog is closing none opens, and a close ends the open ones.
    int MessageBox(const QString& text, const QString& caption);

    QWidget* GetDlgItem(int id) const;
    static int GetDlgCtrlID(const QWidget* control);
    NotifyWindow notifyWindow() const { return receiver_.window(); }
    const DialogBaseUnits& baseUnits() const { return baseUnits_; }

    // A post into the dialog's queue, as a worker's arrives: any thread.
    void receive(const PostedMessage& message) { receiver_.receive(message); }

    QIcon icon;
    QFont warningFont;
    CColorButton* updateMouseButton = nullptr;   // 1000
    CColorButton* updateDongleButton = nullptr;  // 1001
    StaticText* mouseTitle = nullptr;            // 1007
    StaticText* dongleTitle = nullptr;           // 1011
    StaticText* mouseCurrentVersion = nullptr;   // 1009
    StaticText* mouseNewVersion = nullptr;       // 1010
    StaticText* dongleCurrentVersion = nullptr;  // 1013
    StaticText* dongleNewVersion = nullptr;      // 1014
    StaticText* warning = nullptr;               // 1015
    StaticText* mouseProgressText = nullptr;     // 1016
    StaticText* dongleProgressText = nullptr;    // 1017
    ProgressBar* mouseProgress = nullptr;        // 1005
    ProgressBar* dongleProgress = nullptr;       // 1006
    IAPThread* mouseWorker = nullptr;
    std::unique_ptr<Thread> mouseWorkerThread;
    IAPThread* dongleWorker = nullptr;
    std::unique_ptr<Thread> dongleWorkerThread;
    uint8_t mouseState = Unreported;
    uint8_t dongleState = Unreported;
    CColorButton* refreshButton = nullptr;  // 1004
    QLabel* picture = nullptr;              // the logo, id -1

    // No report has yet shown a device of either target.
    bool startupPending = true;
    // A WM_QUIT was handled (the no-device path ended the dialog).
    bool quitReceived = false;
    int quitCode = -1;

signals:
    // A row, a progress display or the warning changed what it shows.
    void displayChanged();
    // A message box is open; emitted from within its modal loop.
    void messageBoxShown(QMessageBox* box);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    UpdateRow& row(uint8_t target) { return target == Mouse ? mouseRow_ : dongleRow_; }
    // The message map: hands each posted notification to its handler.
    void dispatch(const PostedMessage& message);
    void postToSelf(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnUpdate(uint8_t target);
    void showPermissionBox();
    // Enables or disables a row's Update button. A button that disables
    // itself while it has the focus hands it to the dialog.
    void setButtonEnabled(UpdateRow& r, bool enabled);
    // Widens the controls, and the dialog, for texts of the current language
    // longer than the template's English ones. Once, with the fonts set.
    void fitTexts();
    // Shows the warning and announces it to screen readers.
    void showWarning();
    // Another process holds the lock of the target's device node: its update
    // button stays disabled, and the lock is probed again until it is let go.
    bool claimedElsewhere(uint8_t target);
    void followClaims();
    // A row showing a bootloader that is not our update's: its lock is
    // looked at until another program takes it or the device leaves.
    bool watchesBootloader(const UpdateRow& r) const;
    // The row's button disabled for a claim held elsewhere: the sentence that
    // says who holds it goes into the button's description.
    void noteClaimedElsewhere(UpdateRow& r, const std::optional<platform::ClaimHolder>& holder);
    // The restart check of a row has its verdict: the result box, and for a
    // failure its warning line.
    void concludeRestart(uint8_t target, update::RestartCheck::Verdict verdict);

    WorkerFactory workerFactory_;
    DialogBaseUnits baseUnits_;
    // The workers' posts, in order, on the UI thread; outlives the workers.
    control::Receiver receiver_;
    QEventLoop* modalLoop_ = nullptr;
    bool closing_ = false;
    // The message boxes whose loops run, innermost last.
    std::vector<QPointer<QMessageBox>> openBoxes_;
    bool workersStopped_ = false;
    // Each row's widgets and the state of its update.
    UpdateRow mouseRow_;
    UpdateRow dongleRow_;
    int restartLimitMs_ = update::kRestartLimitMs;
    // A supported device was seen that could not be opened for lack of
    // permission; the box that says so is shown once per run.
    bool accessDeniedSeen_ = false;
    bool permissionBoxShown_ = false;
    // Runs only while a shown row waits for another process's lock, or shows
    // a bootloader that is not our update's.
    QTimer* claimTimer_ = nullptr;
};
