// Blocking waits for idle threads: a wake-up that other threads signal, and a
// wait for the first of several descriptors to become readable.
#pragma once

#include <initializer_list>

namespace platform {

// An eventfd that any thread may signal and its owner waits on. Signals do
// not queue up: one clear() takes all that came before it.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void signal();
    // Takes the pending signals, if any; never blocks.
    void clear();
    // -1 when no eventfd could be had; waits then fall back to 1 ms polls.
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until one of the descriptors is readable (negative ones are ignored),
// without a time limit. When one of them is negative, the wait also ends
// after 1 ms, so a thread that lost its wake-up still comes round.
// Returns the first descriptor that polled an error, a hang-up or as invalid
// (it would end every later wait at once, too), else -1.
int waitReadable(std::initializer_list<int> fds);

}  // namespace platform
