// Debug lines and the core's warning lines, in the one "zorvik.debug"
// category (platform/debug_log.h).
#pragma once

#include "platform/debug_log.h"

namespace control {

// Writes one debug line; the line end of the text is the logger's to add.
void OutputDebugString(const char* text);

// Sinks for platform::warn(). The window's: a warning, which Qt shows on
// stderr without any setting. The command line's: a debug line (-v), since
// it prints why an update failed in its own error line, which would
// otherwise show twice.
void warningAsWarning(const char* line);
void warningAsDebug(const char* line);

}  // namespace control
