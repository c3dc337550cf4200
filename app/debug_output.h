// The updater's debug output: off unless the category is enabled, e.g.
// QT_LOGGING_RULES="zorvik.debug.debug=true"; its warnings are always shown.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZorvikDebug)

// Writes one debug line; the line end of the text is the logger's to add.
void OutputDebugString(const char* text);
// Writes one warning line, shown without any logging rule (the sink of
// platform::warn).
void WarnDebugOutput(const char* text);
