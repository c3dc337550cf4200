// HID interface arrival and removal, delivered to one worker's watcher. The
// product links the libudev implementation (platform/udev_event_source.cpp),
// tests and the demo the emulated bus's (emulator/).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class DeviceEventKind {
    InterfaceArrival,
    InterfaceRemoval,
    // Events on a handle that the watcher registered with registerHandle().
    HandleQueryRemove,
    HandleQueryRemoveFailed,
    HandleRemovePending,
    HandleRemoveComplete,
};

struct DeviceEvent {
    DeviceEventKind kind = DeviceEventKind::InterfaceArrival;
    std::string path;  // the hidraw node, e.g. /dev/hidraw3
    // Arrival: the identity read from the node's parents, when they could be
    // read (a removal carries only the path: its parents are already gone).
    bool hasIdentity = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0;
    int interfaceNumber = -1;
    // Arrival: HID_NAME, else the USB product string; empty when neither
    // could be had.
    std::optional<std::string> description;
    // Handle events: the registration they are about.
    intptr_t registration = 0;
};

class DeviceEventSource {
public:
    virtual ~DeviceEventSource() = default;
    // Non-blocking: the next pending event, if any.
    virtual std::optional<DeviceEvent> next() = 0;
    // A descriptor that polls readable when next() may have a new event, or
    // -1 when the source cannot be waited on (it is then polled every 1 ms).
    virtual int readyHandle() const = 0;
    // True while next() holds events it has already taken from readyHandle(),
    // which the descriptor therefore no longer shows.
    virtual bool holdsEvents() const = 0;

    // The watcher's own read/write handle on an interface: -1 on failure.
    virtual int openInterfaceHandle(const std::string& path) = 0;
    virtual void closeInterfaceHandle(int handle) = 0;
    // Ask for handle events about an open handle; 0 when refused.
    virtual intptr_t registerHandle(int handle, const std::string& path) = 0;
    virtual void unregisterHandle(intptr_t registration) = 0;
};

// One new source per worker; null when the platform's service is unavailable.
std::unique_ptr<DeviceEventSource> createDeviceEventSource();

}  // namespace platform
