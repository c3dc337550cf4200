// Dialog units, converted to pixels the way the Windows dialog manager does,
// so the dialog keeps its designed proportions whatever font it gets.
#pragma once

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int x = 0;  // horizontal base unit: a quarter of it is one dialog unit
    int y = 0;  // vertical base unit: an eighth of it is one dialog unit
};

// Average width of A-Z a-z, rounded as Windows rounds it, and the font height.
DialogBaseUnits dialogBaseUnits(const QFont& font);

// number * numerator / denominator in 64 bits, rounded half away from zero;
// -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

// A rectangle (x, y, width, height) in dialog units to pixels. Like the
// Windows call of that name, it converts the four edges.
QRect MapDialogRect(const QRect& dialogUnits, const DialogBaseUnits& base);
