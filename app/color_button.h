// The dialog's flat push button: a dark face whose lettering dims while the
// mouse rests on it or while the button is disabled. Pressed and focused
// states look the same as resting ones.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QTimer>
#include <cstdint>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    // How long the mouse must rest on the button before it counts as hovering.
    static constexpr int kHoverTimeMs = 10;

    explicit CColorButton(const QString& text, QWidget* parent = nullptr);

    // Paints the whole button; the button's state apart from enabled and the
    // hover flag is not consulted.
    void DrawItem(QPainter& painter);

    void OnMouseMove();
    void OnMouseHover();
    void OnMouseLeave();

    QColor faceColor;
    QColor textColor;
    // 1: the mouse is taken to be away and hover tracking starts at the next
    // move; 0: tracking was started, or the mouse rests on the button.
    int32_t mouseOutside = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QTimer hoverTimer_;
};
