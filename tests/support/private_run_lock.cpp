// Linked into every test binary: the process (and what it starts) gets a
// /run/lock of its own before main, so a test may plant files where updaters
// of old kept their lock files without touching the machine's. The device
// locks themselves are on device nodes, which each umockdev testbed has of
// its own.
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

bool enterPrivateRunLock() {
    if (::unshare(CLONE_NEWNS) == 0) {
        privateRunLock();
        return true;
    }
    // Without privilege: a user namespace of our own first, in which we are
    // who we were.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
    writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
    privateRunLock();
    return true;
}

[[maybe_unused]] const bool ownRunLock = [] {
    if (enterPrivateRunLock()) return true;
    std::fprintf(stderr,
                 "warning: no mount namespace of its own (%s): /run/lock is the "
                 "machine's\n",
                 std::strerror(errno));
    return false;
}();

}  // namespace
