/*
 * Paints a push button by itself and follows the mouse through mouseOutside. The first move over
 * the button clears the flag and starts a timer, whose timeout repaints the button; leaving stops
 * the timer, sets the flag and asks for another repaint.
 */
#include "app/color_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

CColorButton::CColorButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    // Enter must not press a button: the dialog ignores Enter altogether.
    setAutoDefault(false);
    setDefault(false);
    // Moves arrive without a pressed mouse button, as hover tracking needs.
    setMouseTracking(true);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverTimeMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &CColorButton::OnMouseHover);
}

void CColorButton::DrawItem(QPainter& painter) {
    const QRect rect = this->rect();
    faceColor = QColor(52, 52, 52);
    textColor = (mouseOutside == 1 && isEnabled()) ? QColor(255, 255, 255) : QColor(150, 150, 150);

    painter.save();
    QPen outline(faceColor, 1, Qt::DotLine);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.fillRect(rect, faceColor);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text());
    painter.restore();
}

void CColorButton::OnMouseMove() {
    if (mouseOutside == 1) {
        // Only the first move starts the timer: later ones find the flag at 0, so the time runs
        // from entry.
        hoverTimer_.start();
        mouseOutside = 0;
    }
}

void CColorButton::OnMouseHover() {
    update();
    mouseOutside = 0;
}

void CColorButton::OnMouseLeave() {
    // A timeout after leaving would put the flag back to 0, and the next entry would not start the
    // timer.
    hoverTimer_.stop();
    // update() only queues the paint, so DrawItem() already sees the 1 set below.
    update();
    mouseOutside = 1;
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItem(painter);
}

void CColorButton::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove();
    QPushButton::mouseMoveEvent(event);
}

void CColorButton::enterEvent(QEnterEvent* event) {
    // Entering is the first move over the button.
    OnMouseMove();
    QPushButton::enterEvent(event);
}

void CColorButton::leaveEvent(QEvent* event) {
    OnMouseLeave();
    QPushButton::leaveEvent(event);
}
