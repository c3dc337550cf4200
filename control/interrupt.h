// The signals that ask a process to end: SIGINT (Ctrl-C), SIGQUIT (Ctrl-\),
// SIGTERM (a logout, a script's timeout) and SIGHUP (a closed terminal).
// While an InterruptWatch exists they do not end the process: the handler
// only writes a byte to a pipe, which the thread's Qt event loop watches and
// turns into a call of onInterrupt, so an update can run to its result.
#pragma once

#include <signal.h>

#include <array>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace control {

class InterruptWatch {
public:
    static constexpr std::array<int, 4> kSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

    // One watch at a time per process.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();  // restores the previous actions
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    void drain();

    std::function<void()> onInterrupt_;
    int readFd_ = -1;
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace control
