/*
 * Turns the text that udev and sysfs give for a device into checked numbers and device events. The
 * parsers judge whole strings: a stray character or a value over its limit yields nothing rather
 * than a partial result. For an arrival, translate() has describeInterface() fill the event from
 * the parents' strings. For a removal it also moves matching registrations into a queue, which the
 * caller drains through takeQueued(). The queue and the registration map have no lock of their
 * own, so calls on one translator must not overlap.
 */
#include "platform/udev_strings.h"

#include <cstring>

namespace platform {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads hex digits from *text up to the first non-digit; false when there is
// none or the value passes limit (checked per digit, so it cannot wrap).
bool readDigits(const char*& text, unsigned long limit, unsigned long* out) {
    const char* start = text;
    unsigned long value = 0;
    for (int digit; (digit = hexDigit(*text)) >= 0; ++text) {
        const auto d = static_cast<unsigned long>(digit);
        // Tests value * 16 + d against limit without computing it. With limit 0xFFFF and value
        // 0xFFF, digit 0xF passes, as 0xFFF0 / 16 is 0xFFF; one more digit after 0xFFFF is
        // refused. Leading zeros cost nothing, so "00003A1F" fits 16 bits. The first test keeps
        // limit - d from wrapping.
        if (d > limit || value > (limit - d) / 16) return false;
        value = value * 16 + d;
    }
    if (text == start) return false;
    *out = value;
    return true;
}

bool nonEmpty(const char* text) {
    return text != nullptr && *text != '\0';
}

}  // namespace

std::optional<unsigned long> parseSysfsHex(const char* text, unsigned long limit) {
    if (text == nullptr) return std::nullopt;
    while (isBlank(*text)) ++text;
    unsigned long value = 0;
    if (!readDigits(text, limit, &value)) return std::nullopt;
    while (isBlank(*text) || *text == '\n') ++text;
    // Leftover text refuses the whole value: "3a1g" and "12 34" give nothing, not 3a1 or 12.
    if (*text != '\0') return std::nullopt;
    return value;
}

std::optional<UsbIdentity> parseUsbIdentity(const char* idVendor, const char* idProduct,
                                            const char* bcdDevice) {
    // The 0xFFFF limit is what lets the casts below keep each value whole.
    auto vendor = parseSysfsHex(idVendor, 0xFFFF);
    auto product = parseSysfsHex(idProduct, 0xFFFF);
    auto release = parseSysfsHex(bcdDevice, 0xFFFF);
    if (!vendor || !product || !release) return std::nullopt;
    return UsbIdentity{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product),
                       static_cast<uint16_t>(*release)};
}

std::optional<HidId> parseHidId(const char* text) {
    if (text == nullptr) return std::nullopt;
    unsigned long bus = 0, vendor = 0, product = 0;
    // The kernel writes 32-bit fields; vendor and product must fit 16 bits.
    if (!readDigits(text, 0xFFFFFFFF, &bus) || *text++ != ':' ||
        !readDigits(text, 0xFFFF, &vendor) || *text++ != ':' ||
        !readDigits(text, 0xFFFF, &product) || *text != '\0') {
        return std::nullopt;
    }
    // The bus field is read for its form alone and then dropped.
    return HidId{static_cast<uint16_t>(vendor), static_cast<uint16_t>(product)};
}

std::optional<std::string> parseUsbPortPath(const char* busnum, const char* devpath,
                                            size_t limit) {
    if (busnum == nullptr || devpath == nullptr) return std::nullopt;
    // Sysfs ends its values with a newline; libudev strips it, a raw read
    // would not.
    const auto trimmed = [](const char* text) {
        std::string value(text);
        while (!value.empty() && (isBlank(value.back()) || value.back() == '\n')) value.pop_back();
        return value;
    };
    const std::string bus = trimmed(busnum);
    const std::string ports = trimmed(devpath);
    if (bus.empty() || bus.size() > 3) return std::nullopt;
    for (char c : bus)
        if (c < '0' || c > '9') return std::nullopt;
    // Port numbers separated by single dots: "1", "1.2", "3.1.4".
    bool digitBefore = false;
    for (char c : ports) {
        if (c >= '0' && c <= '9')
            digitBefore = true;
        else if (c == '.' && digitBefore)
            digitBefore = false;
        else
            return std::nullopt;
    }
    // Refuses an empty devpath and one ending in a dot, such as "1."; a leading or doubled dot has
    // already failed in the loop.
    if (!digitBefore) return std::nullopt;
    std::string path = bus + "-" + ports;
    if (path.size() >= limit) return std::nullopt;
    return path;
}

void describeInterface(const InterfaceStrings& strings, DeviceEvent& event) {
    if (auto usb = parseUsbIdentity(strings.idVendor, strings.idProduct, strings.bcdDevice)) {
        event.hasIdentity = true;
        event.vendorId = usb->vendorId;
        event.productId = usb->productId;
        event.releaseNumber = usb->releaseNumber;
        // A missing or malformed interface number leaves the event's default in place and does not
        // undo the identity set above.
        if (auto number = parseSysfsHex(strings.bInterfaceNumber, 0xFF))
            event.interfaceNumber = static_cast<int>(*number);
    }
    if (nonEmpty(strings.hidName))
        event.description = strings.hidName;
    else if (nonEmpty(strings.usbProduct))
        event.description = strings.usbProduct;
}

std::optional<DeviceEvent> UdevTranslator::translate(
    const char* action, const char* devnode, const std::function<InterfaceStrings()>& strings) {
    if (action == nullptr || !nonEmpty(devnode)) return std::nullopt;
    DeviceEvent event;
    event.path = devnode;
    if (std::strcmp(action, "add") == 0) {
        event.kind = DeviceEventKind::InterfaceArrival;
        describeInterface(strings(), event);
        return event;
    }
    if (std::strcmp(action, "remove") == 0) {
        event.kind = DeviceEventKind::InterfaceRemoval;
        // Registration numbers only grow and the map is sorted by them, so several handles on one
        // node are queued in the order they were registered.
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            if (it->second == event.path) {
                DeviceEvent handleEvent;
                handleEvent.kind = DeviceEventKind::HandleRemoveComplete;
                handleEvent.path = it->second;
                handleEvent.registration = it->first;
                queued_.push_back(std::move(handleEvent));
                // With the entry gone, a later node that reuses this path does not trigger the old
                // registration.
                it = registrations_.erase(it);
            } else {
                ++it;
            }
        }
        // The removal itself goes out first. UdevEventSource::next() looks in the queue before the
        // monitor, so the handle events follow ahead of any newer udev event.
        return event;
    }
    return std::nullopt;
}

std::optional<DeviceEvent> UdevTranslator::takeQueued() {
    if (queued_.empty()) return std::nullopt;
    DeviceEvent event = std::move(queued_.front());
    queued_.pop_front();
    return event;
}

intptr_t UdevTranslator::registerHandle(int handle, const std::string& path) {
    // The handle is checked but not stored: removals match on the path alone, so it must be
    // spelled exactly as the devnode udev reports.
    if (handle < 0 || path.empty()) return 0;
    intptr_t registration = nextRegistration_++;
    registrations_.emplace(registration, path);
    return registration;
}

// Events already queued for this registration stay queued, so takeQueued() may still deliver one
// afterwards. An unknown number, 0 included, changes nothing.
void UdevTranslator::unregisterHandle(intptr_t registration) {
    registrations_.erase(registration);
}

}  // namespace platform
