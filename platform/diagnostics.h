// Warning lines from the plain C++ code: things the user's log should show
// although no window or exit code carries them (why an update failed, hotplug
// lost, a descriptor gone bad). The dialog and the command line route them
// into their Qt category; without a sink they go to stderr.
#pragma once

namespace platform {

// Receives one line without its line end. May be called from any thread.
using WarningSink = void (*)(const char* line);

// Writes one warning line through the installed sink.
void warn(const char* line);

// Installs sink (null stands for stderr) and returns the one it replaces.
WarningSink setWarningSink(WarningSink sink);

// Installs sink for the lifetime of the object, then restores the previous
// one.
class WarningSinkInstall {
public:
    explicit WarningSinkInstall(WarningSink sink);
    ~WarningSinkInstall();
    WarningSinkInstall(const WarningSinkInstall&) = delete;
    WarningSinkInstall& operator=(const WarningSinkInstall&) = delete;

private:
    WarningSink previous_;
};

}  // namespace platform
