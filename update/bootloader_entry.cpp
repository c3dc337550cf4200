// Switching the worker's device into its bootloader (dialog thread).
#include <mutex>

#include "platform/timing.h"
#include "update/frames.h"
#include "worker/iap_thread.h"

namespace {

constexpr int kBootloaderSearchAttempts = 2000;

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

}  // namespace

bool IAPThread::EnterBootloader() {
    uint8_t family;
    bool alreadyInBootloader;
    {
        // Held until the switch frame is written: the watcher (worker thread)
        // must not remove and close the record while it is reopened here.
        std::lock_guard<std::mutex> lock(foundDevicesLock);
        if (foundDevices.size() != 1) return false;
        FoundDevice& record = *foundDevices.front();
        if (!record.device) return false;

        hid_close(record.device);
        record.device = hid_open_path(record.path);
        if (!record.device) return false;
        hid_set_nonblocking(record.device, 1);
        dcduFamily = record.dcduFamily;
        family = record.dcduFamily;

        alreadyInBootloader = record.inBootloader != 0;
        if (alreadyInBootloader) {
            activeDevice = record.device;
        } else {
            const update::Frame frame = update::composeEnterBootloader(family);
            if (update::SendFrame(record.device, frame, nullptr, 0) < 1) return false;
            activeDevice = nullptr;
        }
    }
    if (alreadyInBootloader) {
        queueUpdate();
        return true;
    }

    const SupportedDevice* identity = bootloaderRow(deviceTable, deviceTableSize, family);
    if (!identity) return false;
    for (int attempt = 0; attempt < kBootloaderSearchAttempts; ++attempt) {
        if (bootloaderOpens(identity->vendorId, identity->productId)) {
            queueUpdate();
            return true;
        }
        platform::sleepOneMs();
    }
    return false;
}
