// What both update procedures share: finding the bootloader to talk to,
// with the bounded wait for it to be listed, and posting progress.
#pragma once

#include <chrono>
#include <cstdint>

#include "hid/hid_api.h"

class IAPThread;

namespace update {

// How long an update waits for its bootloader to be listed, counted from the
// first try of that update. The tries are 1 ms apart; a gap between two
// counts at most the step ceiling, so that a stop and continue of the process
// (Ctrl-Z, a debugger) does not use the wait up.
constexpr std::chrono::seconds kBootloaderWaitBound{10};
constexpr std::chrono::milliseconds kBootloaderWaitStepCeiling{250};

// Worker thread, at the start of an update procedure. Returns the device to
// talk to and sets activeDevice to it. Returns null when there is none yet:
// then the request has been queued again (after a 1 ms pause, so the wait
// does not spin), or, once the bound has passed, one failure result has
// been posted and the wait is over.
hid_device* takeBootloaderDevice(IAPThread& worker);

// WM_UPDATE_PROGRESS for the worker's target, if it has a window to tell.
void postProgress(const IAPThread& worker, uint32_t percent);

}  // namespace update
