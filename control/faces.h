// The executable's two faces over the same workers: the window (app/) and the
// command line (cli/). Each face's library defines its entry; the program's
// main picks one by its arguments, so neither face includes the other.
#pragma once

namespace control {

// Exit statuses of the program, whichever face runs.
enum ExitCode : int {
    kOk = 0,
    kExitUpdateFailed = 1,  // the update failed (the workers say kUpdateFailed)
    kUsage = 2,  // also: no display for the window
    kNoDevice = 3,
    kAccessDenied = 4,   // present, but no device could be opened
    kRefused = 5,        // two or more devices of the target
    kNotVerified = 6,    // the device did not come back with the new firmware
    kDeviceNewer = 7,    // the device runs a newer version than the one carried
    kClaimed = 8,        // another process is updating the device
    kInterrupted = 130,  // Ctrl-C before or after an update, as shells report SIGINT
};

// The command line, for argv (argv[0] the program): output on stdout and
// stderr; returns the exit status. Defined by cli/.
int commandLineMain(int argc, char** argv);

}  // namespace control
