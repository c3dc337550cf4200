#include "update/failure.h"

#include <cstdio>
#include <cstring>

#include "platform/timing.h"
#include "update/restart_check.h"

namespace update {

namespace {

// How often a failed device is looked for on the bus, 1 ms apart.
constexpr int kGoneLooks = 200;

std::string format(const char* pattern, uint32_t first, uint32_t second = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

// A tag as its four characters when they are printable, else in hex.
std::string tagText(uint32_t tag) {
    std::string text = "\"";
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i));
        if (c < 0x20 || c > 0x7E) return format("0x%08X", tag);
        text += c;
    }
    return text + "\"";
}

std::string stepText(const Failure& o) {
    const std::string image = o.image ? "image " + std::to_string(o.image) + " " : "image ";
    switch (o.step) {
        case Step::BootloaderEntry:
            return "bootloader entry";
        case Step::BootloaderWait:
            return "waiting for the bootloader";
        case Step::Start:
            return "Start";
        case Step::ImageLength:
            return image + "length";
        case Step::DataFrame:
            return format("data frame %u of %u", o.frame, o.frames) +
                   (o.image ? " (image " + std::to_string(o.image) + ")" : "");
        case Step::ImageEnd:
            return image + "end";
        case Step::Restart:
            return "restart";
    }
    return "?";
}

std::string mismatchText(const Mismatch& m) {
    switch (m.field) {
        case Mismatch::Tag:
            return "reply with tag " + tagText(m.seen) + ", expected " + tagText(m.expected);
        case Mismatch::CommandWord:
            return format("reply with command word 0x%04X, expected 0x%04X", m.seen, m.expected);
        case Mismatch::Status:
            return format("reply with status 0x%02X, expected 0x%02X", m.seen, m.expected);
        case Mismatch::Checksum:
            return format("the device's checksum %04X differs from ours %04X", m.seen, m.expected);
        case Mismatch::Sequence:
            return format("acknowledgement for frame %u, expected %u", m.seen, m.expected);
    }
    return "?";
}

std::string causeText(const Failure& o) {
    switch (o.cause) {
        case Cause::NoSingleDevice:
            return format("%u devices listed, expected 1", o.count);
        case Cause::OpenFailed:
            return "the device could not be opened" +
                   (o.systemError.empty() ? std::string() : ": " + o.systemError);
        case Cause::WriteFailed:
            return "the write failed: " + o.systemError;
        case Cause::ReadFailed:
            return "the read failed: " + o.systemError;
        case Cause::DeviceGone:
            return "the device is gone";
        case Cause::NoReply:
            return format("no reply after %u polls", o.count);
        case Cause::WrongReply:
            return mismatchText(o.mismatch);
        case Cause::BootloaderAbsent:
            return format("the bootloader did not appear after %u attempts", o.count);
        case Cause::NotListed:
            return format("not listed within %u s", o.count);
        case Cause::NoImage:
            return "no firmware image";
        case Cause::BackInBootloader:
            return "came back in its bootloader";
        case Cause::NotBack:
            return "did not come back within " + limitText(static_cast<int>(o.count));
        case Cause::OtherVersion:
            return format("came back with firmware %04X, not %04X", o.mismatch.seen,
                          o.mismatch.expected);
    }
    return "?";
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether the node of the listed record for `device` is still enumerated.
bool stillOnBus(std::mutex& listedLock, const std::list<std::unique_ptr<FoundDevice>>& listed,
                hid_device* device) {
    std::string path;
    uint16_t vendorId = 0, productId = 0;
    {
        std::lock_guard<std::mutex> lock(listedLock);
        for (const auto& record : listed) {
            if (record->device != device) continue;
            path = record->path;
            vendorId = record->vendorId;
            productId = record->productId;
        }
    }
    if (path.empty()) return false;
    hid_device_info* entries = hid_enumerate(vendorId, productId);
    bool present = false;
    for (hid_device_info* entry = entries; entry; entry = entry->next)
        present = present || (entry->path && path == entry->path);
    hid_free_enumeration(entries);
    return present;
}

}  // namespace

std::string describe(const Failure& failure) {
    return stepText(failure) + ": " + causeText(failure) +
           (failure.replug ? "; unplug it, plug it in again and retry" : "");
}

std::string hidErrorText(hid_device* device) {
    const wchar_t* text = hid_error(device);
    std::string out;
    for (; text && *text; ++text) appendUtf8(out, static_cast<uint32_t>(*text));
    return out;
}

Failure ioFailure(std::mutex& listedLock, const std::list<std::unique_ptr<FoundDevice>>& listed,
                  hid_device* device, Failure at, bool write) {
    // Read before anything else touches the device's error text.
    at.systemError = hidErrorText(device);
    // A read can fail on an unplugged node a moment before the node leaves
    // the enumeration: give it that moment.
    bool present = stillOnBus(listedLock, listed, device);
    for (int look = 1; present && look < kGoneLooks; ++look) {
        platform::sleepOneMs();
        present = stillOnBus(listedLock, listed, device);
    }
    if (!present) {
        at.cause = Cause::DeviceGone;
        at.systemError.clear();
    } else {
        at.cause = write ? Cause::WriteFailed : Cause::ReadFailed;
    }
    return at;
}

}  // namespace update
