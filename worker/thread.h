// Reference-counted jobs and the threads that run them.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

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

// The 1 ms ticker that each worker runs beside itself. Its first tick raises
// the timer precision for the process (once, shared by all tickers).
class DelayRunThread : public Runnable {
public:
    DelayRunThread() = default;
    void run() override;

    std::atomic<uint8_t> stopRequested{0};
};

// Set at program start, cleared by the first tick that raised the precision.
extern std::atomic<uint8_t> timerResolutionPending;
// How many times the precision was raised; for tests and diagnostics.
extern std::atomic<int> timerResolutionRaises;
