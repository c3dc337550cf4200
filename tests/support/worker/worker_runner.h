// Runs a worker on its own Thread as the dialog does, for tests. stop() joins
// it with a bound, so a hung worker fails the test instead of the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>

#include "tests/support/worker/recording_receiver.h"
#include "worker/iap_thread.h"

class WorkerRunner {
public:
    ~WorkerRunner() { stop(); }

    // Starts `started` (destroyed later by its own thread) and waits for its
    // start-up report: the receiver's count of WM_THREAD_COMM reaches one.
    template <typename Receiver = RecordingReceiver>
    IAPThread& start(IAPThread* started, Receiver& receiver,
                     std::chrono::milliseconds firstReportLimit) {
        worker = started;
        thread_ = std::make_unique<Thread>(worker);
        EXPECT_TRUE(thread_->start());
        EXPECT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1, firstReportLimit));
        return *worker;
    }

    // Stops the worker and joins its thread; the worker is gone afterwards,
    // so every post it made has reached the receiver.
    void stop() {
        if (!thread_) return;
        worker->stopRequested.store(1);
        auto joined = std::async(std::launch::async, [this] { return thread_->wait(); });
        if (joined.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "worker did not stop";
            std::abort();  // its thread still uses the test's objects
        }
        thread_.reset();
        worker = nullptr;
    }

    IAPThread* worker = nullptr;

private:
    std::unique_ptr<Thread> thread_;
};
