// Ctrl-C for the command line. While an InterruptWatch exists, SIGINT (and
// SIGTERM and SIGHUP, which a script's timeout or a closed terminal send) do
// not end the process: the handler only writes a byte to a pipe, which the
// thread's Qt event loop watches and turns into a call of onInterrupt.
#pragma once

#include <signal.h>

#include <array>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace cli {

class InterruptWatch {
public:
    // One watch at a time per process.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();  // restores the previous actions
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    void drain();

    std::function<void()> onInterrupt_;
    int readFd_ = -1;
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace cli
