// The product's device-event source: a libudev monitor on subsystem hidraw.
// Events come from udevd (the "udev" group), so a node has its permissions
// applied by the time its arrival is seen.
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "platform/device_events.h"

namespace platform {
namespace {

// A sysfs attribute in hex ("3a1f", "0105", "02"), as USB attributes are.
bool readHex(udev_device* device, const char* name, unsigned long limit, unsigned long* out) {
    if (device == nullptr) return false;
    const char* text = udev_device_get_sysattr_value(device, name);
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 16);
    if (errno != 0 || end == text || value > limit) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
    if (*end != '\0') return false;
    *out = value;
    return true;
}

bool nonEmpty(const char* text) {
    return text != nullptr && *text != '\0';
}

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
        if (!queued_.empty()) return take();
        // The monitor's socket is non-blocking: null means nothing pending.
        // Events that carry nothing for the watcher (no node, other
        // actions) are skipped.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            std::optional<DeviceEvent> event = translate(device);
            udev_device_unref(device);
            if (event) return event;
        }
        return std::nullopt;
    }

    int readyHandle() const override { return udev_monitor_get_fd(monitor_); }
    bool holdsEvents() const override { return !queued_.empty(); }

    int openInterfaceHandle(const std::string& path) override {
        return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    }

    void closeInterfaceHandle(int handle) override {
        if (handle >= 0) ::close(handle);
    }

    intptr_t registerHandle(int handle, const std::string& path) override {
        if (handle < 0 || path.empty()) return 0;
        intptr_t registration = nextRegistration_++;
        registrations_.emplace(registration, Registration{handle, path});
        return registration;
    }

    void unregisterHandle(intptr_t registration) override { registrations_.erase(registration); }

private:
    DeviceEvent take() {
        DeviceEvent event = std::move(queued_.front());
        queued_.pop_front();
        return event;
    }

    std::optional<DeviceEvent> translate(udev_device* device) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action == nullptr || !nonEmpty(node)) return std::nullopt;
        DeviceEvent event;
        event.path = node;
        if (std::strcmp(action, "add") == 0) {
            event.kind = DeviceEventKind::InterfaceArrival;
            describe(device, event);
            return event;
        }
        if (std::strcmp(action, "remove") == 0) {
            event.kind = DeviceEventKind::InterfaceRemoval;
            // Linux has no query-remove: a handle on a removed node learns of
            // it when the removal is complete. A registration ends with it.
            for (auto it = registrations_.begin(); it != registrations_.end();) {
                if (it->second.path == event.path) {
                    DeviceEvent handleEvent;
                    handleEvent.kind = DeviceEventKind::HandleRemoveComplete;
                    handleEvent.path = it->second.path;
                    handleEvent.registration = it->first;
                    queued_.push_back(std::move(handleEvent));
                    it = registrations_.erase(it);
                } else {
                    ++it;
                }
            }
            return event;
        }
        return std::nullopt;
    }

    // Identity and description from the node's parents (the parent handles
    // belong to the child and are not unreferenced).
    static void describe(udev_device* device, DeviceEvent& event) {
        udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
        udev_device* intf =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);

        unsigned long vendor = 0, product = 0, release = 0, number = 0;
        if (readHex(usb, "idVendor", 0xFFFF, &vendor) &&
            readHex(usb, "idProduct", 0xFFFF, &product) &&
            readHex(usb, "bcdDevice", 0xFFFF, &release)) {
            event.hasIdentity = true;
            event.vendorId = static_cast<uint16_t>(vendor);
            event.productId = static_cast<uint16_t>(product);
            event.releaseNumber = static_cast<uint16_t>(release);
            if (readHex(intf, "bInterfaceNumber", 0xFF, &number))
                event.interfaceNumber = static_cast<int>(number);
        }

        const char* name = hid ? udev_device_get_property_value(hid, "HID_NAME") : nullptr;
        const char* productName = usb ? udev_device_get_sysattr_value(usb, "product") : nullptr;
        if (nonEmpty(name))
            event.description = name;
        else if (nonEmpty(productName))
            event.description = productName;
    }

    udev* udev_;
    udev_monitor* monitor_;
    std::deque<DeviceEvent> queued_;  // handle events that follow a removal
    struct Registration {
        int handle;
        std::string path;
    };
    std::map<intptr_t, Registration> registrations_;
    intptr_t nextRegistration_ = 1;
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
