// A QCoreApplication for tests that need one (installTranslator does), made
// on first use and kept for the rest of the run.
#pragma once

#include <QCoreApplication>

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "zorvik_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}
