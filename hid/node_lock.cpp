/*
 * Locks a device node through the backend and ties that lock to an object's lifetime. The outcome
 * of an attempt is left in the returned object's state, with error text or holder beside it;
 * moving hands the lock on, and destruction gives it up.
 */
#include "hid/node_lock.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "hid/hid_backend.h"
#include "platform/timing.h"

namespace hid {

NodeLock NodeLock::take(const std::string& path, Tries tries, bool nameHolder) {
    NodeLock lock;
    lock.path_ = path;
    // One more attempt than pauses: a kRetryMs of 3 would give four attempts with three sleeps
    // between them.
    const int attempts = tries == Tries::Retry ? kRetryMs + 1 : 1;
    for (int attempt = 1;; ++attempt) {
        int error = 0;
        const bool last = attempt == attempts;
        // The last refusal is examined (who holds it, and whether it could
        // write the device), unless it is a repeated look's.
        std::optional<platform::ClaimHolder> holder;
        const bool examine = last && (nameHolder || tries == Tries::Retry);
        lock.lock_ = hidbackend::lockNode(path.c_str(), &error, examine ? &holder : nullptr);
        if (lock.lock_ >= 0) {
            lock.state_ = State::Held;
            return lock;
        }
        // Only EWOULDBLOCK is worth waiting out; another errno ends the loop at once, even with
        // attempts left.
        if (error != EWOULDBLOCK) {
            lock.state_ = State::Failed;
            lock.errorNumber_ = error;
            lock.error_ = path + ": " + std::generic_category().message(error);
            return lock;
        }
        if (last) {
            lock.state_ = State::HeldElsewhere;
            if (nameHolder) lock.holder_ = std::move(holder);
            return lock;
        }
        platform::sleepOneMs();
    }
}

NodeLock::~NodeLock() {
    release();
}

// The source is left with -1, so its destructor unlocks nothing.
NodeLock::NodeLock(NodeLock&& other) noexcept
    : state_(std::exchange(other.state_, State::NotTried)),
      lock_(std::exchange(other.lock_, -1)),
      path_(std::move(other.path_)),
      holder_(std::move(other.holder_)),
      error_(std::move(other.error_)),
      errorNumber_(other.errorNumber_) {}

NodeLock& NodeLock::operator=(NodeLock&& other) noexcept {
    if (this != &other) {
        // Must precede the overwrite of lock_, or the lock held so far would never be unlocked.
        release();
        state_ = std::exchange(other.state_, State::NotTried);
        lock_ = std::exchange(other.lock_, -1);
        path_ = std::move(other.path_);
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
        errorNumber_ = other.errorNumber_;
    }
    return *this;
}

void NodeLock::release() {
    if (lock_ >= 0) hidbackend::unlockNode(lock_);
    lock_ = -1;
    // Failed and HeldElsewhere stay readable after a release; a repeated call changes nothing.
    if (state_ == State::Held) state_ = State::NotTried;
}

}  // namespace hid
