/*
 * Keeps one row's widgets in step with its update: shows and hides them together, describes the
 * button to screen readers and in its tooltip, and clears the pending state when the restart check
 * ends. The row only points to widgets and refers to the worker, so setControls must run before
 * any method that touches a widget.
 */
#include "app/update_row.h"

#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

#include "app/color_button.h"
#include "app/progress_bar.h"
#include "app/static_text.h"
#include "control/translations.h"
#include "worker/iap_thread.h"

using control::translated;

namespace {

// A row title as a screen reader says it before the row's versions: without
// the colon that sets it apart on screen.
QString rowName(const QString& title) {
    // Trimmed before and after the loop: "Mouse : " must lose its last space for the colon to be
    // found, then the space before the colon.
    QString name = title.trimmed();
    while (name.endsWith(u':') || name.endsWith(QChar(0xFF1A))) name.chop(1);
    return name.trimmed();
}

}  // namespace

void changeText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void changeDescription(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void UpdateRow::setControls(StaticText* title, StaticText* currentVersion, StaticText* newVersion,
                            StaticText* progressText, ProgressBar* progress, CColorButton* button) {
    this->title = title;
    this->currentVersion = currentVersion;
    this->newVersion = newVersion;
    this->progressText = progressText;
    this->progress = progress;
    this->button = button;
}

bool UpdateRow::busy() const {
    // worker refers to the dialog's own pointer, so a replaced worker is seen here; without one
    // the row counts as idle.
    return worker && worker->busy.load() != 0;
}

void UpdateRow::showWidgets() {
    newVersion->show();
    title->show();
    progressText->show();
    progress->show();
    button->show();
}

void UpdateRow::hideWidgets() {
    currentVersion->hide();
    newVersion->hide();
    title->hide();
    progressText->hide();
    progress->hide();
    button->hide();
}

void UpdateRow::describeButton() {
    // The labels and claimReason are read at the time of the call, so it has to be called again
    // after any of them changes.
    const QString name = rowName(title->text());
    const QString versions =
        translated(texts::kUpdateDescription).arg(currentVersion->text(), newVersion->text());
    changeDescription(
        button,
        claimReason.isEmpty()
            ? translated(texts::kUpdateDescription).arg(name, versions)
            : translated(texts::kUpdateDescriptionClaimed).arg(name, versions, claimReason));
    // The eye gets the reason for the grey button too. The holder's program
    // name is the other process's own: escaped, never read as markup.
    const QString tip = claimReason.isEmpty() ? QString() : Qt::convertFromPlainText(claimReason);
    if (button->toolTip() == tip) return;
    // The visible tooltip is shared by the whole application, so it is closed only if its text is
    // this button's old one.
    if (tip.isEmpty() && QToolTip::isVisible() && QToolTip::text() == button->toolTip())
        QToolTip::hideText();
    button->setToolTip(tip);
}

void UpdateRow::endRestart() {
    restart.reset();
    // Stopped along with the check, so that no timeout arrives for a check that is gone.
    restartTimer.stop();
    updatePending = false;
}
