// What udev and sysfs say about a hidraw node, read from their strings: the
// USB identity and release number, the HID_ID property, and the translation
// of monitor events into device events. No libudev here, so the product's
// event source, the hidraw backend and the fuzz targets share one reading.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/device_events.h"

namespace platform {

// A hex attribute as sysfs writes it ("3a1f\n", "02\n"): blanks around, hex
// digits only (no sign, no 0x), at most `limit`. Null, empty and anything
// else are refused.
std::optional<unsigned long> parseSysfsHex(const char* text, unsigned long limit);

struct UsbIdentity {
    uint16_t vendorId;
    uint16_t productId;
    uint16_t releaseNumber;
};
// idVendor, idProduct and bcdDevice of a usb_device: all three, or nothing.
std::optional<UsbIdentity> parseUsbIdentity(const char* idVendor, const char* idProduct,
                                            const char* bcdDevice);

struct HidId {
    uint16_t vendorId;
    uint16_t productId;
};
// The HID_ID property, "bus:vendor:product" in hex ("0003:00003A1F:00001001").
// Vendor and product must fit 16 bits.
std::optional<HidId> parseHidId(const char* text);

// The USB port a usb_device sits on, as its sysfs name gives it ("1-1.2"):
// busnum, '-', devpath (dotted port numbers). It stays the same while the
// device re-enumerates on that port, e.g. into its bootloader and back.
// Null, empty, malformed or longer than `limit` - 1 characters: nothing.
std::optional<std::string> parseUsbPortPath(const char* busnum, const char* devpath,
                                            size_t limit);

// The strings a node's parents give; null when absent.
struct InterfaceStrings {
    const char* idVendor = nullptr;          // usb_device
    const char* idProduct = nullptr;         // usb_device
    const char* bcdDevice = nullptr;         // usb_device
    const char* bInterfaceNumber = nullptr;  // usb_interface
    const char* hidName = nullptr;           // hid: HID_NAME property
    const char* usbProduct = nullptr;        // usb_device: product
};

// Fills an arrival's identity (all three USB values, or none) and its
// description (HID_NAME, else the USB product string).
void describeInterface(const InterfaceStrings& strings, DeviceEvent& event);

// Turns udev monitor events into device events, and keeps the handle
// registrations: Linux has no query-remove, so a registered handle learns of
// its node's removal from the removal itself.
class UdevTranslator {
public:
    // Null when the event carries nothing for the watcher. `strings` is
    // asked only for an arrival. A removal queues one HandleRemoveComplete
    // per registration on its node and ends those registrations.
    std::optional<DeviceEvent> translate(const char* action, const char* devnode,
                                         const std::function<InterfaceStrings()>& strings);
    // The oldest queued handle event, if any.
    std::optional<DeviceEvent> takeQueued();
    bool holdsQueued() const { return !queued_.empty(); }

    // 0 when refused (no handle or no path).
    intptr_t registerHandle(int handle, const std::string& path);
    void unregisterHandle(intptr_t registration);

private:
    std::deque<DeviceEvent> queued_;
    std::map<intptr_t, std::string> registrations_;  // registration -> node
    intptr_t nextRegistration_ = 1;
};

}  // namespace platform
