// The updater's debug output: off unless the category is enabled, e.g.
// QT_LOGGING_RULES="zorvik.debug.debug=true"; its warnings are always shown.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZorvikDebug)

// Writes one debug line; the line end of the text is the logger's to add.
void OutputDebugString(const char* text);

// The sink for platform::warn(): a warning in the same category, which Qt
// shows on stderr without any setting.
void warningToDebugOutput(const char* line);
