/*
 * Pins down the block pool's contract: size classes, reuse of returned blocks, refusal of
 * oversized requests and foreign pointers, and exclusive ownership under concurrency. The tests go
 * through the one pool behind instance(), so blocks freed by one test can still be there for the
 * next. That is why counts are compared with an earlier reading or a bound, unless the class is
 * used by one test alone.
 */
#include "devices/block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(BlockPoolTest, RequestsAreServedByTheSmallestClassThatFits) {
    struct Case {
        size_t size;
        int sizeClass;
    };
    // The sizes sit on both sides of class limits. They fit classes that double from 512 bytes:
    // 512 << 3 is 4096, so 4097 moves on to class 4, and 512 << 9 is 262144, the last size with a
    // class.
    for (const Case& c : {Case{1, 0}, Case{512, 0}, Case{513, 1}, Case{4096, 3}, Case{4097, 4},
                          Case{262144, 9}, Case{262145, -1}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(BlockPool::classFor(c.size), c.sizeClass);
        if (c.sizeClass >= 0) {
            EXPECT_GE(BlockPool::classSize(c.sizeClass), c.size);
        }
    }
    EXPECT_EQ(BlockPool::instance().take(BlockPool::kLargestBlock + 1), nullptr);
}

TEST(BlockPoolTest, GivenBackBlocksAreReused) {
    BlockPool& pool = BlockPool::instance();
    const int k = BlockPool::classFor(2048);
    void* first = pool.take(2048);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xA5, BlockPool::classSize(k));  // the whole class size is usable
    // Read after the first take, so it doesn't matter whether that take made a block or found one.
    const size_t made = pool.blocksMade();
    pool.giveBack(first);
    // The exact count needs this size class to be unused by the other tests of the process.
    EXPECT_EQ(pool.freeBlocks(k), 1u);
    void* second = pool.take(1500);  // same class
    EXPECT_EQ(second, first);
    EXPECT_EQ(pool.blocksMade(), made);
    EXPECT_EQ(pool.freeBlocks(k), 0u);
    pool.giveBack(second);
}

TEST(BlockPoolTest, ForeignPointersAreNotTakenIn) {
    BlockPool& pool = BlockPool::instance();
    const int k = BlockPool::classFor(4096);
    const size_t freeBefore = pool.freeBlocks(k);
    // As large as a real block of the class, so only where the memory came from tells it apart.
    char own[4096];
    pool.giveBack(own);
    pool.giveBack(nullptr);
    EXPECT_EQ(pool.freeBlocks(k), freeBefore);
}

TEST(BlockPoolTest, ScopedBlockGoesBack) {
    const int k = BlockPool::classFor(4096);
    {
        PooledBlock block(4096);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.size(), 4096u);
        std::memset(block.data(), 0, block.size());
    }
    EXPECT_GE(BlockPool::instance().freeBlocks(k), 1u);
    PooledBlock tooBig(BlockPool::kLargestBlock + 1);
    EXPECT_FALSE(tooBig);
    EXPECT_EQ(tooBig.size(), 0u);
}

// Both workers' watchers use the one pool at once: no block is handed to two
// holders, and the pool only grows to the number held at one time.
TEST(BlockPoolTest, ConcurrentHoldersNeverShareABlock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &clashes] {
            for (int i = 0; i < kRounds; ++i) {
                PooledBlock block(4096);
                if (!block) {
                    ++clashes;
                    continue;
                }
                // Each thread writes its own number and probes eight bytes, 512 apart. A second
                // holder of the same block would show up as another thread's number.
                std::memset(block.data(), t, 4096);
                for (int j = 0; j < 4096; j += 512)
                    if (block.data()[j] != static_cast<char>(t)) ++clashes;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(BlockPool::instance().freeBlocks(BlockPool::classFor(4096)),
              static_cast<size_t>(kThreads + 1));
}

}  // namespace
