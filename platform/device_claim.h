// One writer per device across processes and users of the machine: an update
// claims its target (mouse or dongle) before bootloader entry and keeps the
// claim until its result and the restart check. The claim is an OFD write
// lock on a file every user can open, so the kernel drops it when its holder
// dies, kill -9 included; an idle updater holds none.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

class DeviceClaim {
public:
    enum class State { NotTried, Held, HeldElsewhere, Failed };

    DeviceClaim() = default;
    // Tries once, without waiting, to claim `name` ("mouse", "dongle").
    static DeviceClaim take(const std::string& name);
    ~DeviceClaim();
    DeviceClaim(DeviceClaim&& other) noexcept;
    DeviceClaim& operator=(DeviceClaim&& other) noexcept;
    DeviceClaim(const DeviceClaim&) = delete;
    DeviceClaim& operator=(const DeviceClaim&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // HeldElsewhere: the process that holds it, 0 when it has not said yet.
    pid_t holder() const { return holder_; }
    // Failed: what went wrong, naming the file.
    const std::string& error() const { return error_; }
    void release();

private:
    State state_ = State::NotTried;
    int fd_ = -1;
    pid_t holder_ = 0;
    std::string error_;
};

// The process that holds `name`'s claim, when another open of the file does
// (this process's own claim counts too); nullopt when nobody does or the
// file cannot be read. Never takes the claim, so it cannot get in the way
// of an updater that is about to.
std::optional<pid_t> claimHolder(const std::string& name);
// The same question without waiting for the holder to name itself: for a
// caller that only needs to know, such as the window's UI thread.
bool claimHeld(const std::string& name);

// Where the claim files live: $ZORVIK_LOCK_DIR when set (tests), else
// /run/lock when every user may create files there, else /tmp. The choice
// depends on the folder, not on who asks, so all users meet in one place.
std::string claimDirectory();
std::string claimPath(const std::string& name);

}  // namespace platform
