// The session of the desktop tests (desktop_main.cpp): an X server, a window
// manager and the accessibility bus of their own.
#pragma once

#include <string>

#include "tests/support/desktop/x_session.h"

// Null where the session could not be had; desktopSkipReason says why.
test_support::XSession* desktopSession();
const std::string& desktopSkipReason();
