// Where emulated devices live. An emulated mouse or dongle plugs its HID
// interfaces into an Attachment: the in-process bus (emu_bus.h) for fast
// tests and the demo, or a umockdev testbed (umockdev_attachment.h), where
// each interface becomes a real /dev/hidrawN with its sysfs tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace emu {

struct InterfaceSpec {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0;  // bcdDevice
    int interfaceNumber = 0;     // bInterfaceNumber
    std::string name;            // HID_NAME
    std::string product;         // USB product string
    uint16_t usagePage = 0xFF00;
    uint16_t usage = 0x0001;
    // Faults: the node exists but opening it fails with EACCES; the udev data
    // has neither HID_NAME nor a product string.
    bool permissionDenied = false;
    bool noDescription = false;
    // The USB port it sits on, as busnum-devpath ("1-2"): one device keeps it
    // through its modes, two devices never share it. Empty: not on USB, so
    // it has none.
    std::string portPath;
    // Input reports already queued on the node when its arrival is seen, as
    // from a device that sent them before the host read (64 data bytes each).
    std::vector<std::vector<uint8_t>> pendingInput;
    // Timing model (benchmarks): USB full-speed pacing, one output report
    // accepted per 1 ms slot; a write waits for its slot. Off by default.
    bool fullSpeedPacing = false;
};

// Receives the output reports written to one interface. Called on the
// writer's thread (or umockdev's handler thread): it must not block.
class InterfaceHandler {
public:
    virtual ~InterfaceHandler() = default;
    // data[0] is the report ID; length is what the host wrote (65 here).
    virtual void onOutputReport(const uint8_t* data, size_t length) = 0;
};

class Attachment {
public:
    virtual ~Attachment() = default;
    // Plugs one interface and returns its node path. The arrival event is
    // emitted before plug() returns.
    virtual std::string plug(const InterfaceSpec& spec,
                             std::shared_ptr<InterfaceHandler> handler) = 0;
    // Removes it: reads and writes on open handles fail from now on, and the
    // removal event is emitted before unplug() returns.
    virtual void unplug(const std::string& path) = 0;
    // Queues one input report (64 data bytes, no report ID), readable after
    // delayMs.
    virtual void pushInput(const std::string& path, const uint8_t* data, size_t length,
                           unsigned delayMs = 0) = 0;
    // Gives back what unplugged interfaces still hold once the host is done
    // with them. plug() and unplug() do it too; a test that measures the
    // process between them calls this, once no open of a removed node can
    // still be under way.
    virtual void releaseUnplugged() {}
};

}  // namespace emu
