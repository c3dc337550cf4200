// Fortified open() is an inline wrapper that would clash with the interposers
// below.
#undef _FORTIFY_SOURCE

#include "emulator/umockdev_attachment.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/emu_scheduler.h"

// ---------------------------------------------------------------------------
// Interposers. The executable's definitions come before libumockdev-preload
// and libc in symbol lookup, so hidapi and libudev reach these first.
//
// They also serve ThreadSanitizer's own runtime (its symbolizer opens
// /proc/self/exe through open()), so they and their helpers are left
// uninstrumented: instrumented, they would call back into the runtime from
// inside it. They touch only their stack, their own statics and the
// environment. The rest of this file stays instrumented: its shared state is
// handed between threads through atomics that the sanitizer must see.
#define UNINSTRUMENTED __attribute__((no_sanitize("thread")))

namespace {

// Raw syscalls: nothing here may go through the preload again.
UNINSTRUMENTED bool pathExists(const char* path) {
    return syscall(SYS_faccessat, AT_FDCWD, path, F_OK, 0) == 0;
}
UNINSTRUMENTED bool rawStat(const char* path, struct stat* out) {
    return syscall(SYS_newfstatat, AT_FDCWD, path, out, 0) == 0;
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

// Under umockdev-wrapper the preload comes before the ASan runtime, which
// ASan refuses by default. The test environment says otherwise, but test
// discovery runs the binary without it; so the binary says so itself.
// Options in ASAN_OPTIONS still win. Unused in builds without ASan.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}

}  // extern "C"

// ---------------------------------------------------------------------------

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kHidrawMajor = 241;
constexpr auto kFullSpeedSlot = std::chrono::milliseconds(1);

// Vendor-defined collection with one 64-byte input and one 64-byte output
// report, no report IDs: what the updater's devices declare.
std::vector<uint8_t> reportDescriptor(uint16_t usagePage, uint16_t usage) {
    std::vector<uint8_t> d = {0x06, uint8_t(usagePage & 0xFF), uint8_t(usagePage >> 8)};
    if (usage > 0xFF)
        d.insert(d.end(), {0x0A, uint8_t(usage & 0xFF), uint8_t(usage >> 8)});
    else
        d.insert(d.end(), {0x09, uint8_t(usage)});
    static constexpr uint8_t kBody[] = {
        0xA1, 0x01,        // Collection (Application)
        0x09, 0x01,        //   Usage
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
        0x95, 0x40,        //   Report Count (64)
        0x81, 0x02,        //   Input (Data,Var,Abs)
        0x09, 0x02,        //   Usage
        0x95, 0x40,        //   Report Count (64)
        0x91, 0x02,        //   Output (Data,Var,Abs)
        0xC0,              // End Collection
    };
    d.insert(d.end(), std::begin(kBody), std::end(kBody));
    return d;
}

void putLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// The USB descriptors as the kernel's binary `descriptors` attribute holds
// them: device, then the configuration with its one HID interface, HID
// descriptor and interrupt IN and OUT endpoints. bcdDevice is the release
// number (fwupd reads the firmware version from here).
std::vector<uint8_t> usbDescriptors(const InterfaceSpec& spec, size_t reportDescriptorLength) {
    std::vector<uint8_t> d = {18, 0x01};  // device
    putLe16(d, 0x0200);                   // bcdUSB
    d.insert(d.end(), {0x00, 0x00, 0x00, 64});
    putLe16(d, spec.vendorId);
    putLe16(d, spec.productId);
    putLe16(d, spec.releaseNumber);
    d.insert(d.end(), {1, uint8_t(spec.noDescription ? 0 : 2), 0, 1});
    const uint16_t total = 9 + 9 + 9 + 7 + 7;
    d.insert(d.end(), {9, 0x02});  // configuration
    putLe16(d, total);
    d.insert(d.end(), {1, 1, 0, 0xA0, 50});
    d.insert(d.end(), {9, 0x04, uint8_t(spec.interfaceNumber), 0, 2, 0x03, 0, 0, 0});
    d.insert(d.end(), {9, 0x21});  // HID
    putLe16(d, 0x0111);
    d.insert(d.end(), {0, 1, 0x22});
    putLe16(d, static_cast<uint16_t>(reportDescriptorLength));
    d.insert(d.end(), {7, 0x05, 0x81, 0x03, 64, 0, 1});  // interrupt IN
    d.insert(d.end(), {7, 0x05, 0x01, 0x03, 64, 0, 1});  // interrupt OUT
    return d;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char b[3];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        out += b;
    }
    return out;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// Values written into the record format must stay on one line.
std::string oneLine(std::string value) {
    std::replace(value.begin(), value.end(), '\n', ' ');
    return value;
}

// A connection to the unix socket at path, or -1. It waits in the socket's
// backlog until its listener accepts it.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// In-flight calls into device logic, so that the attachment's destructor can
// wait for them; shared with the nodes, which may outlive the attachment.
struct Gate {
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
    bool closing = false;
};

}  // namespace

struct UmockdevAttachment::Node {
    ~Node() {
        if (fifoFd >= 0) ::close(fifoFd);
        if (probeFd >= 0) ::close(probeFd);
    }

    // Calls the device with one output report unless the node or the whole
    // attachment is gone. Not under any lock: the device may call back.
    void deliverOutput(const uint8_t* data, size_t length) {
        std::shared_ptr<InterfaceHandler> target;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!present) return;
            target = handler;
        }
        if (!target) return;
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->closing) return;
            ++gate->inFlight;
        }
        target->onOutputReport(data, length);
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (--gate->inFlight == 0) gate->idle.notify_all();
    }

    // Queues one input report; one FIFO byte per readable report keeps poll()
    // on the node in step with the queue.
    void deliverInput(std::vector<uint8_t> report) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!present) return;
        ready.push_back(std::move(report));
        if (fifoFd >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(fifoFd, &byte, 1);
        }
    }

    std::shared_ptr<Gate> gate;
    std::string devPath;
    std::vector<std::string> sysPaths;  // parent first: usb, interface, hid, hidraw
    InterfaceSpec spec;
    std::vector<uint8_t> descriptor;
    UMockdevIoctlBase* ioctl = nullptr;  // the attachment's reference

    std::mutex mutex;
    std::shared_ptr<InterfaceHandler> handler;
    bool present = true;
    int fifoFd = -1;
    // What the /dev entry opens (the FIFO, or the refused node's file), to
    // find the host's descriptors of the node.
    dev_t entryDevice = 0;
    ino_t entryInode = 0;
    // Our own connection to umockdev's listener for the node, held until
    // umockdev is seen to accept a connection there, and whether it has been
    // (see releaseGoneNodes). Under the attachment's bedMutex_.
    int probeFd = -1;
    bool listening = false;
    std::deque<std::vector<uint8_t>> ready;
    Clock::time_point nextSlot{};
};

struct UmockdevAttachment::Testbed {
    ~Testbed() {
        if (bed) g_object_unref(bed);
    }
    UMockdevTestbed* bed = nullptr;
    std::string root;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

namespace {

using NodePtr = std::shared_ptr<UmockdevAttachment::Node>;

struct HandlerData {
    NodePtr node;
};

void freeHandlerData(gpointer data, GClosure*) {
    delete static_cast<HandlerData*>(data);
}

// Copies value into the client's buffer behind the ioctl argument.
bool answerIoctl(UMockdevIoctlClient* client, const void* value, size_t size) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    UMockdevIoctlData* target = umockdev_ioctl_data_resolve(arg, 0, size, &error);
    if (target == nullptr) {
        if (error) g_error_free(error);
        return false;
    }
    std::memcpy(target->data, value, size);
    umockdev_ioctl_data_unref(target);
    return true;
}

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& node = *static_cast<HandlerData*>(data)->node;
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        if (!node.present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
    }
    if (_IOC_TYPE(request) != 'H') {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    const size_t size = _IOC_SIZE(request);
    switch (_IOC_NR(request)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            int length = static_cast<int>(node.descriptor.size());
            bool ok = answerIoctl(client, &length, sizeof length);
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case _IOC_NR(HIDIOCGRDESC): {
            // The caller says how much it wants in the size field.
            UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
            GError* error = nullptr;
            UMockdevIoctlData* desc =
                umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
            if (desc == nullptr) {
                if (error) g_error_free(error);
                umockdev_ioctl_client_complete(client, -1, EFAULT);
                return TRUE;
            }
            auto* out = reinterpret_cast<hidraw_report_descriptor*>(desc->data);
            if (out->size > HID_MAX_DESCRIPTOR_SIZE) {
                umockdev_ioctl_data_unref(desc);
                umockdev_ioctl_client_complete(client, -1, EINVAL);
                return TRUE;
            }
            size_t n = std::min<size_t>(out->size, node.descriptor.size());
            std::memcpy(out->value, node.descriptor.data(), n);
            umockdev_ioctl_data_unref(desc);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case _IOC_NR(HIDIOCGRAWINFO): {
            hidraw_devinfo info{};
            info.bustype = 3;  // BUS_USB
            info.vendor = static_cast<__s16>(node.spec.vendorId);
            info.product = static_cast<__s16>(node.spec.productId);
            bool ok = answerIoctl(client, &info, sizeof info);
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case 0x04:    // HIDIOCGRAWNAME(len)
        case 0x05: {  // HIDIOCGRAWPHYS(len)
            std::string text = _IOC_NR(request) == 0x04
                                   ? (node.spec.noDescription ? "" : node.spec.name)
                                   : format("usb-zorvik-emu/input%d", node.spec.interfaceNumber);
            std::vector<char> out(size, '\0');
            size_t n = std::min(size, text.size() + 1);
            if (n > 0) std::memcpy(out.data(), text.c_str(), n);
            bool ok = size == 0 || answerIoctl(client, out.data(), size);
            umockdev_ioctl_client_complete(client, ok ? long(n) : -1, ok ? 0 : EFAULT);
            return TRUE;
        }
        case 0x06:  // feature, input and output report transfers: not
        case 0x07:  // supported by these devices, which stall them
        case 0x0A:
        case 0x0B:
        case 0x0C:
            umockdev_ioctl_client_complete(client, -1, EPIPE);
            return TRUE;
        default:
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
    }
}

gboolean onRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& node = *static_cast<HandlerData*>(data)->node;
    std::vector<uint8_t> report;
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        if (!node.present) {
            umockdev_ioctl_client_complete(client, -1, EIO);
            return TRUE;
        }
        // Nothing queued: EAGAIN even on a blocking descriptor. Callers poll
        // first, as hidapi does, and the FIFO makes poll wait for a report.
        if (node.ready.empty()) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return TRUE;
        }
        report = std::move(node.ready.front());
        node.ready.pop_front();
        char byte;
        [[maybe_unused]] ssize_t n = ::read(node.fifoFd, &byte, 1);
    }
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    size_t n = std::min(report.size(), static_cast<size_t>(arg->data_len));
    umockdev_ioctl_data_update(arg, 0, report.data(), static_cast<gint>(n));
    umockdev_ioctl_client_complete(client, static_cast<long>(n), 0);
    return TRUE;
}

// The replies a paced write's own frame brings, gathered while umockdev's
// thread hands the frame to the device (see onWrite).
struct WriteReplies {
    const UmockdevAttachment::Node* node;
    std::vector<std::pair<Clock::time_point, std::vector<uint8_t>>> due;
};
thread_local WriteReplies* tWriteReplies = nullptr;

class GatherReplies {
public:
    explicit GatherReplies(WriteReplies& replies) { tWriteReplies = &replies; }
    ~GatherReplies() { tWriteReplies = nullptr; }
    GatherReplies(const GatherReplies&) = delete;
    GatherReplies& operator=(const GatherReplies&) = delete;
};

gboolean onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto node = static_cast<HandlerData*>(data)->node;
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const long length = arg->data_len;
    Clock::time_point slot{};
    {
        std::lock_guard<std::mutex> lock(node->mutex);
        if (!node->present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        if (node->spec.fullSpeedPacing) {
            // One output report per 1 ms slot: a write waits for the slot
            // after the previous one's.
            slot = std::max(Clock::now(), node->nextSlot);
            node->nextSlot = slot + kFullSpeedSlot;
        }
    }
    if (!node->spec.fullSpeedPacing) {
        node->deliverOutput(arg->data, static_cast<size_t>(length));
        umockdev_ioctl_client_complete(client, length, 0);
        return TRUE;
    }
    // Paced: the write waits for its slot here, and its frame's replies (due
    // a slot later) are queued by this thread before the write returns. With
    // a timer on another thread, the reply would wait for that thread to be
    // scheduled, which a loaded machine may put off for longer than the
    // host polls (over 100 ms was seen); a real device's reply waits for no
    // process. This blocks umockdev's thread for a slot or two per write.
    std::this_thread::sleep_until(slot);
    {
        std::lock_guard<std::mutex> lock(node->mutex);
        if (!node->present) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
    }
    WriteReplies replies{node.get(), {}};
    {
        GatherReplies gather(replies);
        node->deliverOutput(arg->data, static_cast<size_t>(length));
    }
    // All gathered replies have the same delay: their order is their due order.
    for (auto& [due, report] : replies.due) {
        std::this_thread::sleep_until(due);
        node->deliverInput(std::move(report));
    }
    umockdev_ioctl_client_complete(client, length, 0);
    return TRUE;
}

}  // namespace

UmockdevAttachment::UmockdevAttachment() : bed_(std::make_unique<Testbed>()) {
    // The testbed must exist before the preload is asked about: the answer is
    // cached, and asked too early it is "no".
    bed_->bed = umockdev_testbed_new();
    if (bed_->bed == nullptr) throw std::runtime_error("umockdev: cannot create a testbed");
    if (!umockdev_in_mock_environment())
        throw std::runtime_error(
            "umockdev: this process does not run under umockdev-wrapper "
            "(libumockdev-preload is not loaded); run it through ctest or umockdev-wrapper");
    gchar* root = umockdev_testbed_get_root_dir(bed_->bed);
    bed_->root = root;
    g_free(root);
    scheduler_ = std::make_unique<Scheduler>();
}

UmockdevAttachment::~UmockdevAttachment() {
    std::vector<NodePtr> remaining;
    {
        std::lock_guard<std::mutex> lock(bed_->gate->mutex);
        bed_->gate->closing = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [path, node] : nodes_) remaining.push_back(node);
        nodes_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(bedMutex_);
        for (auto& node : remaining) removeFromTestbed(node);
        // The testbed detaches what is left when it goes.
        for (auto& node : gone_) {
            g_object_unref(node->ioctl);
            node->ioctl = nullptr;
            if (node->probeFd >= 0) ::close(node->probeFd);
            node->probeFd = -1;
        }
        gone_.clear();
    }
    // A device call may be running on umockdev's thread; let it finish
    // before its attachment goes.
    {
        std::unique_lock<std::mutex> lock(bed_->gate->mutex);
        bed_->gate->idle.wait(lock, [&] { return bed_->gate->inFlight == 0; });
    }
    scheduler_.reset();
    bed_.reset();
}

std::string UmockdevAttachment::plug(const InterfaceSpec& spec,
                                     std::shared_ptr<InterfaceHandler> handler) {
    {
        std::lock_guard<std::mutex> lock(bed_->gate->mutex);
        if (bed_->gate->closing) return {};
    }
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    const unsigned index = nextIndex_++;
    auto node = std::make_shared<Node>();
    node->gate = bed_->gate;
    node->spec = spec;
    node->handler = std::move(handler);
    node->descriptor = reportDescriptor(spec.usagePage, spec.usage);
    node->devPath = format("/dev/hidraw%u", index);

    const std::string usb = format("/devices/zorvik-emu/usb1/1-%u", index + 1);
    const std::string intf = usb + format("/1-%u:1.%d", index + 1, spec.interfaceNumber);
    const std::string hidName =
        format("0003:%04X:%04X.%04X", spec.vendorId, spec.productId, index + 1);
    const std::string hid = intf + "/" + hidName;
    const std::string hidraw = hid + format("/hidraw/hidraw%u", index);
    node->sysPaths = {"/sys" + usb, "/sys" + intf, "/sys" + hid, "/sys" + hidraw};

    // Parents first; the node itself only once its handlers are in place.
    std::string parents;
    parents += "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    parents += format("A: idVendor=%04x\nA: idProduct=%04x\nA: bcdDevice=%04x\n", spec.vendorId,
                      spec.productId, spec.releaseNumber);
    // Each plug has a sysfs directory of its own; the port it names (busnum
    // and devpath) is the interface's own, the same for one device in every mode.
    const size_t dash = spec.portPath.find('-');
    const std::string busnum = dash == std::string::npos ? "1" : spec.portPath.substr(0, dash);
    parents += "A: busnum=" + busnum + "\n";
    if (dash != std::string::npos) parents += "A: devpath=" + spec.portPath.substr(dash + 1) + "\n";
    parents += format("A: devnum=%u\nA: manufacturer=Zorvik\nA: serial=\n", index + 2);
    if (!spec.noDescription && !spec.product.empty())
        parents += "A: product=" + oneLine(spec.product) + "\n";
    // What fwupd reads to find the USB device: its uevent's bus and device
    // numbers, and the binary descriptors.
    parents += format("E: BUSNUM=%03lu\nE: DEVNUM=%03u\n", std::stoul(busnum), index + 2);
    parents += "H: descriptors=" + hex(usbDescriptors(spec, node->descriptor.size())) + "\n";
    parents += "\n";
    parents += "P: " + intf + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n";
    parents += format("A: bInterfaceNumber=%02x\nA: bInterfaceClass=03\n\n", spec.interfaceNumber);
    // hidapi skips a hid device without HID_NAME or HID_UNIQ, so both stay,
    // empty if need be.
    parents += "P: " + hid + "\nE: SUBSYSTEM=hid\n";
    parents += format("E: HID_ID=0003:%08X:%08X\n", spec.vendorId, spec.productId);
    parents += "E: HID_NAME=" + (spec.noDescription ? std::string() : oneLine(spec.name)) + "\n";
    parents += "E: HID_UNIQ=\n";
    parents += "E: HID_PHYS=" + format("usb-zorvik-emu/input%d", spec.interfaceNumber) + "\n";
    parents += "H: report_descriptor=" + hex(node->descriptor) + "\n\n";

    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(bed_->bed, parents.c_str(), &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot add device: " + message);
    }

    // The /dev node: a FIFO that holds one byte per readable report, so that
    // poll() sees what read() would give. A refused node points at a sysctl
    // file instead: opening those for writing fails with EACCES even for
    // root, which ignores the mode bits of any ordinary file.
    const std::string devDir = bed_->root + "/dev";
    ::mkdir(devDir.c_str(), 0755);
    const std::string fifo = bed_->root + node->devPath;
    if (spec.permissionDenied) {
        if (::symlink("/proc/sys/kernel/osrelease", fifo.c_str()) != 0)
            throw std::runtime_error("umockdev: cannot create " + fifo);
    } else {
        if (::mkfifo(fifo.c_str(), 0660) != 0)
            throw std::runtime_error("umockdev: cannot create " + fifo);
        node->fifoFd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (node->fifoFd < 0) throw std::runtime_error("umockdev: cannot open " + fifo);
    }
    for (const auto& report : spec.pendingInput) node->deliverInput(report);
    struct stat entry {};
    if (!rawStat(fifo.c_str(), &entry)) throw std::runtime_error("umockdev: cannot stat " + fifo);
    node->entryDevice = entry.st_dev;
    node->entryInode = entry.st_ino;

    // Handlers before the node's add event: a client that opens the node
    // earlier gets umockdev's default handler, where every ioctl fails.
    node->ioctl = umockdev_ioctl_base_new();
    g_signal_connect_data(node->ioctl, "handle-ioctl", G_CALLBACK(onIoctl), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
    g_signal_connect_data(node->ioctl, "handle-read", G_CALLBACK(onRead), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
    g_signal_connect_data(node->ioctl, "handle-write", G_CALLBACK(onWrite), new HandlerData{node},
                          freeHandlerData, GConnectFlags{});
    if (!umockdev_testbed_attach_ioctl(bed_->bed, node->devPath.c_str(), node->ioctl, &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot attach " + node->devPath + ": " + message);
    }
    // umockdev starts to accept on the node's socket later, on its own
    // thread, and only a listener that has started can be detached for good
    // (see releaseGoneNodes); this connection shows when it has.
    node->probeFd = connectTo(bed_->root + "/ioctl" + node->devPath);

    std::string raw = "P: " + hidraw + "\nE: SUBSYSTEM=hidraw\n";
    raw += format("E: DEVNAME=%s\nE: MAJOR=%u\nE: MINOR=%u\n", node->devPath.c_str(), kHidrawMajor,
                  index);
    raw += format("A: dev=%u:%u\n", kHidrawMajor, index);
    raw += "L: device=../../../" + hidName + "\n\n";
    if (!umockdev_testbed_add_from_string(bed_->bed, raw.c_str(), &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev: cannot add node: " + message);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nodes_.emplace(node->devPath, node);
    }
    releaseGoneNodes();
    return node->devPath;
}

void UmockdevAttachment::unplug(const std::string& path) {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return;
        node = it->second;
        nodes_.erase(it);
    }
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    // Before the removal: a node is never released by the call that removes it.
    releaseGoneNodes();
    removeFromTestbed(node);
}

void UmockdevAttachment::removeFromTestbed(const NodePtr& gone) {
    Node& node = *gone;
    std::shared_ptr<InterfaceHandler> handler;
    {
        std::lock_guard<std::mutex> lock(node.mutex);
        node.present = false;
        handler = std::move(node.handler);
        node.ready.clear();
        // Keep the node readable for good: every read now fails with EIO, as
        // on a hidraw node whose device has gone.
        if (node.fifoFd >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(node.fifoFd, &byte, 1);
        }
    }
    // Children first, each while its sysfs directory still exists.
    for (auto it = node.sysPaths.rbegin(); it != node.sysPaths.rend(); ++it)
        umockdev_testbed_uevent(bed_->bed, it->c_str(), "remove");
    // The handler stays attached for now: detaching cancels umockdev's
    // listener, and a connection that it has not fully taken over by then
    // (an open made just before the unplug) is dropped, after which the next
    // read or write on it aborts the process. Attached, it answers the gone
    // node's descriptors with errors; nothing new can open the node, whose
    // /dev entry is removed with the device. A later plug() or unplug()
    // detaches it once umockdev listens there and the host holds no
    // descriptor of the node (releaseGoneNodes).
    for (auto it = node.sysPaths.rbegin(); it != node.sysPaths.rend(); ++it)
        umockdev_testbed_remove_device(bed_->bed, it->c_str());
    // The node's own /dev entry, in case the testbed left it (the refused
    // node's symlink).
    ::unlink((bed_->root + node.devPath).c_str());
    if (node.ioctl) gone_.push_back(gone);
}

void UmockdevAttachment::releaseUnplugged() {
    std::lock_guard<std::mutex> bedLock(bedMutex_);
    releaseGoneNodes();
}

void UmockdevAttachment::releaseGoneNodes() {
    if (gone_.empty()) return;
    // What every descriptor of the process refers to. Opens of a gone node
    // can only have begun before its /dev entry went, in an earlier call of
    // the attachment: by now each has its descriptor, or has failed.
    struct Held {
        int fd;
        dev_t device;
        ino_t inode;
    };
    std::vector<Held> held;
    // Local names of the process's unix sockets: a node's listener and the
    // connections umockdev has accepted on it share the node's socket path.
    std::vector<std::string> socketNames;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;  // cannot tell: they stay attached
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        struct stat target {};
        if (rawStat(link.c_str(), &target)) held.push_back({fd, target.st_dev, target.st_ino});
        sockaddr_un name{};
        socklen_t length = sizeof name;
        if (S_ISSOCK(target.st_mode) &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
            name.sun_family == AF_UNIX && name.sun_path[0] != '\0')
            socketNames.emplace_back(name.sun_path);
    }
    ::closedir(dir);
    for (auto it = gone_.begin(); it != gone_.end();) {
        Node& node = **it;
        // More than the listener itself under the node's socket name: a
        // connection that umockdev has accepted and not finished with.
        const std::string socketPath = bed_->root + "/ioctl" + node.devPath;
        const bool connected = std::count(socketNames.begin(), socketNames.end(), socketPath) > 1;
        // umockdev 0.17 looks up the cancellation of a node's listener only
        // when its accept loop starts on umockdev's thread, and a detach
        // removes it: a node detached before then (that thread busy with a
        // device call) keeps its listener open for good. An accepted
        // connection shows that the loop runs and holds its cancellation.
        if (connected) node.listening = true;
        if (node.listening && node.probeFd >= 0) {
            ::close(node.probeFd);
            node.probeFd = -1;
        }
        // A host descriptor of the node, a connection umockdev has not
        // finished with, or a listener that has not started.
        const bool inUse = !node.listening || connected ||
                           std::any_of(held.begin(), held.end(), [&](const Held& h) {
                               return h.fd != node.fifoFd && h.device == node.entryDevice &&
                                      h.inode == node.entryInode;
                           });
        if (inUse) {
            ++it;
            continue;
        }
        GError* error = nullptr;
        if (!umockdev_testbed_detach_ioctl(bed_->bed, node.devPath.c_str(), &error) && error)
            g_error_free(error);
        g_object_unref(node.ioctl);
        node.ioctl = nullptr;
        {
            std::lock_guard<std::mutex> lock(node.mutex);
            if (node.fifoFd >= 0) ::close(node.fifoFd);
            node.fifoFd = -1;
        }
        it = gone_.erase(it);
    }
}

void UmockdevAttachment::pushInput(const std::string& path, const uint8_t* data, size_t length,
                                   unsigned delayMs) {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return;
        node = it->second;
    }
    std::vector<uint8_t> report(data, data + length);
    // A reply to the paced write being delivered on this thread: the write
    // queues it itself when it is due (see onWrite).
    if (tWriteReplies && tWriteReplies->node == node.get() && delayMs > 0 &&
        std::chrono::milliseconds(delayMs) <= kFullSpeedSlot) {
        tWriteReplies->due.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs),
                                        std::move(report));
        return;
    }
    if (delayMs == 0) {
        node->deliverInput(std::move(report));
        return;
    }
    std::weak_ptr<Node> weak = node;
    scheduler_->post(std::chrono::milliseconds(delayMs),
                     [weak, report = std::move(report)]() mutable {
                         if (auto target = weak.lock()) target->deliverInput(std::move(report));
                     });
}

std::string UmockdevAttachment::rootDir() const {
    return bed_->root;
}

std::string UmockdevAttachment::sysfsPath(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = nodes_.find(path);
    return it == nodes_.end() ? std::string() : it->second->sysPaths.back();
}

size_t UmockdevAttachment::readableReports(const std::string& path) const {
    NodePtr node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) return 0;
        node = it->second;
    }
    std::lock_guard<std::mutex> lock(node->mutex);
    return node->ready.size();
}

bool UmockdevAttachment::isPlugged(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nodes_.count(path) != 0;
}

}  // namespace emu
