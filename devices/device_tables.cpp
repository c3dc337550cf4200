/*
 * Includes one list of devices three times, redefining its macros in between, to get the mouse
 * rows, the dongle rows and the entry code. The two functions below search and match those rows.
 */
#include "devices/device_tables.h"

#define ZORVIK_ENTRY_CODE(code)
// Pastes the row's table name onto a macro name, so a MOUSE row uses ZORVIK_ROW_MOUSE. In each
// table one of the two row macros expands to nothing, which drops the other table's rows.
#define ZORVIK_DEVICE(table, vid, pid, dcdu, boot, mi) ZORVIK_ROW_##table(vid, pid, dcdu, boot, mi)

#define ZORVIK_ROW_MOUSE(vid, pid, dcdu, boot, mi) {vid, pid, dcdu, boot, mi},
#define ZORVIK_ROW_DONGLE(vid, pid, dcdu, boot, mi)
const SupportedDevice mouseTable[] = {
#include "devices/supported_devices.def"
};
#undef ZORVIK_ROW_MOUSE
#undef ZORVIK_ROW_DONGLE

#define ZORVIK_ROW_MOUSE(vid, pid, dcdu, boot, mi)
#define ZORVIK_ROW_DONGLE(vid, pid, dcdu, boot, mi) {vid, pid, dcdu, boot, mi},
const SupportedDevice dongleTable[] = {
#include "devices/supported_devices.def"
};
#undef ZORVIK_ROW_MOUSE
#undef ZORVIK_ROW_DONGLE
#undef ZORVIK_DEVICE
#undef ZORVIK_ENTRY_CODE

#define ZORVIK_DEVICE(table, vid, pid, dcdu, boot, mi)
#define ZORVIK_ENTRY_CODE(code) code
const uint16_t dg23EntryCode =
#include "devices/supported_devices.def"
    ;
#undef ZORVIK_DEVICE
#undef ZORVIK_ENTRY_CODE

// The count is a uint8_t, so a table can hold at most 255 rows.
const uint8_t mouseTableSize = sizeof(mouseTable) / sizeof(mouseTable[0]);
const uint8_t dongleTableSize = sizeof(dongleTable) / sizeof(dongleTable[0]);

bool matchesRow(const SupportedDevice& row, uint16_t vendorId, uint16_t productId,
                int interfaceNumber) {
    if (row.vendorId != vendorId || row.productId != productId) return false;
    // Because 0 is the wildcard, a row cannot ask for interface 0 alone.
    return row.interfaceNumber == 0 || row.interfaceNumber == interfaceNumber;
}

const SupportedDevice* bootloaderRow(const SupportedDevice* table, uint8_t size,
                                     uint8_t dcduFamily) {
    for (uint8_t i = 0; i < size; ++i)
        if (table[i].inBootloader && table[i].dcduFamily == dcduFamily) return &table[i];
    return nullptr;
}
