// Drives the dialog without a person: updates the mouse, then the dongle,
// through the buttons, printing what the dialog shows and saving screenshots.
#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class CZorvikUpdaterDlg;
class QMessageBox;

struct DemoOutcome {
    bool mouseSucceeded = false;
    bool dongleSucceeded = false;
    bool mouseShowsNewVersion = false;
    bool dongleShowsNewVersion = false;
    bool timedOut = false;
    bool translated = false;  // the dialog's texts are not the English ones
    QStringList screenshots;
    bool ok() const {
        return mouseSucceeded && dongleSucceeded && mouseShowsNewVersion && dongleShowsNewVersion &&
               !timedOut;
    }
};

class DemoDriver : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the dialog; writes its findings into outcome.
    DemoDriver(CZorvikUpdaterDlg& dialog, const QDir& screenshotDir, uint16_t mouseNewVersion,
               uint16_t dongleNewVersion, DemoOutcome& outcome);
    void start();

private:
    enum class Stage {
        WaitRows,
        MouseUpdating,
        MouseRestarting,
        DongleUpdating,
        DongleRestarting,
        Done
    };

    void onDisplayChanged();
    void onMessageBox(QMessageBox* box);
    void advance();
    void printRows();
    void screenshot(QWidget& widget, const QString& name);
    void boxScreenshot(QMessageBox& box, const QString& name);
    // No box is open and the warning has gone.
    bool settled() const;
    QString rowLine(uint8_t target) const;
    bool rowShows(uint8_t target, uint16_t version) const;
    void finish();

    CZorvikUpdaterDlg& dialog_;
    QDir dir_;
    uint16_t mouseNewVersion_;
    uint16_t dongleNewVersion_;
    DemoOutcome& outcome_;
    Stage stage_ = Stage::WaitRows;
    QString lastLines_[3];  // mouse row, dongle row, warning
    bool midShot_ = false;
};
