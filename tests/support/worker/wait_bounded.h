// Waits on a Thread from a helper, so that a hang fails the test instead of
// stalling the suite.
#pragma once

#include <chrono>
#include <future>

#include "worker/thread.h"

inline bool waitBounded(Thread& thread, std::chrono::seconds limit = std::chrono::seconds(5)) {
    auto done = std::async(std::launch::async, [&] { return thread.wait(); });
    return done.wait_for(limit) == std::future_status::ready && done.get();
}
