// The product's device-event source: a libudev monitor on subsystem hidraw.
// Events come from udevd (the "udev" group), so a node has its permissions
// applied by the time its arrival is seen.
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <string>

#include "platform/device_events.h"
#include "platform/udev_strings.h"

namespace platform {
namespace {

class UdevEventSource final : public DeviceEventSource {
public:
    UdevEventSource(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}
    ~UdevEventSource() override {
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }
    UdevEventSource(const UdevEventSource&) = delete;
    UdevEventSource& operator=(const UdevEventSource&) = delete;

    std::optional<DeviceEvent> next() override {
        if (auto queued = translator_.takeQueued()) return queued;
        // The monitor's socket is non-blocking: null means nothing pending.
        // Events that carry nothing for the watcher (no node, other
        // actions) are skipped.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            std::optional<DeviceEvent> event = translator_.translate(
                udev_device_get_action(device), udev_device_get_devnode(device),
                [device] { return interfaceStrings(device); });
            udev_device_unref(device);
            if (event) return event;
        }
        return std::nullopt;
    }

    int readyHandle() const override { return udev_monitor_get_fd(monitor_); }
    bool holdsEvents() const override { return translator_.holdsQueued(); }

    int openInterfaceHandle(const std::string& path) override {
        return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    }

    void closeInterfaceHandle(int handle) override {
        if (handle >= 0) ::close(handle);
    }

    intptr_t registerHandle(int handle, const std::string& path) override {
        return translator_.registerHandle(handle, path);
    }

    void unregisterHandle(intptr_t registration) override {
        translator_.unregisterHandle(registration);
    }

private:
    // The strings of the node's parents (the parent handles belong to the
    // child and are not unreferenced).
    static InterfaceStrings interfaceStrings(udev_device* device) {
        udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
        udev_device* intf =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        InterfaceStrings strings;
        if (usb) {
            strings.idVendor = udev_device_get_sysattr_value(usb, "idVendor");
            strings.idProduct = udev_device_get_sysattr_value(usb, "idProduct");
            strings.bcdDevice = udev_device_get_sysattr_value(usb, "bcdDevice");
            strings.usbProduct = udev_device_get_sysattr_value(usb, "product");
        }
        if (intf)
            strings.bInterfaceNumber = udev_device_get_sysattr_value(intf, "bInterfaceNumber");
        if (hid) strings.hidName = udev_device_get_property_value(hid, "HID_NAME");
        return strings;
    }

    udev* udev_;
    udev_monitor* monitor_;
    UdevTranslator translator_;
};

}  // namespace

std::unique_ptr<DeviceEventSource> createDeviceEventSource() {
    udev* context = udev_new();
    if (context == nullptr) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevEventSource>(context, monitor);
}

}  // namespace platform
