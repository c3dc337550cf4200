/*
 * Checks how posts travel from a worker's side to the receiver: in order for each posting thread,
 * refused once the receiver is gone, and one result for each finished update. The tests post
 * through a NotifyWindow taken from a RecordingReceiver, then judge by what it recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/support/worker/recording_receiver.h"
#include "worker/iap_thread.h"
#include "worker/notify.h"

namespace {

TEST(NotifyTest, PostsFromTwoThreadsArriveInPerThreadOrder) {
    RecordingReceiver receiver;
    constexpr int kPerThread = 10000;
    auto poster = [&](uintptr_t threadTag) {
        NotifyWindow window = receiver.window();
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(window.post(WM_UPDATE_PROGRESS, threadTag, i));
    };
    std::thread a(poster, 0), b(poster, 1);
    a.join();
    b.join();

    // Holds the lParam due next from each thread; how the two interleave is left open. The
    // sequence 0/0, 1/0, 0/1 (thread/value) passes, while 0/0, 0/2 stops at its second post,
    // because next[0] is 1 by then.
    std::vector<intptr_t> next(2, 0);
    for (const PostedMessage& m : receiver.messages()) {
        ASSERT_LT(m.wParam, 2u);
        ASSERT_EQ(m.lParam, next[m.wParam]) << "out of order from thread " << m.wParam;
        ++next[m.wParam];
    }
    // The loop can't notice posts missing from the end of a sequence; these totals do.
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
}

TEST(NotifyTest, PostToAGoneTargetIsDropped) {
    NotifyWindow window;
    EXPECT_FALSE(window.post(WM_UPDATE_PROGRESS, 0, 1)) << "a null window drops posts";
    {
        RecordingReceiver receiver;
        window = receiver.window();
        EXPECT_TRUE(window.post(WM_UPDATE_PROGRESS, 0, 1));
        EXPECT_EQ(receiver.count(WM_UPDATE_PROGRESS), 1u);
    }
    // The receiver is gone; the copy of its window must not reach it.
    EXPECT_FALSE(window.post(WM_UPDATE_PROGRESS, 0, 2));
    // A report posted to a gone target is freed by the poster (LeakSanitizer
    // catches it otherwise).
    auto report = std::make_unique<DeviceReport>();
    postDeviceReport(window, std::move(report));
}

TEST(NotifyTest, UpdaterEndPostsExactlyOneResult) {
    RecordingReceiver receiver;
    { UpdaterEnd failed(receiver.window(), Dongle); }
    {
        UpdaterEnd succeeded(receiver.window(), Mouse);
        // The result must be set before the scope closes, since the post is made there; left
        // alone, as above, it reports failure.
        succeeded.result = kUpdateSucceeded;
    }
    auto results = receiver.messages();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].message, WM_UPDATE_RESULT);
    EXPECT_EQ(results[0].wParam, kUpdateFailed);
    EXPECT_EQ(results[0].lParam, Dongle);
    EXPECT_EQ(results[1].wParam, kUpdateSucceeded);
    EXPECT_EQ(results[1].lParam, Mouse);
}

}  // namespace
