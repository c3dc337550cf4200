// A device's backend writes on a thread of their own, so that hid_write can
// give up after its bound: a write stuck in the kernel cannot be abandoned by
// its caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_backend.h"

namespace hidlayer {

// Started on a device's first write; shared with its thread so that a write
// still stuck at close can finish (and close the device) on its own.
class BoundedWriter {
public:
    // Throws when the thread cannot be started.
    static std::shared_ptr<BoundedWriter> start(hidbackend::Device* device);

    // The backend's result, or -1 when the bound ran out first. On a failure
    // `error` gets its text: "Write timed out", the backend's own, or empty
    // when the backend gave none.
    int write(const unsigned char* data, size_t length, std::wstring& error);

    // A write that timed out is still running in the backend: nothing else
    // may enter the backend for the device until it ends. Read without the
    // lock before touching the backend.
    bool busy() const { return busy_.load(std::memory_order_acquire); }

    // Ends the thread. False when a write is stuck in the backend: the thread
    // then keeps the device and closes it when the write returns.
    bool stop();

private:
    explicit BoundedWriter(hidbackend::Device* device) : device_(device) {}
    static void run(std::shared_ptr<BoundedWriter> self);

    hidbackend::Device* const device_;
    std::mutex lock_;
    std::condition_variable wake_;  // to the writer thread
    std::condition_variable done_;  // to the caller
    std::vector<unsigned char> buffer_;
    bool pending_ = false;   // submitted, not yet taken
    bool inFlight_ = false;  // inside hidbackend::write
    bool stop_ = false;
    bool closeOnExit_ = false;  // the device was closed during a stuck write
    unsigned long long submitted_ = 0;
    unsigned long long completed_ = 0;
    int result_ = -1;
    std::wstring error_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
};

}  // namespace hidlayer
