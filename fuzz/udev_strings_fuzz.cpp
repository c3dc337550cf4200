// Reading udev and sysfs strings: hex attributes and HID_ID against an
// independent reading, round trips of the kernel's formats, refusal of
// malformed forms, and the translation of monitor events with its handle
// registrations.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/udev_strings.h"

using platform::DeviceEvent;
using platform::DeviceEventKind;

namespace {

// Explicit ranges take a plain char as it is. A negative char simply fails every test, where
// isxdigit would need a cast to unsigned char first.
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits only, any count: the value, or none when it passes limit.
std::optional<unsigned long> valueOf(const std::string& digits, unsigned long limit) {
    // Leading zeros are not counted as digits, so the length test below sees significant ones
    // only. For "00ab" first is 2. For "000" nothing is found, and min turns npos into the size,
    // 3.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    // Sixteen hex digits fill 64 bits, so stoull cannot overflow and throw. A long run such as
    // "0000000000000000ff" still reads as 255, because only two of its digits count.
    if (digits.size() - first > 16) return std::nullopt;
    // An all-zero run leaves an empty substring, on which stoull would throw, so it is taken as 0
    // here. An empty string would also give 0, which is why both callers refuse empty digits
    // first.
    const unsigned long long value =
        first == digits.size() ? 0 : std::stoull(digits.substr(first), nullptr, 16);
    // The comparison comes before the cast: a value within limit fits unsigned long even where
    // that type has 32 bits.
    if (value > limit) return std::nullopt;
    return static_cast<unsigned long>(value);
}

// Blanks, hex digits, then blanks or newlines: nothing else.
std::optional<unsigned long> referenceHex(const std::string& text, unsigned long limit) {
    // A newline is not skipped in front, only behind. "\n12" therefore begins at the newline,
    // finds no digit there and is refused, while " 12\n" reads as 0x12.
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    size_t end = begin;
    while (end < text.size() && isHex(text[end])) ++end;
    if (end == begin) return std::nullopt;
    // When the digits reach the end of the text the search returns npos and the text is accepted.
    // "12 3" is refused, because the 3 behind the blank is neither a blank nor a newline.
    if (text.find_first_not_of(" \t\n", end) != std::string::npos) return std::nullopt;
    return valueOf(text.substr(begin, end - begin), limit);
}

// Splits at each colon and accepts exactly three non-empty fields of hex digits, with no blanks or
// newline anywhere. "0003:00001234:0000ABCD" gives vendor 0x1234 and product 0xABCD.
std::optional<platform::HidId> referenceHidId(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        fields.push_back(text.substr(start, colon - start));
    // The rest after the last colon counts as a field even when empty. "3:1:" thus has three
    // fields and fails as empty, and "3:1:2:" has four and fails on the count.
    fields.push_back(text.substr(start));
    if (fields.size() != 3) return std::nullopt;
    for (const auto& field : fields)
        if (field.empty() || !std::all_of(field.begin(), field.end(), isHex)) return std::nullopt;
    // The first field is only checked to fit 32 bits. Its value is not part of the result.
    if (!valueOf(fields[0], 0xFFFFFFFF)) return std::nullopt;
    // Eight digits are fine as long as the value fits 16 bits. "00010000" is refused here, where
    // the cast below alone would have turned it into 0.
    auto vendor = valueOf(fields[1], 0xFFFF);
    auto product = valueOf(fields[2], 0xFFFF);
    if (!vendor || !product) return std::nullopt;
    return platform::HidId{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
}

// The pattern must hold exactly one conversion for an unsigned long. Output is cut at 63
// characters, far above the 16 digits and few extra characters of the patterns used here.
std::string format(const char* pattern, unsigned long value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void checkHex(FuzzedDataProvider& in) {
    // The last limit is random and is drawn even when the index then picks a fixed one, so the
    // bytes consumed here do not depend on that choice.
    const unsigned long limits[] = {0xFF, 0xFFFF, 0xFFFFFFFF, in.ConsumeIntegral<unsigned long>()};
    const unsigned long limit = limits[in.ConsumeIntegralInRange(0, 3)];

    // Anything at all reads as the reference reads it.
    const std::string text = in.ConsumeRandomLengthString(24).c_str();
    // The c_str() above cut the text at its first NUL. Without that the reference would see
    // characters that a reader of a C string never reaches, and the two could differ for no good
    // reason.
    const auto parsed = platform::parseSysfsHex(text.c_str(), limit);
    FUZZ_CHECK(parsed == referenceHex(text, limit));

    // The kernel's forms come back as written, and only within the limit.
    const unsigned long value =
        in.ConsumeIntegral<unsigned long>() >> in.ConsumeIntegralInRange(0, 63);
    // The widths are minimums and the case of the letters varies. With "%02lX\n" the value 0xA is
    // written "0A\n", and 0xABC is written "ABC\n".
    const char* patterns[] = {"%lx", "%04lx\n", "%02lX\n", " %lx\t\n", "%016lx"};
    const std::string written = format(patterns[in.ConsumeIntegralInRange(0, 4)], value);
    const auto back = platform::parseSysfsHex(written.c_str(), limit);
    // The shift by up to 63 bits spreads the values over all magnitudes, so this branch is met
    // even for limit 0xFF. Malformed forms are tried only here, where the number itself fits, so
    // that a refusal can come from the form alone.
    if (value <= limit) {
        FUZZ_CHECK(back && *back == value);
        // Forms strtoul would take, and the kernel never writes.
        for (const char* malformed : {"0x%lx", "+%lx", "-%lx", "%lx!", "%lx 1", "\n%lx"})
            FUZZ_CHECK(!platform::parseSysfsHex(format(malformed, value).c_str(), limit));
    } else {
        FUZZ_CHECK(!back);
    }
    FUZZ_CHECK(!platform::parseSysfsHex(nullptr, limit));
}

void checkHidId(FuzzedDataProvider& in) {
    // Cut at the first NUL for the same reason as in checkHex: both readings must see the same
    // characters.
    const std::string text = in.ConsumeRandomLengthString(40).c_str();
    const auto parsed = platform::parseHidId(text.c_str());
    const auto reference = referenceHidId(text);
    // Presence is compared first, so that reference may be dereferenced below whenever parsed
    // holds a value.
    FUZZ_CHECK(parsed.has_value() == reference.has_value());
    if (parsed)
        FUZZ_CHECK(parsed->vendorId == reference->vendorId &&
                   parsed->productId == reference->productId);

    // Drawn as 16 bits, so "%04X" writes exactly four digits and the first field is never the
    // cause of a refusal.
    const uint32_t bus = in.ConsumeIntegral<uint16_t>();
    // The random shift puts values on both sides of 0xFFFF, the largest ID that is accepted.
    const uint32_t vendor = in.ConsumeIntegral<uint32_t>() >> in.ConsumeIntegralInRange(0, 31);
    const uint32_t product = in.ConsumeIntegral<uint32_t>() >> in.ConsumeIntegralInRange(0, 31);
    char written[64];
    std::snprintf(written, sizeof written, "%04X:%08X:%08X", bus, vendor, product);
    const auto back = platform::parseHidId(written);
    // Eight digits alone must not cause a refusal, but a value past 16 bits must: vendor 0x1234 is
    // written "00001234" and comes back, while 0x10000 is written "00010000" and gives nothing.
    FUZZ_CHECK(back.has_value() == (vendor <= 0xFFFF && product <= 0xFFFF));
    if (back) FUZZ_CHECK(back->vendorId == vendor && back->productId == product);
    FUZZ_CHECK(!platform::parseHidId(nullptr));
}

// One parent string: absent, as sysfs writes a value, or anything.
struct Attribute {
    bool present = false;
    // Stays empty while present is false. The description check in checkTranslation relies on
    // this.
    std::string text;
    // The pointer is into text, so it is valid only while this object lives and text is unchanged.
    const char* get() const { return present ? text.c_str() : nullptr; }
};

// Absent in one case of four, arbitrary text in one, and the formatted number in the other two.
// The arbitrary text may be empty, which differs from absent: get() then returns "" and not null.
Attribute attribute(FuzzedDataProvider& in, const char* pattern, unsigned long range) {
    Attribute a;
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            break;
        case 1:
            a.present = true;
            a.text = in.ConsumeRandomLengthString(12).c_str();
            break;
        default:
            a.present = true;
            a.text = format(pattern, in.ConsumeIntegralInRange<unsigned long>(0, range));
    }
    return a;
}

// busnum (1 to 3 decimal digits) and devpath (port numbers joined by single
// dots), each with blanks or newlines behind: "busnum-devpath" if it fits.
std::optional<std::string> referencePortPath(const std::string& busnum, const std::string& devpath,
                                             size_t limit) {
    // Only the end is trimmed. A leading blank stays and fails the digits test, and text of blanks
    // alone becomes empty and fails it too.
    const auto trimmed = [](std::string text) {
        const size_t end = text.find_last_not_of(" \t\n");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    };
    const std::string bus = trimmed(busnum), ports = trimmed(devpath);
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    // The bus is limited by its number of digits, not by its value, so "000" and "999" both pass.
    if (!digits(bus) || bus.size() > 3) return std::nullopt;
    size_t start = 0;
    // Each piece between dots must be a non-empty run of digits. This refuses ".1", "1..2" and,
    // through the test after the loop, "1.".
    for (size_t dot; (dot = ports.find('.', start)) != std::string::npos; start = dot + 1)
        if (!digits(ports.substr(start, dot - start))) return std::nullopt;
    if (!digits(ports.substr(start))) return std::nullopt;
    const std::string path = bus + "-" + ports;
    // The limit leaves room for a terminating NUL. "3-1.4" has five characters and needs a limit
    // of at least 6, and a limit of 0 refuses everything.
    if (path.size() >= limit) return std::nullopt;
    return path;
}

void checkPortPath(FuzzedDataProvider& in) {
    const size_t limit = in.ConsumeIntegralInRange<size_t>(0, 48);
    // Anything at all reads as the reference reads it.
    const std::string busnum = in.ConsumeRandomLengthString(6).c_str();
    const std::string devpath = in.ConsumeRandomLengthString(24).c_str();
    FUZZ_CHECK(platform::parseUsbPortPath(busnum.c_str(), devpath.c_str(), limit) ==
               referencePortPath(busnum, devpath, limit));
    FUZZ_CHECK(!platform::parseUsbPortPath(nullptr, devpath.c_str(), limit));
    FUZZ_CHECK(!platform::parseUsbPortPath(busnum.c_str(), nullptr, limit));
    // The kernel's form ("3\n", "1.4.2\n") comes back without its newlines.
    const unsigned bus = in.ConsumeIntegralInRange(1u, 127u);
    std::string ports = std::to_string(in.ConsumeIntegralInRange(1u, 15u));
    for (int depth = in.ConsumeIntegralInRange(0, 6); depth > 0; --depth)
        ports += "." + std::to_string(in.ConsumeIntegralInRange(1u, 15u));
    const std::string expected = std::to_string(bus) + "-" + ports;
    // The longest path built here has a three-digit bus, a dash, seven two-digit ports and six
    // dots, 24 characters in all. A limit of 40 can therefore never be the reason for a refusal.
    const auto parsed = platform::parseUsbPortPath((std::to_string(bus) + "\n").c_str(),
                                                   (ports + "\n").c_str(), 40);
    FUZZ_CHECK(parsed && *parsed == expected);
}

void checkTranslation(FuzzedDataProvider& in) {
    // One translator serves the whole loop, so registrations made in one step are still there for
    // a removal many steps later.
    platform::UdevTranslator translator;
    const std::vector<std::string> nodes = {"/dev/hidraw0", "/dev/hidraw1", ""};
    std::map<intptr_t, std::string> registered;  // what the translator should hold
    // Keeps withdrawn registrations too, so a value handed out a second time is noticed even after
    // its first use has ended.
    std::set<intptr_t> handedOut;

    // Ends because picking a node takes at least one byte in every round.
    while (in.remaining_bytes() > 0) {
        const std::string& node = nodes[in.ConsumeIntegralInRange<size_t>(0, nodes.size() - 1)];
        const bool nullNode = in.ConsumeIntegralInRange(0, 15) == 0;
        const char* devnode = nullNode ? nullptr : node.c_str();
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0: {  // a handle registration
                const int handle = in.ConsumeIntegralInRange(-1, 40);
                const intptr_t registration = translator.registerHandle(handle, node);
                // 0 stands for no registration, so the model records nothing. Handle 0 is a valid
                // handle and takes the other branch, and the same handle may be registered
                // repeatedly, with a new value each time.
                if (handle < 0 || node.empty()) {
                    FUZZ_CHECK(registration == 0);
                } else {
                    FUZZ_CHECK(registration != 0 && handedOut.insert(registration).second);
                    registered[registration] = node;
                }
                break;
            }
            case 1: {  // one withdrawn, or one that never was
                intptr_t registration = in.ConsumeIntegralInRange<intptr_t>(0, 64);
                if (!registered.empty() && in.ConsumeBool())
                    registration = std::next(registered.begin(), in.ConsumeIntegralInRange<size_t>(
                                                                     0, registered.size() - 1))
                                       ->first;
                // May be given a live value, one withdrawn earlier, 0 or a number never handed
                // out. Erasing an unknown key from the model does nothing, and the next removal of
                // the node shows whether the translator agrees.
                translator.unregisterHandle(registration);
                registered.erase(registration);
                break;
            }
            case 2: {  // arrival
                // Numbers up to 0x1FFFF exceed 16 bits about half the time, so well-formed but too
                // large values are common. The interface number below does the same with its limit
                // of 0xFF.
                const Attribute vendor = attribute(in, "%04lx\n", 0x1FFFF);
                const Attribute product = attribute(in, "%04lx\n", 0x1FFFF);
                const Attribute release = attribute(in, "%04lx\n", 0x1FFFF);
                const Attribute number = attribute(in, "%02lx\n", 0x1FF);
                const Attribute name = attribute(in, "Zorvik %lu", 9);
                const Attribute usbProduct = attribute(in, "Receiver %lu", 9);
                bool asked = false;
                // The lambda hands out pointers into the Attribute objects above, which live to
                // the end of this case. asked records whether it ran at all: without a node the
                // parents must not be read.
                auto event = translator.translate("add", devnode, [&] {
                    asked = true;
                    platform::InterfaceStrings s;
                    s.idVendor = vendor.get();
                    s.idProduct = product.get();
                    s.bcdDevice = release.get();
                    s.bInterfaceNumber = number.get();
                    s.hidName = name.get();
                    s.usbProduct = usbProduct.get();
                    return s;
                });
                if (devnode == nullptr || node.empty()) {
                    FUZZ_CHECK(!event && !asked);
                    break;
                }
                FUZZ_CHECK(event && event->kind == DeviceEventKind::InterfaceArrival);
                FUZZ_CHECK(event->path == node);
                auto v = referenceHex(vendor.text, 0xFFFF);
                auto p = referenceHex(product.text, 0xFFFF);
                auto r = referenceHex(release.text, 0xFFFF);
                // Identity is all or nothing. A missing or unreadable release alone is enough to
                // drop a valid vendor and product.
                const bool identity =
                    vendor.present && product.present && release.present && v && p && r;
                FUZZ_CHECK(event->hasIdentity == identity);
                if (identity) {
                    FUZZ_CHECK(event->vendorId == *v && event->productId == *p &&
                               event->releaseNumber == *r);
                    // The interface number is optional. If it is absent, malformed or too large,
                    // such as "1ff\n", the event keeps its identity and carries -1.
                    auto n = number.present ? referenceHex(number.text, 0xFF) : std::nullopt;
                    FUZZ_CHECK(event->interfaceNumber == (n ? static_cast<int>(*n) : -1));
                } else {
                    FUZZ_CHECK(event->vendorId == 0 && event->productId == 0 &&
                               event->releaseNumber == 0 && event->interfaceNumber == -1);
                }
                // A present but empty HID name counts as none and gives way to the USB product
                // string. If both are empty the event has no description, rather than an empty
                // one.
                const Attribute& described =
                    !name.text.empty() ? name : usbProduct;  // an absent one has empty text
                if (described.text.empty())
                    FUZZ_CHECK(!event->description);
                else
                    FUZZ_CHECK(event->description == described.text);
                break;
            }
            case 3: {  // removal: one handle event per registration on the node
                // The string literal is a non-null pointer, so its negation is false and the check
                // fails if this lambda is ever called.
                auto event = translator.translate("remove", devnode, [] {
                    FUZZ_CHECK(!"a removal reads no parents");
                    return platform::InterfaceStrings{};
                });
                if (devnode == nullptr || node.empty()) {
                    FUZZ_CHECK(!event);
                    break;
                }
                FUZZ_CHECK(event && event->kind == DeviceEventKind::InterfaceRemoval);
                FUZZ_CHECK(event->path == node && !event->hasIdentity);
                // The node's registrations leave the model as they are collected, since a removal
                // ends them. A second removal of the same node must then queue nothing.
                std::set<intptr_t> expected;
                for (auto it = registered.begin(); it != registered.end();) {
                    if (it->second == node) {
                        expected.insert(it->first);
                        it = registered.erase(it);
                    } else {
                        ++it;
                    }
                }
                // The order of the queued events is left open, as sets are compared, but a
                // repeated one fails at insert. The queue is drained completely, which the default
                // case depends on.
                std::set<intptr_t> queued;
                while (auto handleEvent = translator.takeQueued()) {
                    FUZZ_CHECK(handleEvent->kind == DeviceEventKind::HandleRemoveComplete);
                    FUZZ_CHECK(handleEvent->path == node);
                    FUZZ_CHECK(queued.insert(handleEvent->registration).second);
                }
                FUZZ_CHECK(queued == expected);
                break;
            }
            default: {  // anything else udev says about a node
                const std::string action = in.ConsumeRandomLengthString(8).c_str();
                // Random text can spell either word. Letting "remove" through would end
                // registrations that the model still holds.
                if (action == "add" || action == "remove") break;
                FUZZ_CHECK(!translator.translate(action.c_str(), devnode,
                                                 [] { return platform::InterfaceStrings{}; }));
                FUZZ_CHECK(!translator.takeQueued());
            }
        }
    }
}

}  // namespace

// checkTranslation has to come last because it loops until the input is used up. The checks before
// it also run on empty input, where the provider returns default values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    checkHex(in);
    checkHidId(in);
    checkPortPath(in);
    checkTranslation(in);
    return 0;
}
