// Switching the worker's device into its bootloader, on the UI thread of the
// face that asked (the window's, or the command line's main thread).
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>

#include "hid/hid_internal.h"
#include "platform/counted_time.h"
#include "platform/timing.h"
#include "update/failure.h"
#include "update/frames.h"
#include "update/procedure.h"
#include "worker/iap_thread.h"

namespace {

// The search runs on the face's UI thread, which answers nothing meanwhile.
// Each attempt enumerates every hidraw node, so a count alone would let a
// bus with many HID devices freeze the window for longer; the time bound is
// what 2000 attempts take when an enumeration is cheap (about 1.1 ms each).
// An attempt counts at most kAttemptCeiling of it, so a stop and continue of
// the process mid-search does not use the time up; a slow enumeration still
// counts in full.
constexpr int kBootloaderSearchAttempts = 2000;
constexpr std::chrono::milliseconds kBootloaderSearchBound{2200};
constexpr std::chrono::milliseconds kAttemptCeiling{250};

// One look for the bootloader: true when an entry of its identity opens.
// The handle only proves presence; the watcher opens its own.
bool bootloaderOpens(uint16_t vendorId, uint16_t productId) {
    hid_device_info* entries = hid_enumerate(vendorId, productId);
    hid_device* device = nullptr;
    for (hid_device_info* entry = entries; entry; entry = entry->next) {
        if (entry->vendor_id != vendorId || entry->product_id != productId) continue;
        if (entry->path) device = hid_open_path(entry->path);
        break;
    }
    hid_free_enumeration(entries);
    if (!device) return false;
    hid_close(device);
    return true;
}

// Under foundDevicesLock: reopens the only record's device and, unless it
// runs its bootloader already, writes the switch frame. The cause when it
// cannot, with its details in `failure`.
std::optional<update::Cause> switchToBootloader(IAPThread& worker, update::Failure& failure,
                                                uint8_t& family, bool& alreadyInBootloader) {
    if (worker.foundDevices.size() != 1) {
        failure.count = static_cast<uint32_t>(worker.foundDevices.size());
        return update::Cause::NoSingleDevice;
    }
    FoundDevice& record = *worker.foundDevices.front();
    if (!record.device) return update::Cause::OpenFailed;

    hid_close(record.device);
    record.device = hid_open_path(record.path);
    if (!record.device) {
        failure.systemError = std::generic_category().message(hid_last_open_error());
        return update::Cause::OpenFailed;
    }
    hid_set_nonblocking(record.device, 1);
    worker.dcduFamily = record.dcduFamily;
    family = record.dcduFamily;

    alreadyInBootloader = record.inBootloader != 0;
    worker.beganInBootloader.store(alreadyInBootloader);
    if (alreadyInBootloader) {
        worker.activeDevice = record.device;
        return std::nullopt;
    }
    const update::Frame frame = update::composeEnterBootloader(family);
    const int written = update::SendFrame(record.device, frame, nullptr, 0);
    if (written < 1) {
        failure.systemError =
            written < 0 ? update::hidErrorText(record.device) : "nothing was written";
        return update::Cause::WriteFailed;
    }
    worker.activeDevice = nullptr;
    return std::nullopt;
}

}  // namespace

bool IAPThread::EnterBootloader() {
    setLastFailure(std::nullopt);
    update::Failure failure;
    failure.step = update::Step::BootloaderEntry;
    // Reported outside foundDevicesLock: the sink may take its time.
    const auto fail = [&](update::Cause cause) {
        failure.cause = cause;
        update::reportFailure(*this, failure);
        return false;
    };

    uint8_t family = 0;
    bool alreadyInBootloader = false;
    std::optional<update::Cause> refused;
    {
        // Held until the switch frame is written: the watcher (worker thread)
        // must not remove and close the record while it is reopened here.
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        refused = switchToBootloader(*this, failure, family, alreadyInBootloader);
    }
    if (refused) return fail(*refused);
    if (alreadyInBootloader) {
        queueUpdate();
        return true;
    }

    const SupportedDevice* identity = bootloaderRow(deviceTable, deviceTableSize, family);
    platform::CountedTime searched(kAttemptCeiling);
    for (int attempt = 0; identity && attempt < kBootloaderSearchAttempts; ++attempt) {
        ++failure.count;
        if (bootloaderOpens(identity->vendorId, identity->productId)) {
            queueUpdate();
            return true;
        }
        if (searched.step() >= kBootloaderSearchBound) break;
        platform::sleepOneMs();
    }
    return fail(update::Cause::BootloaderAbsent);
}
