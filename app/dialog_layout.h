// The dialog's template: its controls and their places in dialog units, and
// how they widen for translations longer than the English they were drawn for.
#pragma once

#include <QFont>
#include <QSize>
#include <functional>
#include <vector>

#include "app/dialog_units.h"
#include "app/resource.h"
#include "control/texts.h"

class QWidget;

// A control of the template (x, y, width, height in dialog units).
struct DialogItem {
    enum Kind { Picture, Button, Static, Progress };
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;
};

inline constexpr QSize kTemplateSize(500, 196);

// The window's controls in the order of the dialog template.
inline constexpr DialogItem kTemplate[] = {
    {IDC_STATIC, DialogItem::Picture, nullptr, 186, 0, 76, 26},
    {IDC_UPDATE_MOUSE, DialogItem::Button, texts::kUpdateMouse, 405, 61, 71, 14},
    {IDC_UPDATE_DONGLE, DialogItem::Button, texts::kUpdateDongle, 405, 84, 71, 14},
    {IDC_DONGLE_NEW_VERSION, DialogItem::Static, texts::kInitialNewVersion, 187, 88, 109, 8},
    {IDC_MOUSE_CURRENT_VERSION, DialogItem::Static, texts::kInitialCurrentVersion, 59, 65, 109, 8},
    {IDC_DONGLE_CURRENT_VERSION, DialogItem::Static, texts::kInitialCurrentVersion, 59, 88, 109, 8},
    {IDC_MOUSE_NEW_VERSION, DialogItem::Static, texts::kInitialNewVersion, 187, 65, 109, 8},
    {IDC_MOUSE_TITLE, DialogItem::Static, texts::kInitialMouseTitle, 22, 65, 29, 8},
    {IDC_DONGLE_TITLE, DialogItem::Static, texts::kInitialDongleTitle, 22, 88, 34, 8},
    {IDC_MOUSE_PROGRESS_TEXT, DialogItem::Static, texts::kInitialMouseProgress, 22, 132, 86, 8},
    {IDC_MOUSE_PROGRESS, DialogItem::Progress, nullptr, 22, 141, 454, 14},
    {IDC_DONGLE_PROGRESS_TEXT, DialogItem::Static, texts::kInitialDongleProgress, 22, 158, 86, 8},
    {IDC_DONGLE_PROGRESS, DialogItem::Progress, nullptr, 22, 167, 454, 14},
    {IDC_WARNING, DialogItem::Static, texts::kWarning, 131, 116, 248, 17},
    {IDC_REFRESH, DialogItem::Button, texts::kRefresh, 405, 107, 71, 14},
};

// Windows fonts are sized by cell height (ascent + descent); Qt sizes by em.
// The largest pixel size whose cell fits the requested height.
QFont fontWithCellHeight(QFont font, int cellHeight);

// Widens the template's buttons and labels, and the dialog, for texts of the
// current language longer than the template's English ones. `controlById` finds
// a control of the template by its id; the `fullWidth` controls grow with the
// dialog and `centred` keeps its place against the middle.
void fitTexts(QWidget& dialog, const DialogBaseUnits& base,
              const std::function<QWidget*(int id)>& controlById,
              const std::vector<QWidget*>& fullWidth, QWidget* centred);
