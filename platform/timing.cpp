/*
 * Thread-level timing helpers over Linux and POSIX calls: both sleeps go through sleepMs, while
 * the slack and name settings touch just the calling thread.
 */
#include "platform/timing.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstring>

namespace platform {

void setPreciseTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

void sleepMs(unsigned milliseconds) {
    timespec rest{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // On EINTR the kernel writes the time still left into rest, so a signal does not lengthen the
    // total wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR) {
    }
}

void sleepOneMs() { sleepMs(1); }

bool clockResolvesOneMs() {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
    return res.tv_sec == 0 && res.tv_nsec <= 1000000L;
}

void nameCurrentThread(const char* name) {
    char shortName[16];
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

}  // namespace platform
