/*
 * Turns update commands into 64-byte little-endian frames, moves them over HID and judges the
 * replies. A command normally goes through a compose function, then exchangeCommand, then a check;
 * the mismatch functions do the comparing and the bool checks only negate their result. SendFrame
 * is a separate write-and-poll path with integer results. DataFrameBuilder cuts an image into
 * frames and keeps the running checksum that the end-reply checks compare with the device's.
 */
#include "update/frames.h"

#include <cstring>

#include "devices/device_tables.h"
#include "platform/timing.h"

namespace update {

namespace {

void putLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void putLe32(uint8_t* at, uint32_t value) {
    // Lowest byte first: kDcduTag 0x55444344 goes out as 44 43 44 55, the text "DCDU".
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t getLe16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t getLe32(const uint8_t* at) {
    // Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
    // run into the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

int writeFrame(hid_device* device, const Frame& frame) {
    uint8_t report[kOutputReportSize];
    // hid_write takes the report ID from the first byte; 0 means the device uses no numbered
    // reports, so the frame itself starts at index 1.
    report[0] = 0x00;
    std::memcpy(report + 1, frame.data(), kFrameSize);
    return hid_write(device, report, sizeof report);
}

std::optional<Mismatch> tagAndCommandMismatch(const Frame& reply, uint8_t dcduFamily,
                                              uint16_t command) {
    // The tag is compared before the command word, so a reply from the other family is reported as
    // a wrong tag whatever else differs.
    if (getLe32(&reply[0]) != familyTag(dcduFamily))
        return Mismatch{Mismatch::Tag, familyTag(dcduFamily), getLe32(&reply[0])};
    if (getLe16(&reply[4]) != command)
        return Mismatch{Mismatch::CommandWord, command, getLe16(&reply[4])};
    return std::nullopt;
}

std::optional<Mismatch> checksumMismatch(const Frame& reply, size_t at, uint16_t checksum) {
    const uint16_t theirs = getLe16(&reply[at]);
    if (theirs != checksum) return Mismatch{Mismatch::Checksum, checksum, theirs};
    return std::nullopt;
}

}  // namespace

Frame composeCommand(uint8_t dcduFamily, uint16_t command, uint32_t imageLength) {
    Frame frame{};
    putLe32(&frame[0], familyTag(dcduFamily));
    putLe16(&frame[4], command);
    putLe32(&frame[6], imageLength);
    return frame;
}

Frame composeDg23EnterFrame(uint16_t entryCode) {
    Frame frame{};
    putLe32(&frame[0], kDg23Tag);
    putLe16(&frame[4], dg23::EnterBootloader);
    putLe16(&frame[6], entryCode);
    return frame;
}

Frame composeEnterBootloader(uint8_t dcduFamily) {
    return dcduFamily ? composeCommand(1, dcdu::EnterBootloader)
                      : composeDg23EnterFrame(dg23EntryCode);
}

int SendFrame(hid_device* device, const Frame& frame, Frame* reply, uint32_t maxPolls) {
    int result = writeFrame(device, frame);
    if (result < 0 || !reply) return result;

    Frame buffer{};
    // hid_read returns 0 for "nothing yet" only in non-blocking mode; on a blocking handle the
    // first read would wait and maxPolls would not bound the time.
    for (uint32_t poll = 0; poll < maxPolls; ++poll) {
        buffer[0] = 0;
        result = hid_read(device, buffer.data(), kFrameSize);
        // This return leaves *reply untouched, unlike running out of polls, which stores zeros.
        if (result == -1) return -2;
        if (result != 0) break;
        platform::sleepOneMs();
    }
    *reply = buffer;
    return result;
}

Exchange exchangeCommand(hid_device* device, const Frame& frame, uint32_t pollLimit, Frame& reply) {
    // Cleared before the write, so no bytes of an earlier exchange survive a failed write or lie
    // behind a short report.
    reply.fill(0);
    if (writeFrame(device, frame) < 0) return Exchange::WriteFailed;
    for (uint32_t poll = 0; poll < pollLimit; ++poll) {
        reply[0] = 0;
        int result = hid_read(device, reply.data(), kFrameSize);
        if (result < 0) return Exchange::ReadFailed;
        if (result > 0) return Exchange::Reply;
        platform::sleepOneMs();
    }
    return Exchange::NoReply;  // the all-zero reply fails every check
}

Drain drainPendingInput(hid_device* device) {
    Frame scrap;
    // One read past the limit: only a report beyond the drained ones floods.
    for (uint32_t read = 0; read <= kDrainLimit; ++read)
        if (hid_read_timeout(device, scrap.data(), kFrameSize, 0) <= 0) return Drain::Done;
    return Drain::Flooded;
}

bool SendCommand(hid_device* device, const Frame& frame, uint32_t pollLimit, Frame& reply) {
    const Exchange end = exchangeCommand(device, frame, pollLimit, reply);
    return end == Exchange::Reply || end == Exchange::NoReply;
}

std::optional<Mismatch> commandReplyMismatch(const Frame& reply, uint8_t dcduFamily,
                                             uint16_t command) {
    if (auto mismatch = tagAndCommandMismatch(reply, dcduFamily, command)) return mismatch;
    if (reply[6] != 0x01) return Mismatch{Mismatch::Status, 0x01, reply[6]};
    return std::nullopt;
}

std::optional<Mismatch> dcduEndReplyMismatch(const Frame& reply, uint16_t checksum) {
    if (auto mismatch = commandReplyMismatch(reply, 1, dcdu::ImageEnd)) return mismatch;
    // The checksum sits in bytes 7 and 8, behind the status byte that commandReplyMismatch has
    // already checked.
    return checksumMismatch(reply, 7, checksum);
}

std::optional<Mismatch> dg23EndReplyMismatch(const Frame& reply, uint16_t endCommand,
                                             uint16_t checksum) {
    // This reply has no status check: its checksum starts at byte 6, where other command replies
    // carry the status.
    if (auto mismatch = tagAndCommandMismatch(reply, 0, endCommand)) return mismatch;
    return checksumMismatch(reply, 6, checksum);
}

std::optional<Mismatch> dg23AckMismatch(const Frame& reply, uint16_t sequence) {
    if (getLe16(&reply[0]) != sequence)
        return Mismatch{Mismatch::Sequence, sequence, getLe16(&reply[0])};
    return std::nullopt;
}

bool isCommandReply(const Frame& reply, uint8_t dcduFamily, uint16_t command) {
    return !commandReplyMismatch(reply, dcduFamily, command);
}

bool isDcduEndReply(const Frame& reply, uint16_t checksum) {
    return !dcduEndReplyMismatch(reply, checksum);
}

bool isDg23EndReply(const Frame& reply, uint16_t endCommand, uint16_t checksum) {
    return !dg23EndReplyMismatch(reply, endCommand, checksum);
}

bool isDg23Ack(const Frame& reply, uint16_t sequence) {
    return !dg23AckMismatch(reply, sequence);
}

// Call until it returns false, sending frame() after each true, because the next call overwrites
// the same buffer. checksum() covers the whole image only once remaining() is 0. For 100 bytes,
// the first call copies 64 and leaves 36, the second copies 36 from offset 64, and the third
// returns false.
bool DataFrameBuilder::next() {
    if (remaining_ == 0) return false;
    const uint8_t* from = image_ + (length_ - remaining_);
    if (remaining_ >= kFrameSize) {
        std::memcpy(frame_.data(), from, kFrameSize);
        remaining_ -= kFrameSize;
    } else {
        // The rest of the buffer keeps the previous frame's bytes.
        std::memcpy(frame_.data(), from, remaining_);
        remaining_ = 0;
    }
    uint16_t frameSum = 0;
    // Sums all 64 bytes, including those left behind a short final frame (zeros if the image is
    // under 64 bytes), because the whole buffer is sent. The sum wraps modulo 65536.
    for (uint8_t byte : frame_) frameSum = static_cast<uint16_t>(frameSum + byte);
    checksum_ = static_cast<uint16_t>(checksum_ + frameSum);
    return true;
}

}  // namespace update
