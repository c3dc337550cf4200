/*
 * Turns rectangles laid out in dialog units into pixels: the font gives the base units, and every
 * edge is scaled by them with one shared rounding rule.
 */
#include "app/dialog_units.h"

#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width, so adding 1 and halving rounds to nearest: 390
    // pixels give 15, then 8 for an average of 7.5.
    return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect MapDialogRect(const QRect& dialogUnits, const DialogBaseUnits& base) {
    // Each edge is converted, not the size: controls that meet in dialog
    // units still meet in pixels.
    const int left = MulDiv(dialogUnits.x(), base.x, 4);
    const int top = MulDiv(dialogUnits.y(), base.y, 8);
    const int right = MulDiv(dialogUnits.x() + dialogUnits.width(), base.x, 4);
    const int bottom = MulDiv(dialogUnits.y() + dialogUnits.height(), base.y, 8);
    // With base.x 6, neighbours at x 0 and 1, each 1 wide, span 0 to 2 and 2 to 3.
    return QRect(left, top, right - left, bottom - top);
}
