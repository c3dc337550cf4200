// One writer per device across processes and users: whoever talks to a
// device holds an exclusive flock on an open descriptor of its hidraw node,
// taken without waiting. Only who can open the node for writing can take
// it; it is on the node's inode, so every process that shares /dev meets it
// whatever its namespaces; the kernel ends it with the descriptor, kill -9
// included. The fwupd plugin takes the same lock the same way.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// The process that holds a device's lock, as the kernel records it.
struct ClaimHolder {
    pid_t pid = 0;
    uid_t uid = 0;
    // Its /proc/<pid>/comm ("zorvik-updater", "fwupd"); empty when unreadable.
    // Chosen by that process: shown only as plain text.
    std::string program;
    // Its user's login name; empty when the uid has no passwd entry.
    std::string user;

    // Another zorvik-updater, or a holder whose program cannot be read.
    bool isUpdater() const { return program.empty() || program == "zorvik-updater"; }
    // The user's name, else the uid in digits.
    std::string userText() const { return user.empty() ? std::to_string(uid) : user; }
    bool operator==(const ClaimHolder&) const = default;
};

// Opens `path` for writing (O_RDWR | O_CLOEXEC | O_NONBLOCK) and takes the
// exclusive lock without waiting. The descriptor that holds it (>= 0), or -1
// with *error set: EWOULDBLOCK when another open file description holds it,
// else the errno of the open or the lock. With `holder` given, a refusal is
// examined: *holder names the holder where it can be named, and a holder
// whose locked descriptor is open for reading only (it cannot write the
// device, so it shuts nobody out) does not count: the descriptor is
// returned as held, without the lock.
int lockNodeFile(const char* path, int* error, std::optional<ClaimHolder>* holder);

// The holder of the flock on the file open as `fd`, from /proc/locks (the
// FLOCK line of its device and inode). Nullopt when it cannot be named: a pid
// outside our pid namespace, a process gone, or one none of whose
// descriptors (where readable) is that file any more (the taker closed it;
// a child it handed it to holds it). *canWrite: false only when the
// descriptor that holds the lock is seen, open for reading only. Reads the
// machine-wide table: for a refusal only, never periodically.
std::optional<ClaimHolder> flockHolder(int fd, bool* canWrite);

}  // namespace platform
