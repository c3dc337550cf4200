// Fortified open() is an inline wrapper that would clash with the interposers
// below.
#undef _FORTIFY_SOURCE
// The libc interposers that work around umockdev 0.17's preload in the test
// binary. They share nothing with the rest of the attachment; the library's
// link options pull this object into every binary that links it and export
// the interposers from there. Once umockdev is fixed, they can go.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The executable's definitions come before libumockdev-preload
// and libc in symbol lookup, so hidapi and libudev reach these first.
//
// They also serve ThreadSanitizer's own runtime (its symbolizer opens
// /proc/self/exe through open()), so they and their helpers are left
// uninstrumented: instrumented, they would call back into the runtime from
// inside it. They touch only their stack, their own statics and the
// environment. The rest of the attachment stays instrumented: its shared
// state is handed between threads through atomics that the sanitizer must see.
#define UNINSTRUMENTED __attribute__((no_sanitize("thread")))

namespace {

// Raw syscalls: nothing here may go through the preload again.
UNINSTRUMENTED bool pathExists(const char* path) {
    return syscall(SYS_faccessat, AT_FDCWD, path, F_OK, 0) == 0;
}

// The testbed node behind a /dev path, when there is a testbed.
UNINSTRUMENTED bool testbedPath(const char* path, char* out, size_t size) {
    if (path == nullptr || std::strncmp(path, "/dev/", 5) != 0) return false;
    const char* dir = std::getenv("UMOCKDEV_DIR");
    if (dir == nullptr) return false;
    int n = std::snprintf(out, size, "%s/disabled", dir);
    if (n < 0 || static_cast<size_t>(n) >= size || pathExists(out)) return false;
    n = std::snprintf(out, size, "%s%s", dir, path);
    return n > 0 && static_cast<size_t>(n) < size;
}

// umockdev 0.17's preload records every open() of a /dev path in a 50-slot
// table, failed ones included, and never frees the slot of a failure; the
// 51st aborts the process. So a /dev open that is going to fail fails here,
// with the same errno, before the preload sees it; one that fails all the
// same is dropped from the table right after (droppingFailedRecord). Returns
// false with errno set when the open must fail.
UNINSTRUMENTED bool preflight(const char* path, int flags) {
    if (flags & (O_CREAT | O_TMPFILE)) return true;
    char node[4096];
    if (!testbedPath(path, node, sizeof node)) return true;
    if (pathExists(node)) {
        int fd = static_cast<int>(
            syscall(SYS_openat, AT_FDCWD, node, flags | O_NONBLOCK | O_CLOEXEC, 0));
        if (fd < 0) return false;
        syscall(SYS_close, fd);
        return true;
    }
    if (!pathExists(path)) {
        errno = ENOENT;
        return false;
    }
    return true;
}

template <typename Fn>
UNINSTRUMENTED Fn nextSymbol(const char* name) {
    void* sym = dlsym(RTLD_NEXT, name);
    if (sym == nullptr) {
        std::fprintf(stderr, "umockdev attachment: no next definition of %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(sym);
}

// A node can still go between preflight() and the preload's own open (a
// worker opening a node while its device is unplugged). The preload then
// holds a record under descriptor -1 and a connection to the node's handler
// for good. Its close() of -1 drops that record; calls are serialised
// because two of them at once would take the same record twice.
UNINSTRUMENTED int droppingFailedRecord(const char* path, int flags, int result) {
    char node[4096];
    if (result >= 0 || (flags & (O_CREAT | O_TMPFILE)) || !testbedPath(path, node, sizeof node))
        return result;
    static auto preloadClose = nextSymbol<int (*)(int)>("close");
    static std::mutex serial;
    const int error = errno;
    {
        std::lock_guard<std::mutex> lock(serial);
        preloadClose(-1);
    }
    errno = error;
    return result;
}

UNINSTRUMENTED int modeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
}

// What fd refers to, read into target, when that is the testbed's subdir
// (e.g. "/dev") or something under it: the part after subdir, "" or "/...".
// Null otherwise.
UNINSTRUMENTED const char* fdUnderTestbed(int fd, const char* subdir, char* target, size_t size) {
    const char* dir = std::getenv("UMOCKDEV_DIR");
    if (dir == nullptr) return nullptr;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = syscall(SYS_readlinkat, AT_FDCWD, link, target, size - 1);
    if (n <= 0) return nullptr;
    target[n] = '\0';
    const size_t dirLength = std::strlen(dir);
    const size_t subdirLength = std::strlen(subdir);
    if (std::strncmp(target, dir, dirLength) != 0 ||
        std::strncmp(target + dirLength, subdir, subdirLength) != 0)
        return nullptr;
    const char* rest = target + dirLength + subdirLength;
    return *rest == '\0' || *rest == '/' ? rest : nullptr;
}

// 0.17's preload does not wrap fstat() (later releases do): without this an
// emulated node looks like a FIFO, and hidapi cannot find its device from
// st_rdev. Report nodes under $UMOCKDEV_DIR/dev/ as character devices with
// the major:minor the testbed keeps in dev/.node/.
UNINSTRUMENTED void adjustEmulatedNode(int fd, mode_t* mode, dev_t* rdev) {
    char target[4096];
    const char* rest = fdUnderTestbed(fd, "/dev", target, sizeof target);
    if (rest == nullptr || *rest != '/') return;
    const char* dir = std::getenv("UMOCKDEV_DIR");
    char nodeInfo[4096];
    char majorMinor[64];
    std::snprintf(nodeInfo, sizeof nodeInfo, "%s/dev/.node/%s", dir, rest + 1);
    for (char* c = nodeInfo + std::strlen(dir) + 11; *c; ++c)
        if (*c == '/') *c = '_';
    ssize_t n = syscall(SYS_readlinkat, AT_FDCWD, nodeInfo, majorMinor, sizeof majorMinor - 1);
    if (n <= 0) return;
    majorMinor[n] = '\0';
    unsigned major = 0;
    unsigned minor = 0;
    if (std::sscanf(majorMinor, "%u:%u", &major, &minor) != 2) return;
    *mode = S_IFCHR | (*mode & 07777);
    *rdev = makedev(major, minor);
}

// Whether fd refers to the testbed's /sys or something under it.
UNINSTRUMENTED bool inTestbedSysfs(int fd) {
    char target[4096];
    return fdUnderTestbed(fd, "/sys", target, sizeof target) != nullptr;
}

// Whether fd is connected to a libudev monitor's socket in the testbed, as
// umockdev's uevent sender's sockets are.
UNINSTRUMENTED bool isTestbedEventSocket(int fd) {
    const char* dir = std::getenv("UMOCKDEV_DIR");
    if (dir == nullptr) return false;
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sun_family != AF_UNIX)
        return false;
    const size_t dirLength = std::strlen(dir);
    return std::strncmp(peer.sun_path, dir, dirLength) == 0 &&
           std::strncmp(peer.sun_path + dirLength, "/event", 6) == 0;
}

constexpr int kEventReaderWaitMs = 5000;

// umockdev 0.17 copies the sysfs uevent file into its messages, so a node's
// DEVNAME goes out as the kernel writes it ("hidraw1"). udevd publishes the
// node's path ("/dev/hidraw1"), and readers of the udev messages other than
// libudev (fwupd's udev backend) open what they get; libudev itself turns
// either form into the same path. The message is rewritten to udevd's form
// in `out`; false leaves it as it is.
constexpr size_t kUdevHeaderSize = 40;  // "libudev\0", magic, then u32 fields
constexpr size_t kUdevMessageMax = 8192;

UNINSTRUMENTED bool asUdevdPublishes(const struct msghdr* message, char* out, size_t* outLength) {
    char raw[kUdevMessageMax];
    size_t length = 0;
    for (size_t i = 0; i < message->msg_iovlen; ++i) {
        const iovec& part = message->msg_iov[i];
        if (part.iov_len > sizeof raw - length) return false;
        std::memcpy(raw + length, part.iov_base, part.iov_len);
        length += part.iov_len;
    }
    if (length < kUdevHeaderSize || std::memcmp(raw, "libudev", 8) != 0) return false;
    uint32_t offset = 0;
    uint32_t propertiesLength = 0;
    std::memcpy(&offset, raw + 16, 4);
    std::memcpy(&propertiesLength, raw + 20, 4);
    if (offset < kUdevHeaderSize || offset > length || propertiesLength > length - offset)
        return false;
    static constexpr char kKey[] = "DEVNAME=";
    static constexpr size_t kKeyLength = sizeof kKey - 1;
    bool changed = false;
    size_t written = offset;
    std::memcpy(out, raw, offset);
    for (size_t at = offset; at < offset + propertiesLength;) {
        const char* entry = raw + at;
        const size_t entryLength = strnlen(entry, offset + propertiesLength - at);
        const bool relativeNode = entryLength > kKeyLength &&
                                  std::memcmp(entry, kKey, kKeyLength) == 0 &&
                                  entry[kKeyLength] != '/';
        const size_t needed = entryLength + 1 + (relativeNode ? 5 : 0);
        if (needed > kUdevMessageMax - written) return false;
        if (relativeNode) {
            std::memcpy(out + written, kKey, kKeyLength);
            std::memcpy(out + written + kKeyLength, "/dev/", 5);
            std::memcpy(out + written + kKeyLength + 5, entry + kKeyLength,
                        entryLength - kKeyLength);
            changed = true;
        } else {
            std::memcpy(out + written, entry, entryLength);
        }
        out[written + needed - 1] = '\0';
        written += needed;
        at += entryLength + 1;
    }
    if (!changed) return false;
    const auto newLength = static_cast<uint32_t>(written - offset);
    std::memcpy(out + 20, &newLength, 4);
    *outLength = written;
    return true;
}

}  // namespace

extern "C" {

// A monitor's socket holds only net.unix.max_dgram_qlen (here 10) unread
// events beyond the first, and umockdev 0.17's sender aborts the process when
// one more does not fit. A reader that lags (a worker busy with a request)
// gets time to catch up here; one that never reads still ends the process,
// with this message to say why. Each message leaves here as udevd would
// publish it (asUdevdPublishes).
UNINSTRUMENTED ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
    static auto next = nextSymbol<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
    if (!isTestbedEventSocket(fd)) return next(fd, message, flags);
    char rewritten[kUdevMessageMax];
    size_t rewrittenLength = 0;
    iovec whole{};
    struct msghdr udevd = *message;
    size_t originalLength = 0;
    for (size_t i = 0; i < message->msg_iovlen; ++i) originalLength += message->msg_iov[i].iov_len;
    if (asUdevdPublishes(message, rewritten, &rewrittenLength)) {
        whole.iov_base = rewritten;
        whole.iov_len = rewrittenLength;
        udevd.msg_iov = &whole;
        udevd.msg_iovlen = 1;
        message = &udevd;
    }
    ssize_t result = next(fd, message, flags);
    if (result >= 0 && message == &udevd) return static_cast<ssize_t>(originalLength);
    if (result >= 0 || errno != EAGAIN) return result;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventReaderWaitMs);
    while (result < 0 && errno == EAGAIN) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(left.count()));
        result = next(fd, message, flags);
    }
    if (result < 0 && errno == EAGAIN)
        std::fprintf(stderr,
                     "umockdev attachment: a libudev monitor of this process has not read its "
                     "events for %d ms and its queue is full; umockdev now aborts\n",
                     kEventReaderWaitMs);
    // The sender sees the length of what it asked to send.
    if (result >= 0 && message == &udevd) return static_cast<ssize_t>(originalLength);
    return result;
}

UNINSTRUMENTED int open(const char* path, int flags, ...) {
    static auto next = nextSymbol<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    int mode = modeArgument(flags, args);
    va_end(args);
    if (!preflight(path, flags)) return -1;
    return droppingFailedRecord(path, flags, next(path, flags, mode));
}

UNINSTRUMENTED int open64(const char* path, int flags, ...) {
    static auto next = nextSymbol<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    int mode = modeArgument(flags, args);
    va_end(args);
    if (!preflight(path, flags)) return -1;
    return droppingFailedRecord(path, flags, next(path, flags, mode));
}

UNINSTRUMENTED int __open_2(const char* path, int flags) {
    static auto next = nextSymbol<int (*)(const char*, int)>("__open_2");
    if (!preflight(path, flags)) return -1;
    return droppingFailedRecord(path, flags, next(path, flags));
}

UNINSTRUMENTED int __open64_2(const char* path, int flags) {
    static auto next = nextSymbol<int (*)(const char*, int)>("__open64_2");
    if (!preflight(path, flags)) return -1;
    return droppingFailedRecord(path, flags, next(path, flags));
}

// The system call itself, as fstatfs below: umockdev's preload opens and
// closes descriptors past ThreadSanitizer's interceptors, so the sanitizer's
// fstat would take a reused descriptor number for the same descriptor and
// report its close as a race.
static_assert(sizeof(struct stat) == sizeof(struct stat64),
              "fstat and fstat64 share one system call here");

UNINSTRUMENTED int fstat(int fd, struct stat* buf) noexcept {
    const int result = static_cast<int>(syscall(SYS_newfstatat, fd, "", buf, AT_EMPTY_PATH));
    if (result == 0) adjustEmulatedNode(fd, &buf->st_mode, &buf->st_rdev);
    return result;
}

UNINSTRUMENTED int fstat64(int fd, struct stat64* buf) noexcept {
    const int result = static_cast<int>(syscall(SYS_newfstatat, fd, "", buf, AT_EMPTY_PATH));
    if (result == 0) adjustEmulatedNode(fd, &buf->st_mode, &buf->st_rdev);
    return result;
}

// libudev asks fstatfs() whether a device's directory is sysfs. 0.17's
// preload answers from buffers that all threads share, unlocked, so while
// another thread asks too it may answer about that thread's descriptor or
// fail to read its own: libudev then refuses a device that is there (and a
// removal is never announced). The same answer, per call.
static_assert(sizeof(struct statfs) == sizeof(struct statfs64),
              "fstatfs and fstatfs64 share one system call here");

UNINSTRUMENTED int fstatfs(int fd, struct statfs* buf) noexcept {
    const int result = static_cast<int>(syscall(SYS_fstatfs, fd, buf));
    if (result == 0 && inTestbedSysfs(fd)) buf->f_type = SYSFS_MAGIC;
    return result;
}

UNINSTRUMENTED int fstatfs64(int fd, struct statfs64* buf) noexcept {
    const int result = static_cast<int>(syscall(SYS_fstatfs, fd, buf));
    if (result == 0 && inTestbedSysfs(fd)) buf->f_type = SYSFS_MAGIC;
    return result;
}

// Paths the preload may redirect into the testbed go to it; any other is
// the system call itself. ThreadSanitizer's symbolizer lstat()s and
// readlink()s the libraries it reads while it reports, and the preload's
// first call of each looks libc's up with dlsym(): on a thread that met a dl
// error before, that frees the old error text into the sanitizer's internal
// allocator, which it did not come from, and the runtime fails a check and
// hangs. The lookups of the next definitions below wait for the same reason.
static UNINSTRUMENTED bool mayBeRedirected(const char* path) {
    return path != nullptr &&
           (std::strncmp(path, "/dev", 4) == 0 || std::strncmp(path, "/sys", 4) == 0 ||
            std::strncmp(path, "/proc", 5) == 0);
}

UNINSTRUMENTED int lstat(const char* path, struct stat* buf) noexcept {
    if (!mayBeRedirected(path))
        return static_cast<int>(syscall(SYS_newfstatat, AT_FDCWD, path, buf, AT_SYMLINK_NOFOLLOW));
    static auto next = nextSymbol<int (*)(const char*, struct stat*)>("lstat");
    return next(path, buf);
}

UNINSTRUMENTED int lstat64(const char* path, struct stat64* buf) noexcept {
    if (!mayBeRedirected(path))
        return static_cast<int>(syscall(SYS_newfstatat, AT_FDCWD, path, buf, AT_SYMLINK_NOFOLLOW));
    static auto next = nextSymbol<int (*)(const char*, struct stat64*)>("lstat64");
    return next(path, buf);
}

UNINSTRUMENTED ssize_t readlink(const char* path, char* buf, size_t size) noexcept {
    if (!mayBeRedirected(path))
        return static_cast<ssize_t>(syscall(SYS_readlinkat, AT_FDCWD, path, buf, size));
    static auto next = nextSymbol<ssize_t (*)(const char*, char*, size_t)>("readlink");
    return next(path, buf, size);
}

}  // extern "C"
