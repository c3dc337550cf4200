#include "platform/node_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {

namespace {

std::string programOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The real uid from /proc/<pid>/status; nullopt when the process is gone.
std::optional<uid_t> uidOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long uid = 0;
        if (fields >> uid) return static_cast<uid_t>(uid);
        return std::nullopt;
    }
    return std::nullopt;
}

std::string userOf(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

// The descriptor through which the process holds its flock on the file:
// the one of the file whose /proc/<pid>/fdinfo lists a lock (that list shows
// only the locks of its own open file description).
enum class Holding { Writable, ReadOnly, Unreadable, NotFound };

Holding holdingOf(pid_t pid, const struct stat& file) {
    const std::string base = "/proc/" + std::to_string(pid);
    DIR* dir = ::opendir((base + "/fd").c_str());
    // Another user's process while we are not privileged: the kernel's
    // record is taken as it is.
    if (!dir) return errno == EACCES || errno == EPERM ? Holding::Unreadable : Holding::NotFound;
    Holding found = Holding::NotFound;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || st.st_dev != file.st_dev ||
            st.st_ino != file.st_ino)
            continue;
        std::ifstream info(base + "/fdinfo/" + entry->d_name);
        std::string line;
        unsigned long flags = 0;
        bool locks = false;
        while (std::getline(info, line)) {
            if (line.rfind("flags:", 0) == 0) flags = std::stoul(line.substr(6), nullptr, 8);
            if (line.rfind("lock:", 0) == 0) locks = true;
        }
        if (!locks) {
            // Open, but its lock is on another description (or unreadable).
            if (found == Holding::NotFound) found = Holding::Unreadable;
            continue;
        }
        found = (flags & O_ACCMODE) == O_RDONLY ? Holding::ReadOnly : Holding::Writable;
        break;
    }
    ::closedir(dir);
    return found;
}

// The pid of the FLOCK line for the device and inode (a waiter's line, "->",
// does not hold); 0 when there is none.
pid_t pidInLocks(const struct stat& file) {
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return 0;
    char line[256];
    pid_t pid = 0;
    while (pid == 0 && std::fgets(line, sizeof line, locks)) {
        char kind[16] = {};
        long taker = 0;
        unsigned maj = 0;
        unsigned min = 0;
        unsigned long long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 00:05:567 0 EOF"
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &taker, &maj, &min,
                        &inode) != 5)
            continue;
        if (std::string(kind) != "FLOCK") continue;
        if (maj != major(file.st_dev) || min != minor(file.st_dev) || inode != file.st_ino)
            continue;
        pid = taker > 0 ? static_cast<pid_t>(taker) : -1;
    }
    std::fclose(locks);
    return pid;
}

}  // namespace

std::optional<ClaimHolder> flockHolder(int fd, bool* canWrite) {
    *canWrite = true;
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    const pid_t pid = pidInLocks(file);
    // 0 or -1: not visible in our pid namespace (or the line went meanwhile).
    if (pid <= 0) return std::nullopt;
    const std::optional<uid_t> uid = uidOf(pid);
    if (!uid) return std::nullopt;
    const Holding holding = holdingOf(pid, file);
    if (holding == Holding::NotFound) return std::nullopt;
    *canWrite = holding != Holding::ReadOnly;
    ClaimHolder holder;
    holder.pid = pid;
    holder.uid = *uid;
    holder.program = programOf(pid);
    holder.user = userOf(*uid);
    return holder;
}

int lockNodeFile(const char* path, int* error, std::optional<ClaimHolder>* holder) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        *error = 0;
        return fd;
    }
    *error = errno == EAGAIN ? EWOULDBLOCK : errno;
    if (*error == EWOULDBLOCK && holder) {
        bool canWrite = true;
        *holder = flockHolder(fd, &canWrite);
        if (!canWrite) {
            // Whoever took it could not write the device: it shuts nobody
            // out. The device is ours to talk to, without the kernel's lock.
            *error = 0;
            holder->reset();
            return fd;
        }
    }
    ::close(fd);
    return -1;
}

}  // namespace platform
