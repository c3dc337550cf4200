// One writer per device across processes and users of the machine: an update
// claims its target (mouse or dongle) before bootloader entry and keeps the
// claim until its result and the restart check; an idle updater holds none.
//
// The claim is a Unix stream socket bound in the abstract namespace under
// "zorvik-updater-<target>" and listening (never accepting). Nothing of it is
// on disk, so no name can be deleted, planted or redirected, and no
// environment moves it; the kernel lets go of it however its holder ends,
// kill -9 included. Other programs that write these devices (the fwupd
// plugin) take the same name the same way. Its holder names itself through
// SO_PEERCRED on a connection, which the kernel fills in, not the holder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// The process that holds a claim, as the kernel tells it.
struct ClaimHolder {
    pid_t pid = 0;
    uid_t uid = 0;
    // Its /proc/<pid>/comm ("zorvik-updater", "fwupd"); empty when unreadable.
    std::string program;
    // Its user's login name; empty when the uid has no passwd entry.
    std::string user;

    // Another zorvik-updater, or a holder whose program cannot be read.
    bool isUpdater() const { return program.empty() || program == "zorvik-updater"; }
    // The user's name, else the uid in digits.
    std::string userText() const { return user.empty() ? std::to_string(uid) : user; }
};

class DeviceClaim {
public:
    enum class State { NotTried, Held, HeldElsewhere, Failed };

    DeviceClaim() = default;
    // Tries once, without waiting, to claim `target` ("mouse", "dongle").
    static DeviceClaim take(const std::string& target);
    ~DeviceClaim();
    DeviceClaim(DeviceClaim&& other) noexcept;
    DeviceClaim& operator=(DeviceClaim&& other) noexcept;
    DeviceClaim(const DeviceClaim&) = delete;
    DeviceClaim& operator=(const DeviceClaim&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // HeldElsewhere: who holds it; nullopt when the holder could not be asked
    // (its queue full, or gone the moment after).
    const std::optional<ClaimHolder>& holder() const { return holder_; }
    // Failed: what went wrong.
    const std::string& error() const { return error_; }
    void release();

private:
    State state_ = State::NotTried;
    int fd_ = -1;
    std::optional<ClaimHolder> holder_;
    std::string error_;
};

// Who holds `target`'s claim (this process's own claim counts too); nullopt
// when nobody does or the holder cannot be asked. Connects to the holder
// without waiting; each look leaves one connection in its queue until it
// lets go, so this is for naming a holder, not for polling.
std::optional<ClaimHolder> claimHolder(const std::string& target);
// Whether anybody holds `target`'s claim, from the kernel's list of sockets
// (/proc/net/unix): no connection, no wait. For a caller that asks again and
// again, such as the window's UI thread.
bool claimHeld(const std::string& target);

// The claim's abstract name, without its leading NUL.
std::string claimName(const std::string& target);

// Puts this process's claims in a space of their own ("demo-<pid>"), away
// from the machine's: for a program whose devices are emulated in-process.
// Called from its main before any claim is taken; never read from the
// environment, so the shipped updater always meets every other.
void setClaimScope(const std::string& scope);

}  // namespace platform
