// Ctrl-C for the command line. While an InterruptWatch exists, SIGINT does not
// end the process: its handler only writes a byte to a pipe, which the
// thread's Qt event loop watches and turns into a call of onInterrupt.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace cli {

class InterruptWatch {
public:
    // One watch at a time per process.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();  // restores the previous SIGINT action
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    void drain();

    std::function<void()> onInterrupt_;
    int readFd_ = -1;
    struct sigaction previous_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace cli
