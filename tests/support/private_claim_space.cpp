// Linked into every test binary: each test process gets claims of its own, so
// tests that run side by side never refuse each other's updates, and never
// meet an updater of the machine's. A claim is an abstract socket, and those
// are per network namespace: the process moves into a new one before main.
// Processes a test starts inherit it, which is how two updaters of one test
// meet. It gets a /run/lock of its own too, so a test may plant files where
// updaters of old kept their lock files without touching the machine's.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Mounts made here stay here, and /run/lock is an empty folder of ours.
void privateRunLock() {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) return;
    ::mount("tmpfs", "/run/lock", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777,size=1m");
}

bool enterPrivateSpace() {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) == 0) {
        privateRunLock();
        return true;
    }
    // Without privilege: a user namespace of our own first, in which we are
    // who we were.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) return false;
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
    writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
    privateRunLock();
    return true;
}

[[maybe_unused]] const bool privateSpace = [] {
    if (enterPrivateSpace()) return true;
    std::fprintf(stderr, "warning: no network namespace of its own (%s): this test's claims "
                         "are the machine's\n", std::strerror(errno));
    return false;
}();

}  // namespace
