#include "app/dialog_layout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QWidget>
#include <QtMath>
#include <algorithm>

#include "control/translations.h"

namespace {

// Inside a button's face, on either side of its text (dialog units).
constexpr int kButtonMargin = 4;

// The widest of the texts a control of the template can show, in its font,
// each looked up with `text`: its first text and, for the row labels, every
// text the dialog gives them later.
qreal widestText(int id, const QFont& font, const std::function<QString(const char*)>& text) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    const auto measure = [&](const QString& shown) {
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    };
    const auto format = [&](const char* format, int value) {
        measure(QString::asprintf(qUtf8Printable(text(format)), value));
    };
    for (const DialogItem& item : kTemplate)
        if (item.id == id && item.text) measure(text(item.text));
    const bool mouse = id == IDC_MOUSE_TITLE || id == IDC_MOUSE_PROGRESS_TEXT;
    const texts::TargetTexts& row = mouse ? texts::kMouse : texts::kDongle;
    switch (id) {
        case IDC_MOUSE_TITLE:
        case IDC_DONGLE_TITLE:
            measure(text(row.runningTitle));
            measure(text(row.bootloaderTitle));
            break;
        case IDC_MOUSE_CURRENT_VERSION:
        case IDC_DONGLE_CURRENT_VERSION:
            measure(text(texts::kInBootloader));
            [[fallthrough]];
        case IDC_MOUSE_NEW_VERSION:
        case IDC_DONGLE_NEW_VERSION: {
            const bool current =
                id == IDC_MOUSE_CURRENT_VERSION || id == IDC_DONGLE_CURRENT_VERSION;
            // Each hexadecimal digit four times over: the widest version.
            for (int digit = 0; digit < 16; ++digit)
                format(current ? texts::kCurrentVersion : texts::kNewVersion, digit * 0x1111);
            break;
        }
        case IDC_MOUSE_PROGRESS_TEXT:
        case IDC_DONGLE_PROGRESS_TEXT:
            measure(text(row.resetProgress));
            for (int percent = 0; percent <= 100; ++percent) format(row.progressFormat, percent);
            break;
        default:
            break;  // buttons and the warning keep their first text
    }
    return widest;
}

}  // namespace

QFont fontWithCellHeight(QFont font, int cellHeight) {
    int pixelSize = cellHeight;
    for (; pixelSize > 1; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).height() <= cellHeight) break;
    }
    font.setPixelSize(pixelSize);
    return font;
}

void fitTexts(QWidget& dialog, const DialogBaseUnits& base,
              const std::function<QWidget*(int id)>& controlById,
              const std::vector<QWidget*>& fullWidth, QWidget* centred) {
    // Labels cut their text at their edges, and translations run longer than
    // the English the template was drawn for. The template stays exact where
    // a text is no wider than its English one. A wider one widens its control
    // and the rest of its template column (same left edge and width); columns
    // to the right on the same rows move right by as much, and the dialog and
    // its full-width progress bars grow by the largest push. The logo keeps
    // its place against the middle; nothing moves down.
    struct Column {
        int left = 0;
        int width = 0;
        std::vector<QWidget*> controls;
        int grow = 0;
        int shift = 0;
    };
    const auto english = [](const char* source) { return QString::fromUtf8(source); };
    const auto current = [](const char* source) { return control::translated(source); };
    std::vector<Column> columns;
    for (const DialogItem& item : kTemplate) {
        if (item.kind != DialogItem::Button && item.kind != DialogItem::Static) continue;
        QWidget* widget = controlById(item.id);
        const int margins =
            item.kind == DialogItem::Button ? 2 * MulDiv(kButtonMargin, base.x, 4) : 0;
        const qreal needed = widestText(item.id, widget->font(), current);
        int grow = 0;
        if (needed > widestText(item.id, widget->font(), english))
            grow = std::max(0, qCeil(needed) + margins - widget->width());
        auto column = std::find_if(columns.begin(), columns.end(), [widget](const Column& c) {
            return c.left == widget->x() && c.width == widget->width();
        });
        if (column == columns.end())
            column = columns.insert(columns.end(), Column{widget->x(), widget->width(), {}});
        column->controls.push_back(widget);
        column->grow = std::max(column->grow, grow);
    }
    std::sort(columns.begin(), columns.end(),
              [](const Column& a, const Column& b) { return a.left < b.left; });
    const auto sideBySide = [](const Column& a, const Column& b) {
        for (const QWidget* x : a.controls)
            for (const QWidget* y : b.controls)
                if (x->y() <= y->geometry().bottom() && y->y() <= x->geometry().bottom())
                    return true;
        return false;
    };
    int growth = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (columns[j].left < columns[i].left && sideBySide(columns[j], columns[i]))
                columns[i].shift = std::max(columns[i].shift, columns[j].shift + columns[j].grow);
        growth = std::max(growth, columns[i].shift + columns[i].grow);
    }
    if (growth == 0) return;
    for (const Column& column : columns)
        for (QWidget* widget : column.controls)
            widget->setGeometry(
                widget->geometry().adjusted(column.shift, 0, column.shift + column.grow, 0));
    for (QWidget* widget : fullWidth) widget->resize(widget->width() + growth, widget->height());
    centred->move(centred->x() + growth / 2, centred->y());
    dialog.setFixedSize(dialog.width() + growth, dialog.height());
}
