// Time spent on a bounded task, counted step by step (one wait, one attempt).
#pragma once

#include <algorithm>
#include <chrono>

namespace platform {

// Each step counts what it lasted, but at most `ceiling`. The process may be
// stopped mid-step (Ctrl-Z, SIGSTOP from a shell or a debugger), and the
// steady clock goes on meanwhile: counted this way, a stop costs a bound at
// most one ceiling instead of its whole length. Steps are short beside their
// ceiling, so otherwise the count follows the clock.
class CountedTime {
public:
    using Clock = std::chrono::steady_clock;

    explicit CountedTime(Clock::duration ceiling) : ceiling_(ceiling), last_(Clock::now()) {}

    // Ends the step begun at construction or at the previous call, and
    // returns the total so far.
    Clock::duration step() {
        const Clock::time_point now = Clock::now();
        counted_ += std::min(now - last_, ceiling_);
        last_ = now;
        return counted_;
    }

    Clock::duration counted() const { return counted_; }

private:
    Clock::duration ceiling_;
    Clock::time_point last_;
    Clock::duration counted_{};
};

}  // namespace platform
