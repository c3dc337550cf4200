// The worker's one scan of the HID bus at start.
#include <cerrno>
#include <cstring>

#include "hid/hid_internal.h"
#include "worker/iap_thread.h"

// Walks the target's table in row order, opens each matching interface and files it in
// foundDevices. One report is posted at the end, also when nothing was found.
void IAPThread::scanDevices() {
    auto report = std::make_unique<DeviceReport>();
    report->worker = this;
    report->target = target;

    for (uint8_t i = 0; i < deviceTableSize; ++i) {
        const SupportedDevice& row = deviceTable[i];
        hid_device_info* entries = hid_enumerate(row.vendorId, row.productId);
        if (!entries) continue;
        for (hid_device_info* entry = entries; entry; entry = entry->next) {
            if (!entry->path) continue;
            if (!matchesRow(row, entry->vendor_id, entry->product_id, entry->interface_number))
                continue;
            // A path the record cannot hold whole could never be found again
            // at removal.
            const size_t pathLength = std::strlen(entry->path);
            // The field needs room for the NUL too, so 262 characters is the longest path
            // accepted.
            if (pathLength >= sizeof(FoundDevice::path)) continue;

            hid_device* device = hid_open_path(entry->path);
            if (!device) {
                // The faces tell a missing udev rule apart from no device.
                if (hid_last_open_error() == EACCES) report->accessDenied = 1;
                continue;
            }
            hid_set_nonblocking(device, 1);

            auto found = std::make_unique<FoundDevice>();
            // From here the record closes the device when it is destroyed.
            found->device = device;
            found->firmwareVersion = entry->release_number;
            found->dcduFamily = row.dcduFamily;
            found->vendorId = entry->vendor_id;
            found->productId = entry->product_id;
            found->inBootloader = row.inBootloader;
            found->interfaceNumber = entry->interface_number;
            std::memcpy(found->path, entry->path, pathLength + 1);

            report->present = 1;
            // With several matches the last one opened sets these fields, while foundDevices keeps
            // them all.
            report->firmwareVersion = entry->release_number;
            report->dcduFamily = row.dcduFamily;
            report->inBootloader = row.inBootloader != 0 ? 1 : 0;

            // Held only for the insertion, not during the enumeration or the opening of devices.
            std::lock_guard<std::mutex> lock(foundDevicesLock);
            foundDevices.push_back(std::move(found));
        }
        hid_free_enumeration(entries);
    }

    postDeviceReport(notifyWindow, std::move(report));
}
