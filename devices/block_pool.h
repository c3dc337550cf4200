// A process-wide pool of scratch buffers in ten size classes (512 << k bytes,
// k = 0..9). The watchers of both workers take their path buffers from it, so
// it is safe on any thread. Lock order: the pool's lock, then one class lock.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

class BlockPool {
public:
    static constexpr int kClassCount = 10;
    static constexpr size_t kSmallestBlock = 512;
    static constexpr size_t kLargestBlock = kSmallestBlock << (kClassCount - 1);

    // The one pool, created on first use and destroyed at process exit.
    static BlockPool& instance();

    // A block of at least `size` bytes, or null when no class is that large.
    void* take(size_t size);
    // Puts a block from take() on its class's free list for reuse. Blocks
    // the pool did not hand out are ignored.
    void giveBack(void* block);

    // Class serving a request of `size` bytes, or -1 when none does.
    static int classFor(size_t size);
    static size_t classSize(int sizeClass) { return kSmallestBlock << sizeClass; }

    // Counts for tests and diagnostics.
    size_t blocksMade();
    size_t freeBlocks(int sizeClass);

    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

private:
    BlockPool() = default;

    struct SizeClass {
        std::mutex lock;
        std::vector<void*> freeList;
    };

    std::mutex lock_;
    // Every block ever handed out, with its class.
    std::map<void*, int> blockClasses_;
    SizeClass classes_[kClassCount];
};

// One block held for a scope and given back when the scope ends.
class PooledBlock {
public:
    explicit PooledBlock(size_t size)
        : data_(static_cast<char*>(BlockPool::instance().take(size))), size_(data_ ? size : 0) {}
    ~PooledBlock() {
        if (data_) BlockPool::instance().giveBack(data_);
    }
    PooledBlock(const PooledBlock&) = delete;
    PooledBlock& operator=(const PooledBlock&) = delete;

    char* data() const { return data_; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    char* data_;
    size_t size_;
};
