/*
 * Checks who owns a Runnable and when it ends: a started one is destroyed by the thread that ran
 * it, even when its Thread object is gone earlier, while an unstarted one stays with its creator.
 * The last test runs two tickers side by side and checks that they share a single raise of the
 * timer precision. Results are kept in objects outside the runnables, because a started runnable
 * may be gone by the time the test looks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/support/worker/wait_bounded.h"
#include "worker/thread.h"

namespace {

struct Observed {
    std::atomic<int> runs{0};
    std::atomic<int> destructions{0};
    // Starts true and is only ever cleared, so it proves something only together with a
    // destruction count of 1.
    std::atomic<bool> destroyedOnRunThread{true};
};

class QuickRunnable : public Runnable {
public:
    explicit QuickRunnable(Observed& seen) : seen_(seen) {}
    ~QuickRunnable() override {
        // Until run() has stored its id, runThread_ equals no running thread's id, so destruction
        // without a run clears the flag too.
        if (std::this_thread::get_id() != runThread_) seen_.destroyedOnRunThread = false;
        seen_.destructions.fetch_add(1);
    }
    void run() override {
        runThread_ = std::this_thread::get_id();
        seen_.runs.fetch_add(1);
    }

private:
    Observed& seen_;
    std::thread::id runThread_;
};

TEST(ThreadTest, RunnableThatReturnsAtOnceIsDestroyedOnceByItsOwnThread) {
    // Many rounds, so that some threads finish before start() has returned.
    for (int round = 0; round < 200; ++round) {
        Observed seen;
        {
            Thread thread(new QuickRunnable(seen));
            ASSERT_TRUE(thread.start());
            ASSERT_TRUE(waitBounded(thread));
        }
        EXPECT_EQ(seen.runs.load(), 1);
        // Read without polling: the runnable must already be destroyed once the wait has succeeded
        // and the Thread object is gone.
        ASSERT_EQ(seen.destructions.load(), 1) << "round " << round;
        EXPECT_TRUE(seen.destroyedOnRunThread.load());
    }
}

TEST(ThreadTest, DestroyingAThreadObjectLeavesTheRunnableRunning) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    struct Blocking : Runnable {
        std::shared_future<void> gate;
        std::atomic<bool>* finished;
        void run() override {
            gate.wait();
            finished->store(true);
        }
    };
    auto* job = new Blocking();
    job->gate = released;
    job->finished = &finished;
    {
        Thread thread(job);
        ASSERT_TRUE(thread.start());
    }  // destroyed while run() blocks: must neither stop nor wait for it
    // Holds whatever the scheduling, since run() can't pass the gate before set_value().
    EXPECT_FALSE(finished.load());
    release.set_value();
    // No Thread object is left to wait on, so the flag is polled, up to 5000 times with a 1 ms
    // sleep, at least 5 s in all.
    for (int i = 0; i < 5000 && !finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(finished.load());
}

TEST(ThreadTest, WaitOnUnstartedThreadReturnsAtOnce) {
    Observed seen;
    auto* job = new QuickRunnable(seen);
    Thread thread(job);
    EXPECT_FALSE(thread.hasHandle());
    EXPECT_FALSE(thread.wait());
    delete job;  // never started, so still ours
}

TEST(DelayRunThreadTest, StopsOnRequestAndRaisesPrecisionOnceForAllTickers) {
    auto* first = new DelayRunThread();
    Thread firstThread(first);
    ASSERT_TRUE(firstThread.start());
    // Let the first ticker tick at least once. It clears the pending flag
    // before it counts its raise, so wait for the count too.
    for (int i = 0;
         i < 5000 && (timerResolutionPending.load() || timerResolutionRaises.load() == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(timerResolutionPending.load(), 0);
    const int raisesAfterFirst = timerResolutionRaises.load();
    EXPECT_EQ(raisesAfterFirst, 1);

    auto* second = new DelayRunThread();
    Thread secondThread(second);
    ASSERT_TRUE(secondThread.start());
    // Gives the second ticker time to tick while the first still runs; an extra raise would show
    // in the final comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    second->stopRequested.store(1);
    EXPECT_TRUE(waitBounded(secondThread));
    first->stopRequested.store(1);
    EXPECT_TRUE(waitBounded(firstThread));
    // Compared only after both waits, so that a raise made late in either ticker is counted as
    // well.
    EXPECT_EQ(timerResolutionRaises.load(), raisesAfterFirst);
}

}  // namespace
