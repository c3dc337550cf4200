// Warnings of the plain C++ code (one line each). The default sink writes
// them to stderr; the window and the command line send them to their debug
// category, so that a desktop launch puts them in the journal.
#pragma once

namespace platform {

using WarningSink = void (*)(const char* line);

// Installs the sink (null: the default) and returns the one it replaces.
WarningSink setWarningSink(WarningSink sink);

// One line, without its line end. Any thread.
void warn(const char* line);

}  // namespace platform
