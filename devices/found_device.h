// One opened device interface of a worker's target.
#pragma once

#include <cstdint>

#include "hid/hid_api.h"

struct FoundDevice {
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
    char path[263] = {};
    // The interface number of the entry (hidraw paths do not carry it), so a
    // removal can be matched to its row.
    int interfaceNumber = -1;
};
