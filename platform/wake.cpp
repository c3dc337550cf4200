/*
 * Wakes idle threads through an eventfd counter: signal() adds to it, waitReadable() polls it
 * beside other descriptors, and clear() reads it back to zero. Waiting does not use up a signal,
 * so until clear() runs the next wait ends at once.
 */
#include "platform/wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeEvent::signal() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // EAGAIN means the counter is full, which still reads as signalled.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeEvent::clear() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    // The descriptor is non-blocking: with no signal pending, read fails with EAGAIN and the loop
    // ends.
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

int waitReadable(std::initializer_list<int> fds) {
    pollfd polled[4];
    nfds_t count = 0;
    int timeoutMs = -1;
    for (int fd : fds) {
        if (fd < 0) {
            timeoutMs = 1;
            continue;
        }
        if (count == sizeof polled / sizeof polled[0]) break;
        polled[count++] = pollfd{fd, POLLIN, 0};
    }
    while (::poll(polled, count, timeoutMs) < 0 && errno == EINTR) {
    }
    for (nfds_t i = 0; i < count; ++i)
        if (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL)) return polled[i].fd;
    return -1;
}

}  // namespace platform
