/*
 * Hands out malloc'ed blocks rounded up to a size class and keeps returned ones for reuse.
 * blockClasses_ remembers the class of each block made, so giveBack() needs only the address.
 * Blocks go back to the system only in the destructor.
 */
#include "devices/block_pool.h"

#include <cstdlib>

BlockPool& BlockPool::instance() {
    // Initialised once under the runtime's guard; destroyed at exit.
    static BlockPool pool;
    return pool;
}

int BlockPool::classFor(size_t size) {
    // The smallest class that fits wins: 512 gives 0, 513 gives 1 (1024 bytes), 262145 gives -1. A
    // size of 0 is served by class 0.
    for (int k = 0; k < kClassCount; ++k)
        if (size <= classSize(k)) return k;
    return -1;
}

void* BlockPool::take(size_t size) {
    const int k = classFor(size);
    if (k < 0) return nullptr;
    std::lock_guard<std::mutex> poolLock(lock_);
    SizeClass& sizeClass = classes_[k];
    std::lock_guard<std::mutex> classLock(sizeClass.lock);
    void* block = nullptr;
    if (!sizeClass.freeList.empty()) {
        block = sizeClass.freeList.back();
        sizeClass.freeList.pop_back();
    } else {
        block = std::malloc(classSize(k));
        if (!block) return nullptr;
        // Recorded once, when made; the entry stays through later reuse, so blocksMade() does not
        // grow when a free block is taken.
        blockClasses_.emplace(block, k);
    }
    return block;
}

void BlockPool::giveBack(void* block) {
    if (!block) return;
    std::lock_guard<std::mutex> poolLock(lock_);
    auto it = blockClasses_.find(block);
    if (it == blockClasses_.end()) return;
    SizeClass& sizeClass = classes_[it->second];
    std::lock_guard<std::mutex> classLock(sizeClass.lock);
    sizeClass.freeList.push_back(block);
}

size_t BlockPool::blocksMade() {
    std::lock_guard<std::mutex> poolLock(lock_);
    return blockClasses_.size();
}

// The class is used directly as an index, so it must be 0 to 9.
size_t BlockPool::freeBlocks(int sizeClass) {
    std::lock_guard<std::mutex> poolLock(lock_);
    std::lock_guard<std::mutex> classLock(classes_[sizeClass].lock);
    return classes_[sizeClass].freeList.size();
}

BlockPool::~BlockPool() {
    // Only free blocks go: a block still out belongs to a thread that is
    // still using it.
    std::lock_guard<std::mutex> poolLock(lock_);
    for (auto& sizeClass : classes_) {
        std::lock_guard<std::mutex> classLock(sizeClass.lock);
        for (void* block : sizeClass.freeList) std::free(block);
        sizeClass.freeList.clear();
    }
}
