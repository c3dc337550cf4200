// What the process holds now: open descriptors, threads and resident memory,
// for tests that must leave them as they found them.
#pragma once

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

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
