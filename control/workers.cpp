/*
 * Keeps a raw worker pointer and its thread object in step: startWorker() fills both or neither,
 * stopWorker() clears both.
 */
#include "control/workers.h"

namespace control {

bool startWorker(const WorkerFactory& factory, NotifyWindow window, UpdateTarget target,
                 IAPThread*& worker, std::unique_ptr<Thread>& thread) {
    worker =
        factory ? factory(std::move(window), target) : new IAPThread(std::move(window), target);
    thread = std::make_unique<Thread>(worker);
    if (thread->start()) return true;
    thread.reset();
    delete worker;
    worker = nullptr;
    return false;
}

void stopWorker(IAPThread*& worker, std::unique_ptr<Thread>& thread) {
    if (thread) {
        // Set before the wait, which would otherwise last until the worker ended of its own
        // accord.
        worker->stopRequested.store(1);
        if (thread->hasHandle()) thread->wait();
        thread.reset();
    }
    worker = nullptr;
}

}  // namespace control
