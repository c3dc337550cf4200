// A held lock on a device node (platform/node_lock.h over the backend seam):
// whoever holds it is the one process that talks to the device now.
#pragma once

#include <optional>
#include <string>

#include "platform/node_lock.h"

namespace hid {

class NodeLock {
public:
    enum class State { NotTried, Held, HeldElsewhere, Failed };
    enum class Tries {
        // A refusal is tried again, 1 ms apart, for up to kRetryMs: another
        // program's probe holds a lock for a moment only.
        Retry,
        // One try, for a look that is repeated anyway.
        Once,
    };
    static constexpr int kRetryMs = 30;

    NodeLock() = default;
    // Takes the lock of node `path` without waiting for its holder. The last
    // refusal of a Retry take, or of any take that names its holder
    // (`nameHolder`), is examined: a holder that could not write the device
    // does not count (platform::lockNodeFile).
    static NodeLock take(const std::string& path, Tries tries = Tries::Retry,
                         bool nameHolder = true);
    ~NodeLock();
    NodeLock(NodeLock&& other) noexcept;
    NodeLock& operator=(NodeLock&& other) noexcept;
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // The node it was taken on (Held) or tried on.
    const std::string& path() const { return path_; }
    // HeldElsewhere: who holds it; nullopt when the holder cannot be named.
    const std::optional<platform::ClaimHolder>& holder() const { return holder_; }
    // Failed: what went wrong, "<node>: <system error>", and its errno
    // (ENOENT: the node is gone).
    const std::string& error() const { return error_; }
    int errorNumber() const { return errorNumber_; }
    void release();

private:
    State state_ = State::NotTried;
    int lock_ = -1;
    std::string path_;
    std::optional<platform::ClaimHolder> holder_;
    std::string error_;
    int errorNumber_ = 0;
};

}  // namespace hid
