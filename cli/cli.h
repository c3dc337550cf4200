// The command line: the updater's workers, scan, watcher and update procedures
// without a display, for terminals and scripts. The same executable runs it
// when it is given arguments (app/main.cpp).
#pragma once

#include <QStringList>
#include <cstdio>

#include "update/restart_check.h"

namespace cli {

enum ExitCode : int {
    kOk = 0,
    kUpdateFailed = 1,
    kUsage = 2,  // also: no display for the window
    kNoDevice = 3,
    kAccessDenied = 4,   // present, but no device could be opened
    kRefused = 5,        // two or more devices of the target
    kNotVerified = 6,    // the device did not come back with the new firmware
    kDeviceNewer = 7,    // the device runs a newer version than the one carried
    kClaimed = 8,        // another process is updating the device
    kInterrupted = 130,  // Ctrl-C before or after an update, as shells report SIGINT
};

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

// The executable's entry for the command line: argv to stdout and stderr.
int main(int argc, char** argv);

// For the window: true when a display can be tried. Otherwise says on stderr
// that there is none and that the command line works without one. When a
// display is named but cannot be opened, Qt's abort becomes a message that
// names the displays tried (and a missing Wayland plugin) and exit code
// kUsage.
bool checkDisplay();

}  // namespace cli
