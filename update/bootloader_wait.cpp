#include "update/bootloader_wait.h"

#include <mutex>

#include "platform/timing.h"
#include "update/outcome.h"
#include "worker/iap_thread.h"

namespace update {

namespace {

// Under foundDevicesLock. activeDevice is only a reference: the watcher may
// have closed its record's device since it was set (the device was unplugged
// before the worker took the request), so it is used only while listed.
hid_device* listedBootloader(IAPThread& worker) {
    if (worker.activeDevice) {
        for (const auto& record : worker.foundDevices)
            if (record->device == worker.activeDevice) return worker.activeDevice;
        worker.activeDevice = nullptr;
    }
    if (worker.foundDevices.size() != 1) return nullptr;
    const FoundDevice& record = *worker.foundDevices.front();
    if (!record.inBootloader || !record.device) return nullptr;
    worker.activeDevice = record.device;
    return record.device;
}

}  // namespace

hid_device* takeBootloaderDevice(IAPThread& worker) {
    hid_device* device;
    {
        std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
        device = listedBootloader(worker);
    }
    if (device) {
        worker.bootloaderWait.reset();
        return device;
    }

    if (!worker.bootloaderWait) {
        worker.bootloaderWait.emplace(kBootloaderWaitStepCeiling);
    } else if (worker.bootloaderWait->step() >= kBootloaderWaitBound) {
        // Give up once, so the user sees a failure instead of a row that
        // waits forever.
        worker.bootloaderWait.reset();
        UpdaterEnd end(worker.notifyWindow, worker.target);
        Outcome outcome;
        outcome.step = Step::BootloaderWait;
        outcome.cause = Cause::NotListed;
        outcome.count = static_cast<uint32_t>(kBootloaderWaitBound.count());
        reportFailure(worker, outcome);
        return nullptr;
    }
    // The queue is never empty while waiting, so the loop would not sleep.
    platform::sleepOneMs();
    worker.requeueUpdate();
    return nullptr;
}

void postProgress(const IAPThread& worker, uint32_t percent) {
    if (worker.notifyWindow) worker.notifyWindow.post(WM_UPDATE_PROGRESS, worker.target, percent);
}

}  // namespace update
