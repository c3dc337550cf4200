#include "platform/device_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/timing.h"

namespace platform {

namespace {

// The holder's pid, written after the lock is taken: fixed width, so a
// shorter pid never leaves digits of a longer one behind.
constexpr int kPidWidth = 10;

std::string systemText(int error) {
    return std::strerror(error);
}

// How long a second link may stay on the file: a creator holds one for the
// moment between linking the file in place and removing its temporary name.
constexpr int kCreatorLinkMs = 100;

bool usableFile(int fd) {
    // A symlink is refused by O_NOFOLLOW; a hard link or a device planted
    // under the name in a shared folder would have us write into it.
    for (int waited = 0;; ++waited) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (st.st_nlink == 1) return true;
        // A planted link stays; a creator's goes within microseconds.
        if (st.st_nlink != 2 || waited == kCreatorLinkMs) return false;
        sleepOneMs();
    }
}

// Creates the file with mode 0666 in one step, whatever the umask: under a
// temporary name first, then linked in place, so no other user can ever
// meet it with a mode that shuts them out.
int createClaimFile(const std::string& dir, const std::string& path, const std::string& name) {
    std::string temporary = dir + "/.zorvik-updater-" + name + "-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fchmod(fd, 0666) != 0 || ::link(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    ::unlink(temporary.c_str());
    return fd;
}

// Opens the claim file for the lock, creating it when it is not there yet.
int openClaimFile(const std::string& name, std::string& error) {
    const std::string dir = claimDirectory();
    const std::string path = claimPath(name);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            fd = createClaimFile(dir, path, name);
            if (fd < 0 && errno == EEXIST) continue;  // another creator was first
        }
        if (fd < 0) {
            error = path + ": " + systemText(errno);
            return -1;
        }
        if (!usableFile(fd)) {
            ::close(fd);
            error = path + ": not a plain file of its own";
            return -1;
        }
        return fd;
    }
    error = path + ": " + systemText(EEXIST);
    return -1;
}

pid_t readHolder(int fd) {
    char text[kPidWidth + 2] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Another holder may have the lock but not yet its pid written: ask again
// for a few milliseconds.
pid_t awaitHolder(int fd) {
    pid_t pid = 0;
    for (int look = 0; look < 50 && (pid = readHolder(fd)) == 0; ++look) sleepOneMs();
    return pid;
}

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;  // must be 0 for open file description locks
    return lock;
}

}  // namespace

DeviceClaim DeviceClaim::take(const std::string& name) {
    DeviceClaim claim;
    std::string error;
    const int fd = openClaimFile(name, error);
    if (fd < 0) {
        claim.state_ = State::Failed;
        claim.error_ = error;
        return claim;
    }
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int lockError = errno;
        if (lockError == EAGAIN || lockError == EACCES) {
            claim.state_ = State::HeldElsewhere;
            claim.holder_ = awaitHolder(fd);
        } else {
            claim.state_ = State::Failed;
            claim.error_ = claimPath(name) + ": " + systemText(lockError);
        }
        ::close(fd);
        return claim;
    }
    char text[kPidWidth + 2];
    std::snprintf(text, sizeof text, "%*d\n", kPidWidth, static_cast<int>(::getpid()));
    // The pid only names the holder for others; the lock is the claim.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text, kPidWidth + 1, 0);
    claim.state_ = State::Held;
    claim.fd_ = fd;
    return claim;
}

DeviceClaim::~DeviceClaim() {
    release();
}

DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept
    : state_(std::exchange(other.state_, State::NotTried)),
      fd_(std::exchange(other.fd_, -1)),
      holder_(other.holder_),
      error_(std::move(other.error_)) {}

DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, State::NotTried);
        fd_ = std::exchange(other.fd_, -1);
        holder_ = other.holder_;
        error_ = std::move(other.error_);
    }
    return *this;
}

void DeviceClaim::release() {
    if (fd_ >= 0) ::close(fd_);  // the kernel drops the lock with the last close
    fd_ = -1;
    if (state_ == State::Held) state_ = State::NotTried;
}

namespace {

// Looks at the lock without taking it; `onHeld` runs on the open file when
// somebody holds it.
template <typename OnHeld>
auto lookAtClaim(const std::string& name, OnHeld onHeld) -> std::optional<decltype(onHeld(0))> {
    const int fd = ::open(claimPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::optional<decltype(onHeld(0))> seen;
    struct flock lock = wholeFile(F_WRLCK);
    if (usableFile(fd) && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        seen = onHeld(fd);
    ::close(fd);
    return seen;
}

}  // namespace

std::optional<pid_t> claimHolder(const std::string& name) {
    return lookAtClaim(name, awaitHolder);
}

bool claimHeld(const std::string& name) {
    return lookAtClaim(name, [](int) { return true; }).has_value();
}

std::string claimDirectory() {
    if (const char* dir = std::getenv("ZORVIK_LOCK_DIR"); dir && *dir) return dir;
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWOTH) &&
        (st.st_mode & S_ISVTX))
        return "/run/lock";
    return "/tmp";
}

std::string claimPath(const std::string& name) {
    return claimDirectory() + "/zorvik-updater-" + name + ".lock";
}

}  // namespace platform
