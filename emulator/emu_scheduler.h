// A small timer thread for the emulator's delayed actions (a device leaving
// the bus and coming back). One per emulated device, so that destroying the
// device can stop exactly its own actions.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace emu {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();  // stop()
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs action on the scheduler's thread once delay has passed. Actions due
    // at the same time run in posting order. Ignored after stop().
    void post(std::chrono::milliseconds delay, std::function<void()> action);
    // Drops every action that has not started yet.
    void cancelAll();
    // Drops the pending actions, waits for a running one and joins the thread.
    // Must not be called from an action.
    void stop();
    // True when nothing is pending or running.
    bool idle() const;

private:
    void loop();

    using Clock = std::chrono::steady_clock;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Keyed by (due time, posting number): the map's order is the run order.
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> pending_;
    uint64_t posted_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace emu
