// Switching the worker's device into its bootloader (dialog thread).
#include <chrono>
#include <mutex>

#include "platform/timing.h"
#include "update/frames.h"
#include "worker/iap_thread.h"

namespace {

// The search runs on the dialog's thread, which answers nothing meanwhile.
// Each attempt enumerates every hidraw node, so a count alone would let a
// bus with many HID devices freeze the window for longer; the time bound is
// what 2000 attempts take when an enumeration is cheap (about 1.1 ms each).
constexpr int kBootloaderSearchAttempts = 2000;
constexpr std::chrono::milliseconds kBootloaderSearchBound{2200};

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
    const auto searchEnd = std::chrono::steady_clock::now() + kBootloaderSearchBound;
    for (int attempt = 0; attempt < kBootloaderSearchAttempts; ++attempt) {
        if (bootloaderOpens(identity->vendorId, identity->productId)) {
            queueUpdate();
            return true;
        }
        if (std::chrono::steady_clock::now() >= searchEnd) break;
        platform::sleepOneMs();
    }
    return false;
}
