// Test entry point for the dialog tests (in place of gtest_main): the widgets
// need the application object to exist before any test runs.
#include <gtest/gtest.h>

#include "tests/app/gui/gui_support.h"

namespace {
CZorvikUpdaterApp* application = nullptr;
}

CZorvikUpdaterApp& testApp() {
    return *application;
}

int main(int argc, char** argv) {
    // Real widgets, never a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ZORVIK_GUI_SCALE_FACTOR
    // Qt reads it once, when the application is made.
    qputenv("QT_SCALE_FACTOR", ZORVIK_GUI_SCALE_FACTOR);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    CZorvikUpdaterApp app(argc, argv);
    application = &app;
    const int result = RUN_ALL_TESTS();
    application = nullptr;
    return result;
}
