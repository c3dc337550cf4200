#include "worker/iap_thread.h"

#include <cassert>
#include <cstdio>

#include "devices/watcher.h"
#include "platform/device_events.h"
#include "platform/diagnostics.h"
#include "platform/timing.h"
#include "platform/wake.h"

namespace {

// One warning line naming the worker.
void warnOf(uint8_t target, const char* what) {
    char line[160];
    std::snprintf(line, sizeof line, "%s worker: %s", target == Mouse ? "mouse" : "dongle", what);
    platform::warn(line);
}

}  // namespace

std::atomic<IAPThread*> currentMouseWorker{nullptr};
std::atomic<IAPThread*> currentDongleWorker{nullptr};

IAPThread::IAPThread(NotifyWindow notifyWindow, UpdateTarget target)
    : notifyWindow(std::move(notifyWindow)), target(target) {
    if (target == Mouse) {
        currentMouseWorker.store(this);
        deviceTable = mouseTable;
        deviceTableSize = mouseTableSize;
    } else {
        currentDongleWorker.store(this);
        deviceTable = dongleTable;
        deviceTableSize = dongleTableSize;
    }
}

IAPThread::~IAPThread() {
    // Runs on the worker's own thread once run() has returned.
    IAPThread* self = this;
    (target == Mouse ? currentMouseWorker : currentDongleWorker)
        .compare_exchange_strong(self, nullptr);
    watcher.reset();
    {
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        foundDevices.clear();  // each record closes its device
    }
    if (tickerThread) {
        ticker->stopRequested.store(1);
        tickerThread->wait();
        tickerThread.reset();  // the ticker frees itself as its thread ends
        ticker = nullptr;
    }
    std::lock_guard<std::mutex> lock(requestsLock);
    requests.clear();
}

void IAPThread::run() {
    loopThread_.store(std::this_thread::get_id());
    platform::setPreciseTimerSlack();
    // Listen before scanning: a device that comes or goes during the scan is
    // then seen by the watcher instead of being missed until it replugs.
    auto source = platform::createDeviceEventSource();
    if (!source)
        warnOf(target,
               "no device-event source; plugging and unplugging go unnoticed until the program "
               "restarts");
    scanDevices();
    if (source) watcher = std::make_unique<DeviceWatcher>(watched(), std::move(source));

    ticker = new DelayRunThread();
    tickerThread = std::make_unique<Thread>(ticker);
    if (!tickerThread->start()) {
        // Never started, so nothing else will free it.
        tickerThread.reset();
        delete ticker;
        ticker = nullptr;
    }

    // A stop ends the loop, except while an update queued before it waits for
    // its bootloader: the device has left its firmware already, and dropping
    // the update would leave it in the bootloader with nothing written. The
    // loop goes on dispatching device events, so the bootloader gets listed,
    // and the wait ends with a result either way (it is bounded).
    while (!stopRequested.load() || updateOwed()) pumpOnce();

    std::list<std::unique_ptr<WorkerRequest>> dropped;
    {
        std::lock_guard<std::mutex> lock(requestsLock);
        dropped.swap(requests);
    }
    // Freed here, outside the lock, with the reports they carry.
}

void IAPThread::pumpOnce() {
    if (watcher && watcher->dispatchOne()) return;

    std::unique_ptr<WorkerRequest> request;
    {
        std::lock_guard<std::mutex> lock(requestsLock);
        if (!requests.empty()) {
            request = std::move(requests.front());
            requests.pop_front();
        }
    }
    if (!request) {
        waitForWork();
        return;
    }
    if (request->code == RunUpdate && !request->afterStop) {
        busy.store(1);
        runUpdateProcedure();
        busy.store(0);
        return;
    }
    if (request->code == ReleaseReport) {
        request.reset();
        platform::sleepOneMs();
    }
}

void IAPThread::waitForWork() {
    // Events the source took from its descriptor already would not wake us.
    if (watcher && watcher->holdsEvents()) return;
    if (watcher) {
        // An error on the source's descriptor ends the wait at once. Reading
        // the source clears a passing one (a monitor's lost events); one
        // that is still there at the next wait would make the loop spin, so
        // the source is then asked every 1 ms instead.
        const int sourceFd = sourceFdFailed_ ? -1 : watcher->readyHandle();
        const int failed = platform::waitReadable({wakeup.fd(), sourceFd});
        if (failed < 0 || failed != sourceFd) {
            sourceFdErrors_ = 0;
        } else if (++sourceFdErrors_ == 2) {
            sourceFdFailed_ = true;
            warnOf(target, "its device-event descriptor keeps failing; polling it every 1 ms");
        }
    } else {
        platform::waitReadable({wakeup.fd()});
    }
    // Cleared before the next pass looks: a request or stop signalled after
    // this is either seen by that pass or wakes the next wait.
    wakeup.clear();
}

void IAPThread::runUpdateProcedure() {
    if (dcduFamily != 0)
        RunDcduUpdate();
    else
        Run23dgUpdate();
}

void IAPThread::queueReleaseReport(DeviceReport* report) {
    auto request = std::make_unique<WorkerRequest>();
    request->code = ReleaseReport;
    request->report.reset(report);
    append(std::move(request));
}

void IAPThread::queueUpdate() {
    auto request = std::make_unique<WorkerRequest>();
    request->code = RunUpdate;
    request->afterStop = stopRequested.load() != 0;
    append(std::move(request));
}

void IAPThread::requeueUpdate() {
    auto request = std::make_unique<WorkerRequest>();
    request->code = RunUpdate;
    append(std::move(request));
}

bool IAPThread::updateOwed() {
    std::lock_guard<std::mutex> lock(requestsLock);
    for (const auto& request : requests)
        if (request->code == RunUpdate && !request->afterStop) return true;
    return false;
}

void IAPThread::checkQueueingThread() const {
    [[maybe_unused]] const std::thread::id loop = loopThread_.load();
    assert(loop == std::thread::id() || loop == std::this_thread::get_id() ||
           stopRequested.load() == 0);
}

void IAPThread::append(std::unique_ptr<WorkerRequest> request) {
    checkQueueingThread();
    // Signalled under the lock: a stopping worker drains under it before it
    // is destroyed, so the wake-up cannot outlive its worker here.
    std::lock_guard<std::mutex> lock(requestsLock);
    requests.push_back(std::move(request));
    wakeup.signal();
}

WatchedWorker IAPThread::watched() {
    return {.owner = this,
            .target = target,
            .deviceTable = deviceTable,
            .deviceTableSize = deviceTableSize,
            .notifyWindow = notifyWindow,
            .foundDevicesLock = foundDevicesLock,
            .foundDevices = foundDevices};
}

size_t IAPThread::foundDeviceCount() {
    std::lock_guard<std::mutex> lock(foundDevicesLock);
    return foundDevices.size();
}

std::optional<WorkerFailure> IAPThread::lastFailure() {
    std::lock_guard<std::mutex> lock(failureLock_);
    return lastFailure_;
}

std::string IAPThread::updatedPort() {
    std::lock_guard<std::mutex> lock(failureLock_);
    return updatedPort_;
}

void IAPThread::setUpdatedPort(const char* port) {
    std::lock_guard<std::mutex> lock(failureLock_);
    updatedPort_ = port;
}

void IAPThread::setLastFailure(std::optional<WorkerFailure> failure) {
    std::lock_guard<std::mutex> lock(failureLock_);
    lastFailure_ = std::move(failure);
}

UpdaterEnd::~UpdaterEnd() {
    notifyWindow.post(WM_UPDATE_RESULT, result, target);
}
