// One opened device interface of a worker's target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hid/hid_api.h"
#include "worker/messages.h"

struct FoundDevice {
    // The record's path field: the opened path and its NUL.
    static constexpr size_t kPathSize = 263;

    FoundDevice() = default;
    ~FoundDevice() { hid_close(device); }  // the record owns its device
    FoundDevice(const FoundDevice&) = delete;
    FoundDevice& operator=(const FoundDevice&) = delete;

    hid_device* device = nullptr;
    uint16_t firmwareVersion = 0;
    uint8_t dcduFamily = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t inBootloader = 0;
    char path[kPathSize] = {};
    // The interface number of the entry (hidraw paths do not carry it), so a
    // removal can be matched to its row.
    int interfaceNumber = -1;
    // The USB port it sits on, carried into its reports as
    // DeviceReport::portPath.
    char portPath[kPortPathSize] = {};
};
