/*
 * Runs delayed callbacks one at a time on a worker thread. Posting adds an entry to a map sorted
 * by due time and wakes the worker, which removes the first entry once it is due and runs it
 * unlocked. Dropping swaps the whole map out under the mutex, so an entry is either run or
 * cancelled, not both.
 */
#include "emulator/emu_scheduler.h"

#include "platform/timing.h"

namespace emu {

// The new thread uses the mutex and flags at once, so thread_ must stay the last member declared.
Scheduler::Scheduler() : thread_([this] { loop(); }) {}

Scheduler::~Scheduler() {
    stop();
}

void Scheduler::post(std::chrono::milliseconds delay, std::function<void()> action,
                     std::function<void()> cancel) {
    postAt(Clock::now() + delay, std::move(action), std::move(cancel));
}

void Scheduler::postAt(Clock::time_point due, std::function<void()> action,
                       std::function<void()> cancel) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            pending_.emplace(std::make_pair(due, posted_++),
                             Entry{std::move(action), std::move(cancel)});
            wake_.notify_all();
            return;
        }
    }
    if (cancel) cancel();
}

void Scheduler::cancelAll() {
    Pending dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(pending_);
        wake_.notify_all();
    }
    cancel(dropped);
}

void Scheduler::stop() {
    Pending dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped.swap(pending_);
        wake_.notify_all();
    }
    // On a second call, such as the destructor's after an explicit stop(), the thread is already
    // joined.
    if (thread_.joinable()) thread_.join();
    cancel(dropped);
}

bool Scheduler::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty() && !running_;
}

// Outside the lock: a cancel may post again.
void Scheduler::cancel(Pending& dropped) {
    for (auto& [key, entry] : dropped)
        if (entry.cancel) entry.cancel();
}

void Scheduler::loop() {
    platform::setPreciseTimerSlack();
    platform::nameCurrentThread("emu-scheduler");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = pending_.begin();
        const Clock::time_point due = first->first.first;  // a copy: the entry may go meanwhile
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;  // re-check: an earlier action may have been posted
        }
        std::function<void()> action = std::move(first->second.run);
        // Erasing and setting running_ under one hold of the lock keeps idle() from returning true
        // between them.
        pending_.erase(first);
        running_ = true;
        lock.unlock();
        action();  // without the lock: actions may post further actions
        lock.lock();
        running_ = false;
    }
}

}  // namespace emu
