// The host side of the frame protocol, written out by hand for the emulator's
// tests: it talks to an emulated device only through the HID layer's hid_*
// calls and shares no code with the updater.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_api.h"

namespace host {

using Frame = std::array<uint8_t, 64>;

constexpr uint8_t kDcdu[4] = {'D', 'C', 'D', 'U'};
constexpr uint8_t kDg23[4] = {'2', '3', 'D', 'G'};

inline Frame command(const uint8_t* tag, uint16_t word, uint32_t length = 0) {
    Frame f{};
    std::memcpy(f.data(), tag, 4);
    f[4] = static_cast<uint8_t>(word);
    f[5] = static_cast<uint8_t>(word >> 8);
    f[6] = static_cast<uint8_t>(length);
    f[7] = static_cast<uint8_t>(length >> 8);
    f[8] = static_cast<uint8_t>(length >> 16);
    f[9] = static_cast<uint8_t>(length >> 24);
    return f;
}

inline Frame dg23Switch(uint16_t entryCode) {
    Frame f = command(kDg23, 0x0022);
    f[6] = static_cast<uint8_t>(entryCode);
    f[7] = static_cast<uint8_t>(entryCode >> 8);
    return f;
}

// The data frames of an image: one buffer, a short final frame keeping the
// previous frame's bytes behind the image's end.
inline std::vector<Frame> dataFrames(const std::vector<uint8_t>& image) {
    std::vector<Frame> frames;
    Frame buffer{};
    for (size_t at = 0; at < image.size(); at += 64) {
        const size_t n = std::min<size_t>(64, image.size() - at);
        std::memcpy(buffer.data(), image.data() + at, n);
        frames.push_back(buffer);
    }
    return frames;
}

inline uint16_t checksum(const std::vector<Frame>& frames) {
    uint16_t sum = 0;
    for (const Frame& f : frames)
        for (uint8_t b : f) sum = static_cast<uint16_t>(sum + b);
    return sum;
}

inline std::vector<uint8_t> randomImage(size_t length, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> image(length);
    for (auto& b : image) b = static_cast<uint8_t>(gen());
    return image;
}

// One open device in non-blocking mode.
class Device {
public:
    explicit Device(const std::string& path) : dev_(hid_open_path(path.c_str())) {
        if (dev_) hid_set_nonblocking(dev_, 1);
    }
    ~Device() { hid_close(dev_); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool ok() const { return dev_ != nullptr; }

    int send(const Frame& frame) {
        uint8_t report[65] = {0x00};
        std::memcpy(report + 1, frame.data(), 64);
        return hid_write(dev_, report, sizeof report);
    }

    // Reads at most `polls` times, 1 ms apart. The reply, or nothing when the
    // polls ran out; -1 from the layer sets readError.
    std::optional<Frame> reply(int polls) {
        Frame buffer{};
        for (int i = 0; i < polls; ++i) {
            int n = hid_read(dev_, buffer.data(), buffer.size());
            if (n < 0) {
                readError = true;
                return std::nullopt;
            }
            if (n > 0) return buffer;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    bool readError = false;

private:
    hid_device* dev_;
};

// Where a scripted update stopped and why.
struct Outcome {
    bool ok = false;
    std::string step;  // "Start", "length 1", "data 1", "end 2", ...
    std::string why;   // "write", "read", "no reply", "tag", "command", "status",
                       // "checksum", "ack"
    std::optional<Frame> reply;
};

// Runs one update by the frame protocol: Start, then per image its length
// command, data frames and end command, then Finish. DCDU: one image, end
// reply checksum in bytes 7-8 after status 0x01. 23DG: two images, every data
// frame acknowledged by number, end reply checksum in bytes 6-7.
inline Outcome runUpdate(Device& device, bool dcdu, const std::vector<std::vector<uint8_t>>& images,
                         int polls = 100) {
    const uint8_t* tag = dcdu ? kDcdu : kDg23;
    Outcome out;
    auto fail = [&](std::string step, std::string why, std::optional<Frame> reply = {}) {
        out.step = std::move(step);
        out.why = std::move(why);
        out.reply = reply;
        return out;
    };
    auto checkReply = [&](const std::optional<Frame>& r, uint16_t word,
                          bool withStatus) -> const char* {
        if (device.readError) return "read";
        if (!r) return "no reply";
        if (std::memcmp(r->data(), tag, 4) != 0) return "tag";
        if ((*r)[4] != static_cast<uint8_t>(word) || (*r)[5] != static_cast<uint8_t>(word >> 8))
            return "command";
        if (withStatus && (*r)[6] != 0x01) return "status";
        return nullptr;
    };

    const uint16_t start = dcdu ? 0x0100 : 0xFF01;
    if (device.send(command(tag, start)) < 0) return fail("Start", "write");
    auto r = device.reply(polls);
    if (const char* why = checkReply(r, start, true)) return fail("Start", why, r);

    for (size_t i = 0; i < images.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const uint16_t lengthWord = dcdu ? 0x0200 : (i == 0 ? 0xFF02 : 0xFF05);
        const uint16_t endWord = dcdu ? 0x0300 : (i == 0 ? 0xFF03 : 0xFF06);
        const auto length = static_cast<uint32_t>(images[i].size());
        if (device.send(command(tag, lengthWord, length)) < 0) return fail("length " + n, "write");
        r = device.reply(polls);
        if (const char* why = checkReply(r, lengthWord, true)) return fail("length " + n, why, r);

        const std::vector<Frame> frames = dataFrames(images[i]);
        for (size_t k = 0; k < frames.size(); ++k) {
            const std::string step = "data " + n + "." + std::to_string(k + 1);
            if (device.send(frames[k]) < 0) return fail(step, "write");
            if (dcdu) continue;
            r = device.reply(polls);
            if (device.readError) return fail(step, "read");
            if (!r) return fail(step, "no reply");
            const uint16_t ack = static_cast<uint16_t>((*r)[0] | ((*r)[1] << 8));
            if (ack != k + 1) return fail(step, "ack", r);
        }

        if (device.send(command(tag, endWord)) < 0) return fail("end " + n, "write");
        r = device.reply(polls);
        if (const char* why = checkReply(r, endWord, dcdu)) return fail("end " + n, why, r);
        const uint16_t sum = checksum(frames);
        const size_t low = dcdu ? 7 : 6;
        if ((*r)[low] != static_cast<uint8_t>(sum) ||
            (*r)[low + 1] != static_cast<uint8_t>(sum >> 8))
            return fail("end " + n, "checksum", r);
    }
    device.send(command(tag, dcdu ? 0x0400 : 0xFF07));  // not examined
    out.ok = true;
    return out;
}

}  // namespace host
