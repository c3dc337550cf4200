// Reference-counted jobs and the threads that run them.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/wake.h"

// A job whose run() is the body of one thread. A started runnable is destroyed
// by its own thread, through the virtual destructor, once run() has returned
// and the thread has dropped its reference.
class Runnable {
public:
    Runnable() = default;
    virtual ~Runnable() = default;
    Runnable(const Runnable&) = delete;
    Runnable& operator=(const Runnable&) = delete;

    virtual void run() = 0;

    std::atomic<int32_t> refCount{0};
};

// Starts one OS thread for one Runnable. Destroying a Thread neither stops nor
// waits for its thread and does not touch the runnable (an unjoined thread is
// detached).
class Thread {
public:
    explicit Thread(Runnable* runnable);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start();
    // Waits without a time limit for the thread to end. False when the thread
    // was never started or was already waited for.
    bool wait();
    bool hasHandle() const { return handle_valid; }

    Runnable* runnable;
    uint32_t threadId = 0;  // 0 before the start
    pthread_t handle{};
    bool handle_valid = false;

private:
    static void* threadEntry(void* arg);
};

// A thread's stop flag: an 8-bit flag read without a lock, whose setting
// also wakes the thread if it is waiting for work. The wake-up must be
// declared before the flag, so that it outlives the flag's destructor.
class StopFlag {
public:
    explicit StopFlag(platform::WakeEvent& wake) : wake_(wake) {}
    // Waits for a store in progress: the stopped thread may see the flag and
    // destroy its owner before the setter has signalled.
    ~StopFlag() { std::lock_guard<std::mutex> lock(storing_); }
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    uint8_t load() const { return value_.load(); }
    // The flag is set before the wake-up, so a woken thread sees it.
    void store(uint8_t value) {
        std::lock_guard<std::mutex> lock(storing_);
        value_.store(value);
        wake_.signal();
    }
    StopFlag& operator=(uint8_t value) {
        store(value);
        return *this;
    }

private:
    std::atomic<uint8_t> value_{0};
    platform::WakeEvent& wake_;
    std::mutex storing_;
};

// The ticker that each worker runs beside itself. Its first tick takes the
// process's one timer step (once, shared by all tickers), which on Linux only
// reads the clock's resolution: Linux keeps no process-wide timer resolution
// to raise or hold, so after that tick the ticker only waits for its stop.
class DelayRunThread : public Runnable {
public:
    DelayRunThread() = default;
    void run() override;

    platform::WakeEvent wakeup;  // signalled by stopRequested
    StopFlag stopRequested{wakeup};
};

// Set at program start, cleared by the first tick, which takes the process's
// one timer step (DelayRunThread::run).
extern std::atomic<uint8_t> timerResolutionPending;
// How many times that step was taken, for diagnostics.
extern std::atomic<int> timerResolutionRaises;
