// The command line: the updater's workers, scan, watcher and update procedures
// without a display, for terminals and scripts. The same executable runs it
// when it is given arguments (app/main.cpp).
#pragma once

#include <QStringList>
#include <cstdio>

#include "control/faces.h"
#include "update/restart_check.h"

namespace cli {

// The program's exit statuses, as the command line reports them.
using control::ExitCode;
using control::kAccessDenied;
using control::kClaimed;
using control::kDeviceNewer;
using control::kExitUpdateFailed;
using control::kInterrupted;
using control::kNoDevice;
using control::kNotVerified;
using control::kOk;
using control::kRefused;
using control::kUsage;

struct Streams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Progress is redrawn in place only on a terminal; elsewhere it is one
    // line per ten per cent.
    bool outIsTerminal = false;
};

// The bounds a run waits within; tests shorten them.
struct Limits {
    // An updated device coming back with its new firmware.
    int restartMs = update::kRestartLimitMs;
};

// Runs the command line for args (without the program name) and returns the
// exit code. Makes a QCoreApplication if the process has none.
int run(const QStringList& args, const Streams& streams, const Limits& limits = {});

// The executable's entry for the command line (control::commandLineMain).
int main(int argc, char** argv);

}  // namespace cli
