// Why an update or a bootloader entry failed: the step it was at and what
// went wrong there, written as one warning line.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "devices/found_device.h"
#include "hid/hid_api.h"
#include "update/frames.h"
#include "update/user_text.h"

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
    Indistinct,        // restart: back, but not to be told apart from another device
    InputFlood,        // count: the input reports drained before the command
};

struct Failure {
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

// A failure at `step` (of `image`), its cause still to be set.
inline Failure failureAt(Step step, int image = 0) {
    Failure failure;
    failure.step = step;
    failure.image = image;
    return failure;
}

// One line, without a final stop, e.g. "Start: no reply after 5000 polls",
// with the advice to replug when the failure calls for it. Its patterns go
// through `lookup`; the values and the system's error text are put in as
// they are.
std::string describe(const Failure& failure, TextLookup lookup = untranslated);

// The text of the HID layer's last error on the device, as UTF-8.
std::string hidErrorText(hid_device* device);

// Worker side. Turns a failed write or read on `device` into its failure at
// `at`: the device gone when the node of its record in `listed` (guarded by
// `listedLock`) is no longer on the bus, else the failure with the layer's
// text.
Failure ioFailure(std::mutex& listedLock, const std::list<std::unique_ptr<FoundDevice>>& listed,
                  hid_device* device, Failure at, bool write);

}  // namespace update
