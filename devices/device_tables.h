// The supported-device tables (generated from supported_devices.def).
#pragma once

#include <cstdint>

struct SupportedDevice {
    uint16_t vendorId;
    uint16_t productId;
    uint8_t dcduFamily;       // 1: DCDU frames, 0: 23DG frames
    uint8_t inBootloader;     // 1: the identity of the bootloader
    uint8_t interfaceNumber;  // 0: any interface matches
};

// Each table's rows in the order of supported_devices.def; the sizes are
// counted from it.
extern const SupportedDevice mouseTable[];
extern const uint8_t mouseTableSize;
extern const SupportedDevice dongleTable[];
extern const uint8_t dongleTableSize;

// Entry code of the 23DG enter-bootloader frame.
extern const uint16_t dg23EntryCode;

// Linux matching: hidraw paths carry no identity text, so an entry matches a
// row by its vendor and product and, where the row names one, its interface.
bool matchesRow(const SupportedDevice& row, uint16_t vendorId, uint16_t productId,
                int interfaceNumber);

// The table's bootloader row of a family (exactly one per table), or null.
const SupportedDevice* bootloaderRow(const SupportedDevice* table, uint8_t size,
                                     uint8_t dcduFamily);
