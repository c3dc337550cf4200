#include "update/failure.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/timing.h"
#include "update/restart_check.h"

namespace update {

namespace {

// How often a failed device is looked for on the bus, 1 ms apart.
constexpr int kGoneLooks = 200;

std::string format(const char* pattern, uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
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

// `pattern` with %1..%9 replaced by `values`, which are inserted as they are
// (a system's error text may hold a '%' of its own). Translated patterns put
// the placeholders in their own order.
std::string fill(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const size_t index = static_cast<size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            out += values.begin()[index];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string number(uint32_t value) {
    return std::to_string(value);
}

std::string stepText(const Failure& o, TextLookup look) {
    const std::string image = number(static_cast<uint32_t>(o.image));
    switch (o.step) {
        case Step::BootloaderEntry:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "bootloader entry"));
        case Step::BootloaderWait:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "waiting for the bootloader"));
        case Step::Start:
            //: The step of the update's Start command (the command's name).
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "Start"));
        case Step::ImageLength:
            if (!o.image) return look(ZORVIK_TRANSLATE_NOOP("zorvik", "image length"));
            //: %1: which of the two firmware images, 1 or 2.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "image %1 length")), {image});
        case Step::DataFrame:
            if (!o.image)
                //: %1: the frame's number, %2: the image's number of frames.
                return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "data frame %1 of %2")),
                            {number(o.frame), number(o.frames)});
            //: %1: the frame's number, %2: the image's number of frames, %3:
            //: which of the two firmware images, 1 or 2.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "data frame %1 of %2 (image %3)")),
                        {number(o.frame), number(o.frames), image});
        case Step::ImageEnd:
            if (!o.image) return look(ZORVIK_TRANSLATE_NOOP("zorvik", "image end"));
            //: %1: which of the two firmware images, 1 or 2.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "image %1 end")), {image});
        case Step::Restart:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "restart"));
    }
    return "?";
}

std::string mismatchText(const Mismatch& m, TextLookup look) {
    switch (m.field) {
        case Mismatch::Tag:
            //: %1, %2: the reply's tag and the one expected, as the device sent them.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "reply with tag %1, expected %2")),
                        {tagText(m.seen), tagText(m.expected)});
        case Mismatch::CommandWord:
            //: %1, %2: the reply's command word and the one expected, in hex.
            return fill(
                look(ZORVIK_TRANSLATE_NOOP("zorvik", "reply with command word %1, expected %2")),
                {format("0x%04X", m.seen), format("0x%04X", m.expected)});
        case Mismatch::Status:
            //: %1, %2: the reply's status and the one expected, in hex.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "reply with status %1, expected %2")),
                        {format("0x%02X", m.seen), format("0x%02X", m.expected)});
        case Mismatch::Checksum:
            //: %1: the device's checksum of the image, %2: the updater's, in hex.
            return fill(look(ZORVIK_TRANSLATE_NOOP(
                            "zorvik", "the device's checksum %1 differs from ours %2")),
                        {format("%04X", m.seen), format("%04X", m.expected)});
        case Mismatch::Sequence:
            //: %1: the frame number the device acknowledged, %2: the one sent.
            return fill(
                look(ZORVIK_TRANSLATE_NOOP("zorvik", "acknowledgement for frame %1, expected %2")),
                {number(m.seen), number(m.expected)});
    }
    return "?";
}

std::string causeText(const Failure& o, TextLookup look) {
    switch (o.cause) {
        case Cause::NoSingleDevice:
            //: %1: how many devices were found (never 1).
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "%1 devices listed, expected 1")),
                        {number(o.count)});
        case Cause::OpenFailed:
            if (o.systemError.empty())
                return look(ZORVIK_TRANSLATE_NOOP("zorvik", "the device could not be opened"));
            //: %1: the system's error text, kept in its own language.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "the device could not be opened: %1")),
                        {o.systemError});
        case Cause::WriteFailed:
            //: %1: the system's error text, kept in its own language.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "the write failed: %1")),
                        {o.systemError});
        case Cause::ReadFailed:
            //: %1: the system's error text, kept in its own language.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "the read failed: %1")),
                        {o.systemError});
        case Cause::DeviceGone:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "the device is gone"));
        case Cause::NoReply:
            //: %1: how many times the device was asked for its reply, 1 ms apart.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "no reply after %1 polls")),
                        {number(o.count)});
        case Cause::WrongReply:
            return mismatchText(o.mismatch, look);
        case Cause::BootloaderAbsent:
            //: %1: how many times the bootloader was searched for.
            return fill(look(ZORVIK_TRANSLATE_NOOP(
                            "zorvik", "the bootloader did not appear after %1 attempts")),
                        {number(o.count)});
        case Cause::NotListed:
            //: %1: a number of seconds ("s" is the unit's symbol).
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "not listed within %1 s")),
                        {number(o.count)});
        case Cause::NoImage:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "no firmware image"));
        case Cause::BackInBootloader:
            return look(ZORVIK_TRANSLATE_NOOP("zorvik", "came back in its bootloader"));
        case Cause::Indistinct:
            //: The updated device has no USB port to know it by, so a device that
            //: came back may be another one of its kind.
            return look(ZORVIK_TRANSLATE_NOOP(
                "zorvik", "a device came back that cannot be told apart from another of its kind"));
        case Cause::InputFlood:
            //: %1: how many input reports the device sent unasked before the
            //: command could be written.
            return fill(look(ZORVIK_TRANSLATE_NOOP(
                            "zorvik", "the device kept sending input: %1 reports before the command")),
                        {number(o.count)});
        case Cause::NotBack: {
            const LimitAmount limit = limitAmount(static_cast<int>(o.count));
            const std::string amount = std::to_string(limit.count);
            if (limit.seconds)
                //: %1: a number of seconds ("s" is the unit's symbol).
                return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "did not come back within %1 s")),
                            {amount});
            //: %1: a number of milliseconds ("ms" is the unit's symbol).
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "did not come back within %1 ms")),
                        {amount});
        }
        case Cause::OtherVersion:
            //: %1: the firmware version the device came back with, %2: the one
            //: written, both as four hex digits.
            return fill(look(ZORVIK_TRANSLATE_NOOP("zorvik", "came back with firmware %1, not %2")),
                        {format("%04X", o.mismatch.seen), format("%04X", o.mismatch.expected)});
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

std::string describe(const Failure& failure, TextLookup lookup) {
    //: The failed step (%1) and what went wrong there (%2).
    const std::string line = fill(lookup(ZORVIK_TRANSLATE_NOOP("zorvik", "%1: %2")),
                                  {stepText(failure, lookup), causeText(failure, lookup)});
    if (!failure.replug) return line;
    //: %1: the failed step and its cause; the advice follows. No final stop.
    return fill(
        lookup(ZORVIK_TRANSLATE_NOOP("zorvik", "%1; unplug it, plug it in again and retry")),
        {line});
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
