// What the process holds now: open descriptors, threads and resident memory,
// for tests that must leave them as they found them.
#pragma once

#include <dirent.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The ASan runtime's (g++ ships no header for it): drains the quarantine and
// gives free memory back to the system.
extern "C" void __sanitizer_purge_allocator();
#endif

struct ProcessFigures {
    int descriptors = 0;
    int threads = 0;
    long residentKiB = 0;
};

inline int entriesIn(const char* directory) {
    DIR* dir = opendir(directory);
    if (!dir) return -1;
    int n = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

inline int openDescriptors() {
    return entriesIn("/proc/self/fd") - 1;  // less the one reading it
}

// Freed memory is given back first, so that what stays resident is what is
// still in use: ASan's quarantine would otherwise grow with every free.
inline ProcessFigures measureProcess() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    malloc_trim(0);
    ProcessFigures f;
    f.descriptors = openDescriptors();
    f.threads = entriesIn("/proc/self/task");
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
        std::fclose(statm);
    }
    f.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return f;
}

// What each open descriptor refers to, one "fd -> target" per line: the
// message of a failed descriptor check.
inline std::string describeDescriptors() {
    std::string lines;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return lines;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[512];
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        lines += std::string(entry->d_name) + " -> " +
                 (n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?"));
        // A unix socket says little by its inode; its name and its peer's say
        // whose it is.
        sockaddr_un name{};
        socklen_t length = sizeof name;
        const int fd = std::atoi(entry->d_name);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
            name.sun_family == AF_UNIX && name.sun_path[0] != '\0')
            lines += std::string(" name ") + name.sun_path;
        name = {};
        length = sizeof name;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
            name.sun_family == AF_UNIX && name.sun_path[0] != '\0')
            lines += std::string(" peer ") + name.sun_path;
        lines += "\n";
    }
    closedir(dir);
    return lines;
}
