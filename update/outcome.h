// Why an update or a bootloader entry failed: the step it was at and what
// went wrong there, kept by the worker and written as one warning line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hid/hid_api.h"
#include "update/frames.h"

class IAPThread;

namespace update {

enum class Step : uint8_t {
    BootloaderEntry,
    BootloaderWait,
    Start,
    ImageLength,
    DataFrame,
    ImageEnd,
    Restart,  // after the success result: the device coming back
};

enum class Cause : uint8_t {
    NoSingleDevice,    // count: the records listed
    OpenFailed,        // systemError
    WriteFailed,       // systemError
    ReadFailed,        // systemError
    DeviceGone,        // the device left the bus
    NoReply,           // count: the polls made
    WrongReply,        // mismatch (a checksum included)
    BootloaderAbsent,  // count: the searches made
    NotListed,         // count: the seconds waited
    NoImage,           // the image store has no such image
    BackInBootloader,  // restart: seen back in its bootloader only
    NotBack,           // restart; count: the bound in milliseconds
    OtherVersion,      // restart; mismatch: the versions expected and seen
};

struct Outcome {
    Step step = Step::Start;
    int image = 0;        // 1 or 2 for the two 23DG images, 0 for the only one
    uint32_t frame = 0;   // DataFrame: its 1-based number in the image
    uint32_t frames = 0;  // DataFrame: the image's number of frames
    Cause cause = Cause::NoReply;
    uint32_t count = 0;
    Mismatch mismatch;
    std::string systemError;
    // The device may hold a cut-off image that only a power cycle clears:
    // the line says to replug it.
    bool replug = false;
};

// An outcome at `step` (of `image`), its cause still to be set.
inline Outcome outcomeAt(Step step, int image = 0) {
    Outcome outcome;
    outcome.step = step;
    outcome.image = image;
    return outcome;
}

// One line, without a final stop, e.g. "Start: no reply after 5000 polls",
// with the advice to replug when the outcome calls for it.
std::string describe(const Outcome& outcome);

// The text of the HID layer's last error on the device, as UTF-8.
std::string hidErrorText(hid_device* device);

// Worker side. Turns a failed write or read on the worker's device into its
// outcome at `at`: the device gone when its node is no longer on the bus,
// else the failure with the layer's text.
Outcome ioFailure(IAPThread& worker, hid_device* device, Outcome at, bool write);

// Sends a command, checks its reply with `check` (a function of the reply
// returning std::optional<Mismatch>) and gives the failure's outcome at `at`.
template <typename Check>
std::optional<Outcome> sendChecked(IAPThread& worker, hid_device* device, const Frame& frame,
                                   uint32_t pollLimit, Outcome at, Check check) {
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
void runProcedure(IAPThread& worker, std::optional<Outcome> (*steps)(IAPThread&, hid_device*));

// Keeps the outcome as the worker's last failure and writes it as one
// warning line, "<Target> update failed: <outcome>.".
void reportFailure(IAPThread& worker, const Outcome& outcome);

}  // namespace update
