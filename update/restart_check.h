// Whether the device that took its new image comes back under its normal
// identity with the version carried for it. The device is known by its USB
// port, which it keeps through its restarts; reports of another device of the
// target decide nothing, and a report that cannot be told apart from one
// (no port known on either side) never makes a success. Both faces feed it
// the reports of the updated target after the success result and ask it once
// more when their own timer reaches the bound.
#pragma once

#include <cstdint>
#include <string>

#include "update/failure.h"
#include "worker/messages.h"

namespace update {

// How long an updated device has to come back with its new firmware,
// counted in ticks of the caller's repeating timer: a timer that is overdue
// fires once, so time the process spent stopped (Ctrl-Z, a debugger) counts
// one tick at most.
constexpr int kRestartLimitMs = 15000;
constexpr int kRestartTickMs = 500;

// A bound as the lines say it: whole seconds, else milliseconds.
struct LimitAmount {
    int count;
    bool seconds;  // else milliseconds
};
LimitAmount limitAmount(int limitMs);

class RestartCheck {
public:
    enum class Verdict : uint8_t {
        Waiting,       // nothing decided yet
        Verified,      // back, running the new version
        OtherVersion,  // back, running another version
        InBootloader,  // at the bound: seen back only in its bootloader
        NotBack,       // at the bound: not seen back at all
        Indistinct,    // a device came back that cannot be told apart from ours
    };

    // `writtenPort`: the USB port of the device written (DeviceReport::portPath),
    // empty when it had none.
    RestartCheck(uint8_t target, uint16_t expectedVersion, std::string writtenPort,
                 int limitMs = kRestartLimitMs);

    // The interval of the caller's timer; a bound shorter than a tick is one.
    int tickMs() const { return tickMs_; }

    // A report of any worker; only present devices of the target on the
    // written device's port count. A bootloader may still restart into the
    // firmware, so seeing it decides nothing before the bound. A report
    // running firmware without a port to compare is Indistinct at once.
    Verdict onReport(const DeviceReport& report);
    // One tick of the caller's timer: Waiting until the bound is reached,
    // then the verdict of a device not seen back with a version.
    Verdict onTick();

    uint16_t seenVersion() const { return seen_; }

    // A failing verdict as the failure at the restart step.
    Failure failure(Verdict verdict) const;

private:
    uint8_t target_;
    uint16_t expected_;
    std::string port_;
    int limitMs_;
    int tickMs_;
    int ticks_ = 0;
    uint16_t seen_ = 0;
    bool backInBootloader_ = false;
    bool indistinctBootloader_ = false;  // a bootloader seen with no port to compare
};

}  // namespace update
