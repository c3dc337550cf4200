/*
 * Runs both updates as a state machine kept in stage_. start() connects to the dialog;
 * displayChanged then prints what is new and queues advance(), which clicks the next button once
 * the dialog is ready for it. The two updating stages end in onMessageBox(), which reads success
 * from the box's text and presses OK after a short time. finish() closes the dialog after the last
 * step, a failed update or the time limit. The findings go into the caller's outcome_ along the
 * way.
 */
#include "app/demo_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "app/color_button.h"
#include "app/static_text.h"
#include "app/zorvik_updater_dlg.h"
#include "control/texts.h"
#include "control/translations.h"

namespace {

// Generous: a whole update takes seconds even under sanitizers.
constexpr int kDemoTimeoutMs = 240000;
// Long enough for a person watching a recording to read the box.
constexpr int kBoxShownMs = 300;

// Flushed line by line, because stdout into a pipe is otherwise written in blocks and the progress
// would show up late.
void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString visibleText(const QWidget* widget, const QString& text) {
    return widget->isVisible() ? text : QString();
}

}  // namespace

// The dialog is the parent and deletes the driver, so dialog_ outlives its use here; outcome is
// held by reference and must be kept alive by the caller.
DemoDriver::DemoDriver(CZorvikUpdaterDlg& dialog, const QDir& screenshotDir,
                       uint16_t mouseNewVersion, uint16_t dongleNewVersion, DemoOutcome& outcome)
    : QObject(&dialog),
      dialog_(dialog),
      dir_(screenshotDir),
      mouseNewVersion_(mouseNewVersion),
      dongleNewVersion_(dongleNewVersion),
      outcome_(outcome) {}

void DemoDriver::start() {
    connect(&dialog_, &CZorvikUpdaterDlg::displayChanged, this, &DemoDriver::onDisplayChanged);
    connect(&dialog_, &CZorvikUpdaterDlg::messageBoxShown, this, &DemoDriver::onMessageBox);
    QTimer::singleShot(kDemoTimeoutMs, this, [this] {
        print(QStringLiteral("demo: timed out"));
        outcome_.timedOut = true;
        finish();
    });
    // One text is the sample for the whole translation: if the lookup gives back its English
    // source, the run counts as untranslated.
    outcome_.translated =
        control::translated(texts::kMouse.success) != QLatin1String(texts::kMouse.success);
    print(QStringLiteral("demo: screenshots go to %1").arg(dir_.absolutePath()));
    // Called once by hand, since the dialog may already show its rows and have no change left to
    // report.
    onDisplayChanged();
}

// The title's visibility decides for the whole row. In a shown row a hidden label prints as empty
// brackets, while the button's text and the bar's percentage are printed whether visible or not.
QString DemoDriver::rowLine(uint8_t target) const {
    const bool mouse = target == Mouse;
    const QWidget* title = mouse ? dialog_.mouseTitle : dialog_.dongleTitle;
    if (!title->isVisible())
        return QStringLiteral("%1 row: hidden").arg(mouse ? "mouse" : "dongle");
    const StaticText* current = mouse ? dialog_.mouseCurrentVersion : dialog_.dongleCurrentVersion;
    const StaticText* next = mouse ? dialog_.mouseNewVersion : dialog_.dongleNewVersion;
    const StaticText* progress = mouse ? dialog_.mouseProgressText : dialog_.dongleProgressText;
    const CColorButton* button = mouse ? dialog_.updateMouseButton : dialog_.updateDongleButton;
    const ProgressBar* bar = mouse ? dialog_.mouseProgress : dialog_.dongleProgress;
    return QStringLiteral("%1 row: [%2] [%3] [%4] [%5] bar %6 [%7%8]")
        .arg(mouse ? "mouse" : "dongle")
        .arg(static_cast<const QLabel*>(title)->text(), visibleText(current, current->text()),
             visibleText(next, next->text()), visibleText(progress, progress->text()))
        .arg(bar->percent())
        .arg(button->text(), button->isEnabled() ? "" : ", disabled");
}

// A line is printed only when it differs from the one printed last in its place, as many display
// changes leave a row as it was. lastLines_ starts empty, so the first call prints all three.
void DemoDriver::printRows() {
    const QString lines[3] = {
        rowLine(Mouse), rowLine(Dongle),
        QStringLiteral("warning: ") +
            (dialog_.warning->isVisible() ? dialog_.warning->text() : QStringLiteral("hidden"))};
    for (int i = 0; i < 3; ++i) {
        if (lines[i] == lastLines_[i]) continue;
        lastLines_[i] = lines[i];
        print(lines[i]);
    }
}

bool DemoDriver::settled() const {
    return !QApplication::activeModalWidget() && !dialog_.warning->isVisible();
}

// The label is compared in the current language, through the same lookup as the dialog's texts. A
// matching version is not enough: while the button is disabled the row does not count.
bool DemoDriver::rowShows(uint8_t target, uint16_t version) const {
    const bool mouse = target == Mouse;
    const StaticText* current = mouse ? dialog_.mouseCurrentVersion : dialog_.dongleCurrentVersion;
    const CColorButton* button = mouse ? dialog_.updateMouseButton : dialog_.updateDongleButton;
    return current->isVisible() && button->isEnabled() &&
           current->text() ==
               QString::asprintf(qUtf8Printable(control::translated(texts::kCurrentVersion)),
                                 version);
}

void DemoDriver::screenshot(QWidget& widget, const QString& name) {
    const QString path = dir_.filePath(name);
    if (widget.grab().save(path)) {
        // Only saved pictures are listed. A failed save is printed but does not change
        // DemoOutcome::ok().
        outcome_.screenshots << path;
        print(QStringLiteral("demo: saved %1").arg(path));
    } else {
        print(QStringLiteral("demo: could not save %1").arg(path));
    }
}

void DemoDriver::boxScreenshot(QMessageBox& box, const QString& name) {
    // Offscreen windows have no frame: draw the box over the dialog with a
    // plain caption bar so the picture reads like the real screen.
    QImage image = dialog_.grab().toImage();
    const QImage boxImage = box.grab().toImage();
    constexpr int kCaptionHeight = 24;
    QPainter painter(&image);
    // Centres box and caption as one block. With a dialog of 800x400 and a box of 300x100 the
    // corner is (250, 138): the caption takes rows 138 to 161 and the box starts at 162.
    const QPoint at((image.width() - boxImage.width()) / 2,
                    (image.height() - boxImage.height() - kCaptionHeight) / 2);
    const QRect caption(at, QSize(boxImage.width(), kCaptionHeight));
    painter.fillRect(caption, QColor(225, 225, 225));
    painter.setPen(Qt::black);
    painter.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     box.windowTitle());
    painter.drawImage(at + QPoint(0, kCaptionHeight), boxImage);
    painter.setPen(QColor(120, 120, 120));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to keep the frame on the block's edge.
    painter.drawRect(QRect(at, QSize(boxImage.width(), boxImage.height() + kCaptionHeight))
                         .adjusted(0, 0, -1, -1));
    painter.end();
    const QString path = dir_.filePath(name);
    if (image.save(path)) {
        outcome_.screenshots << path;
        print(QStringLiteral("demo: saved %1").arg(path));
    } else {
        print(QStringLiteral("demo: could not save %1").arg(path));
    }
}

void DemoDriver::onDisplayChanged() {
    printRows();
    if (!midShot_ && (stage_ == Stage::MouseUpdating || stage_ == Stage::DongleUpdating)) {
        const ProgressBar* bar =
            stage_ == Stage::MouseUpdating ? dialog_.mouseProgress : dialog_.dongleProgress;
        // The percentage may jump past 50, say from 48 to 52, so the first value at or above it
        // takes the picture; midShot_ then blocks further ones until advance() resets it for the
        // next update.
        if (bar->percent() >= 50) {
            midShot_ = true;
            screenshot(dialog_, stage_ == Stage::MouseUpdating ? "02-mouse-mid-update.png"
                                                               : "05-dongle-mid-update.png");
        }
    }
    // Steps run from the event loop, never inside the notification handler.
    QTimer::singleShot(0, this, &DemoDriver::advance);
}

// May be called at any time and any number of times: a stage whose conditions are not met yet
// stays as it is until the next call. The updating stages do nothing here, as onMessageBox() moves
// them on.
void DemoDriver::advance() {
    switch (stage_) {
        case Stage::WaitRows:
            if (dialog_.mouseState == CZorvikUpdaterDlg::Running &&
                dialog_.dongleState == CZorvikUpdaterDlg::Running &&
                dialog_.updateMouseButton->isVisible() && dialog_.updateDongleButton->isVisible()) {
                screenshot(dialog_, "01-start.png");
                // Set before the click, because click() runs the connected slots before it
                // returns, and a signal sent from them must already find the new stage.
                stage_ = Stage::MouseUpdating;
                midShot_ = false;
                print(QStringLiteral("demo: clicking Update Mouse"));
                dialog_.updateMouseButton->click();
            }
            break;
        case Stage::MouseRestarting:
            if (settled() && rowShows(Mouse, mouseNewVersion_)) {
                outcome_.mouseShowsNewVersion = true;
                screenshot(dialog_, "04-mouse-updated.png");
                stage_ = Stage::DongleUpdating;
                midShot_ = false;
                print(QStringLiteral("demo: clicking Update Dongle"));
                dialog_.updateDongleButton->click();
            }
            break;
        case Stage::DongleRestarting:
            if (settled() && rowShows(Dongle, dongleNewVersion_)) {
                outcome_.dongleShowsNewVersion = true;
                // Checked again at the end: the mouse row must still show its new version after
                // the dongle's update, or the earlier true is taken back.
                outcome_.mouseShowsNewVersion = rowShows(Mouse, mouseNewVersion_);
                screenshot(dialog_, "07-rows-after.png");
                finish();
            }
            break;
        default:
            break;
    }
}

// The first box during an updating stage is taken as that update's result, and any text other than
// the success text as a failure. In other stages a box is only printed and closed.
void DemoDriver::onMessageBox(QMessageBox* box) {
    print(QStringLiteral("box \"%1\": %2").arg(box->windowTitle(), box->text()));
    // The box speaks the user's language; so does the demo run for the
    // translated screenshots.
    auto isSuccess = [box](const texts::TargetTexts& target) {
        return box->text() == control::translated(target.success);
    };
    if (stage_ == Stage::MouseUpdating) {
        outcome_.mouseSucceeded = isSuccess(texts::kMouse);
        if (outcome_.mouseSucceeded) boxScreenshot(*box, "03-mouse-success-box.png");
        stage_ = Stage::MouseRestarting;
    } else if (stage_ == Stage::DongleUpdating) {
        outcome_.dongleSucceeded = isSuccess(texts::kDongle);
        if (outcome_.dongleSucceeded) boxScreenshot(*box, "06-dongle-success-box.png");
        stage_ = Stage::DongleRestarting;
    }
    // The box may be destroyed before the timer fires; the QPointer is null then and the click is
    // skipped.
    QPointer<QMessageBox> open(box);
    QTimer::singleShot(kBoxShownMs, this, [this, open] {
        if (open) open->button(QMessageBox::Ok)->click();
        // A failed update leaves nothing to wait for.
        if (!outcome_.mouseSucceeded && stage_ == Stage::MouseRestarting) finish();
        if (!outcome_.dongleSucceeded && stage_ == Stage::DongleRestarting) finish();
        // advance() waits while a box is open, and closing it need not bring another
        // displayChanged, so the next step is tried from here.
        QTimer::singleShot(0, this, &DemoDriver::advance);
    });
}

// The last step, a failed update and the time limit can each get here; Done lets only the first
// one close the dialog. The close is queued with the dialog as context, so it is dropped if the
// dialog goes first.
void DemoDriver::finish() {
    if (stage_ == Stage::Done) return;
    stage_ = Stage::Done;
    QTimer::singleShot(0, &dialog_, [this] { dialog_.OnClose(); });
}
