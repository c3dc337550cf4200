// What both update procedures share: finding the bootloader to talk to,
// with the bounded wait for it to be listed, the checked command exchange,
// progress, the one result and the failure report.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "hid/hid_api.h"
#include "update/failure.h"
#include "update/frames.h"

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

// ioFailure on the worker's device list.
Failure ioFailure(IAPThread& worker, hid_device* device, Failure at, bool write);

// Drops the input pending before a command (drainPendingInput), sends the
// command, checks its reply with `check` (a function of the reply returning
// std::optional<Mismatch>) and gives the failure at `at`.
template <typename Check>
std::optional<Failure> sendChecked(IAPThread& worker, hid_device* device, const Frame& frame,
                                   uint32_t pollLimit, Failure at, Check check) {
    if (drainPendingInput(device) == Drain::Flooded) {
        at.cause = Cause::InputFlood;
        at.count = kDrainLimit;
        return at;
    }
    Frame reply;
    switch (exchangeCommand(device, frame, pollLimit, reply)) {
        case Exchange::WriteFailed:
            return ioFailure(worker, device, at, true);
        case Exchange::ReadFailed:
            return ioFailure(worker, device, at, false);
        case Exchange::NoReply:
            at.cause = Cause::NoReply;
            at.count = pollLimit;
            return at;
        case Exchange::Reply:
            break;
    }
    const std::optional<Mismatch> mismatch = check(reply);
    if (!mismatch) return std::nullopt;
    at.cause = Cause::WrongReply;
    at.mismatch = *mismatch;
    return at;
}

// Runs an update procedure's steps once its bootloader is there: the sleep
// lock held throughout, exactly one result posted, and the failure, if
// any, reported before it.
void runProcedure(IAPThread& worker, std::optional<Failure> (*steps)(IAPThread&, hid_device*));

// Keeps the failure as the worker's last failure and writes it as one
// warning line, "<Target> update failed: <failure>.".
void reportFailure(IAPThread& worker, const Failure& failure);

}  // namespace update
