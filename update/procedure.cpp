#include "update/procedure.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

#include "hid/node_lock.h"
#include "platform/diagnostics.h"
#include "platform/sleep_inhibitor.h"
#include "platform/timing.h"
#include "worker/iap_thread.h"

namespace update {

namespace {

// Under foundDevicesLock. activeDevice is only a reference: the watcher may
// have closed its record's device since it was set (the device was unplugged
// before the worker took the request), so it is used only while listed.
// Otherwise the only bootloader taken is the one on the port bootloader
// entry switched (and, when entry locked its node, on that node): another
// bootloader listed meanwhile is never written. Without a port, only the
// one record listed, itself without a port. Copies the record's node path.
hid_device* listedBootloader(IAPThread& worker, const std::string& port, std::string& path) {
    if (worker.activeDevice) {
        for (const auto& record : worker.foundDevices)
            if (record->device == worker.activeDevice) {
                path = record->path;
                return worker.activeDevice;
            }
        worker.activeDevice = nullptr;
    }
    if (port.empty() && worker.foundDevices.size() != 1) return nullptr;
    const std::string& locked = worker.updateLock.path();
    for (const auto& record : worker.foundDevices) {
        if (!record->inBootloader || !record->device || port != record->portPath) continue;
        if (worker.updateLock.held() && locked != record->path) continue;
        worker.activeDevice = record->device;
        path = record->path;
        return record->device;
    }
    return nullptr;
}

}  // namespace

hid_device* takeBootloaderDevice(IAPThread& worker) {
    hid_device* device;
    std::string path;
    const std::string port = worker.updatedPort();
    {
        std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
        device = listedBootloader(worker, port, path);
    }
    if (device) {
        worker.bootloaderWait.reset();
        // An update queued without entry's lock takes it here.
        if (!worker.updateLock.held() || worker.updateLock.path() != path)
            worker.updateLock = hid::NodeLock::take(path);
        if (worker.updateLock.held()) return device;
        UpdaterEnd end(worker.notifyWindow, worker.target);
        Failure failure;
        failure.step = Step::Start;
        failure.cause = Cause::OpenFailed;
        failure.systemError = std::generic_category().message(EWOULDBLOCK);
        reportFailure(worker, failure);
        return nullptr;
    }

    if (!worker.bootloaderWait) {
        worker.bootloaderWait.emplace(kBootloaderWaitStepCeiling);
    } else if (worker.bootloaderWait->step() >= kBootloaderWaitBound) {
        // Give up once, so the user sees a failure instead of a row that
        // waits forever.
        worker.bootloaderWait.reset();
        {
            UpdaterEnd end(worker.notifyWindow, worker.target);
            Failure failure;
            failure.step = Step::BootloaderWait;
            failure.cause = Cause::NotListed;
            failure.count = static_cast<uint32_t>(kBootloaderWaitBound.count());
            reportFailure(worker, failure);
        }
        worker.updateLock.release();  // after the result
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

Failure ioFailure(IAPThread& worker, hid_device* device, Failure at, bool write) {
    return ioFailure(worker.foundDevicesLock, worker.foundDevices, device, std::move(at), write);
}

void runProcedure(IAPThread& worker, std::optional<Failure> (*steps)(IAPThread&, hid_device*)) {
    hid_device* device = takeBootloaderDevice(worker);
    if (!device) return;
    // The node's lock and the sleep lock: taken once the bootloader is there
    // (not on each wait for it), released only after the result is posted.
    const hid::NodeLock conversation = std::move(worker.updateLock);
    platform::SleepInhibitor awake(worker.target == Mouse ? "mouse" : "dongle");
    UpdaterEnd end(worker.notifyWindow, worker.target);
    worker.setLastFailure(std::nullopt);

    if (std::optional<Failure> failed = steps(worker, device)) {
        // A bootloader that was already running may sit in the middle of an
        // image an earlier run left unfinished; it takes Start for data then,
        // and only a power cycle starts it afresh.
        failed->replug = failed->step == Step::Start && worker.beganInBootloader.load();
        reportFailure(worker, *failed);
    } else {
        end.result = kUpdateSucceeded;
    }
}

void reportFailure(IAPThread& worker, const Failure& failure) {
    // The worker keeps only the line and whether the device failed to come
    // back; the faces ask no more of it.
    const std::string text = describe(failure);
    worker.setLastFailure(
        WorkerFailure{text, failure.step == Step::Restart, describe(failure, userTextLookup())});
    const std::string line =
        std::string(worker.target == Mouse ? "Mouse" : "Dongle") + " update failed: " + text + ".";
    platform::warn(line.c_str());
}

}  // namespace update
