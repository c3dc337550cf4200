// One target's row of the dialog, mouse or dongle: its widgets, and the state
// of its update from the device's lock to the restart check. The dialog has two and
// wires them; the state and worker it names stay its own members, which the
// row refers to.
#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>

#include "control/texts.h"
#include "update/restart_check.h"

class CColorButton;
class IAPThread;
class QLabel;
class ProgressBar;
class QWidget;
class StaticText;

// Qt sends screen readers a change event for every text or accessible name
// set, even to what it already is: a flood in which they drop the events that
// matter. Only a real change is passed on.
void changeText(QLabel* label, const QString& text);
void changeDescription(QWidget* widget, const QString& description);

struct UpdateRow {
    UpdateRow(uint8_t target, uint8_t& state, IAPThread* const& worker,
              const texts::TargetTexts& texts, const char* debugReport, const char* debugReportTail)
        : target(target),
          state(state),
          worker(worker),
          texts(texts),
          debugReport(debugReport),
          debugReportTail(debugReportTail) {}
    UpdateRow(const UpdateRow&) = delete;
    UpdateRow& operator=(const UpdateRow&) = delete;

    // Takes the row's controls, once the dialog has them.
    void setControls(StaticText* title, StaticText* currentVersion, StaticText* newVersion,
                     StaticText* progressText, ProgressBar* progress, CColorButton* button);
    // The worker is in an update.
    bool busy() const;
    // Shows the row once its texts are set; the current version line is
    // shown first, as soon as it has its text.
    void showWidgets();
    void hideWidgets();
    // What a screen reader says of the button: the row's title with its
    // versions, so that it says which row the focused button updates; and,
    // while another process holds the device, why the button is disabled.
    void describeButton();
    // The restart check is over: the update's pending ends.
    void endRestart();

    const uint8_t target;
    uint8_t& state;            // mouseState or dongleState
    IAPThread* const& worker;  // mouseWorker or dongleWorker
    const texts::TargetTexts& texts;
    // The debug lines a report of the row writes.
    const char* const debugReport;
    const char* const debugReportTail;

    // The dialog's controls of the row (the same pointers as its members).
    StaticText* title = nullptr;
    StaticText* currentVersion = nullptr;
    StaticText* newVersion = nullptr;
    StaticText* progressText = nullptr;
    ProgressBar* progress = nullptr;
    CColorButton* button = nullptr;

    // An update was queued and its result has not arrived yet; the row's
    // button stays disabled meanwhile.
    // It stays set from a success result until the device is back.
    bool updatePending = false;
    // The version the row announces as new, from its latest report.
    uint16_t announced = 0;
    // After a success result: whether the device comes back with that
    // version, within the dialog's restart limit.
    std::optional<update::RestartCheck> restart;
    QTimer restartTimer;
    // The row's button was disabled for another process's lock on its device.
    bool claimWait = false;
    // Meanwhile, who holds it and what to do, as the button's description
    // ends.
    QString claimReason;
};
