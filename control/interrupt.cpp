/*
 * Carries a signal out of its handler into the event loop through a non-blocking pipe, whose write
 * end is a process-wide atomic because a handler gets no object pointer.
 */
#include "control/interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace control {

namespace {

// The write end, for the handler; -1 while no watch exists.
std::atomic<int> interruptWriteFd{-1};

void onInterruptSignal(int) {
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const int fd = interruptWriteFd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds an unread interrupt.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their defaults
    readFd_ = fds[0];
    // Published before the handlers are installed, so the first signal already finds the pipe.
    interruptWriteFd.store(fds[1]);
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptWatch::~InterruptWatch() {
    // Still -1 when pipe2 failed: no handler was installed, so there is none to restore.
    if (readFd_ < 0) return;
    // Handlers go first, so signals arriving later no longer reach the pipe closed below.
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    notifier_.reset();
    const int writeFd = interruptWriteFd.exchange(-1);
    ::close(writeFd);
    ::close(readFd_);
}

void InterruptWatch::drain() {
    char bytes[16];
    // Three signals waiting in the pipe give one callback, not three.
    bool interrupted = false;
    while (::read(readFd_, bytes, sizeof bytes) > 0) interrupted = true;
    if (interrupted && onInterrupt_) onInterrupt_();
}

}  // namespace control
