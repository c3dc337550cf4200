// Test entry point for the dialog on a real X server with the accessibility
// bus up (in place of gui_main.cpp): the session must exist, and the
// environment point at it, before the application object is made.
#include <gtest/gtest.h>

#include "tests/app/gui/desktop_session.h"
#include "tests/app/gui/gui_support.h"

namespace {
CZorvikUpdaterApp* application = nullptr;
test_support::XSession* session = nullptr;
std::string skipReason;
}  // namespace

CZorvikUpdaterApp& testApp() {
    return *application;
}

test_support::XSession* desktopSession() {
    return session;
}

const std::string& desktopSkipReason() {
    return skipReason;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test_support::XSession desktop;
    // Listing the tests needs no session.
    if (!GTEST_FLAG_GET(list_tests) && desktop.start(skipReason)) {
        desktop.exportToThisProcess();
        qputenv("QT_QPA_PLATFORM", "xcb");
        session = &desktop;
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    CZorvikUpdaterApp app(argc, argv);
    application = &app;
    const int result = RUN_ALL_TESTS();
    application = nullptr;
    session = nullptr;
    return result;
}
