/*
 * Defines the category with an info threshold, which mutes debug lines by default.
 */
#include "platform/debug_log.h"

Q_LOGGING_CATEGORY(lcZorvikDebug, platform::kDebugCategory, QtInfoMsg)
