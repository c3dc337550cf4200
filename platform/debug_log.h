// The updater's one logging category, "zorvik.debug": off unless enabled,
// e.g. QT_LOGGING_RULES="zorvik.debug.debug=true" or the command line's -v;
// its warnings are always shown. Debug lines stay English, for bug reports.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZorvikDebug)

namespace platform {

// The category's name, for filters that run while the category is made.
inline constexpr char kDebugCategory[] = "zorvik.debug";

}  // namespace platform
