// An emulated mouse or dongle: its normal firmware, which switches to the
// bootloader on the enter-bootloader frame of its family, and its DCDU or
// 23DG bootloader. It plugs its HID interfaces into any Attachment, records
// every frame it receives and can be told to misbehave in set ways.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/attachment.h"
#include "emulator/bootloader_conversation.h"
#include "worker/messages.h"

namespace emu {

struct DeviceOptions {
    // HID collections (nodes) on the matching interface in normal mode.
    unsigned matchingNodes = 1;
    // Further interfaces of the normal-mode device, same identity, matching
    // no row: 0 is a pointer, 1 a keyboard, others vendor-defined.
    std::vector<int> extraInterfaces;
    bool permissionDenied = false;        // the matching / bootloader nodes refuse opening
    bool noDescription = false;           // no HID_NAME and no product string
    uint16_t bootloaderVersion = 0x0100;  // release number of the bootloader identity
    // Normal-mode row when the device is built from a bootloader row; -1: the
    // first normal row of the family in its table.
    int normalRow = -1;
    // The USB port (busnum-devpath) it sits on in every mode. None: a port
    // of its own, never shared with another device of the process. Empty:
    // not on USB, so nothing tells it apart from another device of its kind.
    std::optional<std::string> portPath;
};

// Rows of the supported-device tables to build devices from: the first
// normal-mode row of a family, and the bootloader row of a family. Throw
// std::invalid_argument when the table has none.
const SupportedDevice& firstNormalRow(UpdateTarget target, uint8_t dcduFamily);
const SupportedDevice& bootloaderRowOf(UpdateTarget target, uint8_t dcduFamily);

// Every method may be called from any thread. The attachment must outlive the
// device.
class EmulatedDevice {
public:
    // The device of row `row` of the target's table, carrying firmwareVersion.
    // A bootloader row builds a device that starts in its bootloader.
    EmulatedDevice(Attachment& attachment, UpdateTarget target, uint8_t row,
                   uint16_t firmwareVersion, Scenario scenario = {}, DeviceOptions options = {});
    // The same from a row of mouseTable or dongleTable.
    EmulatedDevice(Attachment& attachment, const SupportedDevice& row, uint16_t firmwareVersion,
                   Scenario scenario = {}, DeviceOptions options = {});
    ~EmulatedDevice();  // leaves the bus
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // Plugs the device in: in the mode it was in (at first, its row's mode).
    // Arrival events are out when it returns. No-op unless Off.
    void connect();
    // Pulls the plug at once; cancels a pending restart.
    void disconnect();
    void setScenario(Scenario scenario);
    // One input report nobody asked for, on the main node, now.
    void sendUnsolicited();

    Mode mode() const;
    // Waits (bounded) until the device has settled in `mode` with all its nodes
    // plugged.
    bool waitForMode(Mode mode, std::chrono::milliseconds timeout) const;
    uint16_t firmwareVersion() const;
    uint8_t dcduFamily() const;
    // The identity it shows now (or will show on return).
    SupportedDevice currentIdentity() const;
    std::vector<std::string> paths() const;  // the nodes plugged now, plug order
    // The first node of the matching interface, or the bootloader's node;
    // empty when off the bus.
    std::string mainPath() const;
    std::string portPath() const;  // the USB port it sits on; empty: none

    Recording recording() const;
    void clearRecording();

    // The report that sendUnsolicited() and the Unsolicited fault send.
    static std::vector<uint8_t> unsolicitedReport();

private:
    class Core;
    static std::shared_ptr<Core> makeCore(Attachment& attachment, UpdateTarget target, uint8_t row,
                                          uint16_t firmwareVersion, Scenario scenario,
                                          DeviceOptions options);
    std::shared_ptr<Core> core_;
};

}  // namespace emu
