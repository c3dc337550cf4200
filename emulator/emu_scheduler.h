// A small timer thread for the emulator's delayed actions (a device leaving
// the bus and coming back, delayed input reports, paced writes). One per
// emulated device or attachment, so that destroying the owner can stop exactly
// its own actions.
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
    using Clock = std::chrono::steady_clock;

    Scheduler();
    ~Scheduler();  // stop()
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs action on the scheduler's thread once delay has passed, or at due.
    // Actions due at the same time run in posting order. An action that will
    // not run (dropped by cancelAll() or stop(), or posted after stop()) runs
    // its cancel instead, when it has one: on the calling thread, without the
    // scheduler's lock, and after stop() only once the thread has ended.
    void post(std::chrono::milliseconds delay, std::function<void()> action,
              std::function<void()> cancel = nullptr);
    void postAt(Clock::time_point due, std::function<void()> action,
                std::function<void()> cancel = nullptr);
    // Drops every action that has not started yet.
    void cancelAll();
    // Drops the pending actions, waits for a running one and joins the thread.
    // Must not be called from an action.
    void stop();
    // True when nothing is pending or running.
    bool idle() const;

private:
    struct Entry {
        std::function<void()> run;
        std::function<void()> cancel;
    };
    // Keyed by (due time, posting number): the map's order is the run order.
    using Pending = std::map<std::pair<Clock::time_point, uint64_t>, Entry>;

    void loop();
    static void cancel(Pending& dropped);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Pending pending_;
    uint64_t posted_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace emu
