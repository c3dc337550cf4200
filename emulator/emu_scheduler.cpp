#include "emulator/emu_scheduler.h"

#include "platform/timing.h"

namespace emu {

Scheduler::Scheduler() : thread_([this] { loop(); }) {}

Scheduler::~Scheduler() {
    stop();
}

void Scheduler::post(std::chrono::milliseconds delay, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    pending_.emplace(std::make_pair(Clock::now() + delay, posted_++), std::move(action));
    wake_.notify_all();
}

void Scheduler::cancelAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    wake_.notify_all();
}

void Scheduler::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.clear();
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

bool Scheduler::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty() && !running_;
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
        std::function<void()> action = std::move(first->second);
        pending_.erase(first);
        running_ = true;
        lock.unlock();
        action();  // without the lock: actions may post further actions
        lock.lock();
        running_ = false;
    }
}

}  // namespace emu
