#include "worker/iap_thread.h"

#include "devices/watcher.h"
#include "platform/device_events.h"
#include "platform/timing.h"
#include "platform/wake.h"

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
    platform::setPreciseTimerSlack();
    // Listen before scanning: a device that comes or goes during the scan is
    // then seen by the watcher instead of being missed until it replugs.
    auto source = platform::createDeviceEventSource();
    scanDevices();
    if (source) watcher = std::make_unique<DeviceWatcher>(*this, std::move(source));

    ticker = new DelayRunThread();
    tickerThread = std::make_unique<Thread>(ticker);
    if (!tickerThread->start()) {
        // Never started, so nothing else will free it.
        tickerThread.reset();
        delete ticker;
        ticker = nullptr;
    }

    while (!stopRequested.load()) pumpOnce();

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
    if (request->code == RunUpdate) {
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
    if (watcher)
        platform::waitReadable({wakeup.fd(), watcher->readyHandle()});
    else
        platform::waitReadable({wakeup.fd()});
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
    append(std::move(request));
}

void IAPThread::append(std::unique_ptr<WorkerRequest> request) {
    // Signalled under the lock: a stopping worker drains under it before it
    // is destroyed, so the wake-up cannot outlive its worker here.
    std::lock_guard<std::mutex> lock(requestsLock);
    requests.push_back(std::move(request));
    wakeup.signal();
}

size_t IAPThread::foundDeviceCount() {
    std::lock_guard<std::mutex> lock(foundDevicesLock);
    return foundDevices.size();
}

std::optional<update::Outcome> IAPThread::lastFailure() {
    std::lock_guard<std::mutex> lock(failureLock_);
    return lastFailure_;
}

void IAPThread::setLastFailure(std::optional<update::Outcome> outcome) {
    std::lock_guard<std::mutex> lock(failureLock_);
    lastFailure_ = std::move(outcome);
}

UpdaterEnd::~UpdaterEnd() {
    notifyWindow.post(WM_UPDATE_RESULT, result, target);
}
