// The 64-byte frames of both bootloader families, the two send operations and
// the reply checks. Frames and replies live in the caller's buffers; nothing
// here keeps state between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hid/hid_api.h"

namespace update {

constexpr size_t kFrameSize = 64;
constexpr size_t kOutputReportSize = 65;  // report ID 0x00, then the frame
using Frame = std::array<uint8_t, kFrameSize>;

// Tags as little-endian 32-bit values: "DCDU" and "23DG".
constexpr uint32_t kDcduTag = 0x55444344;
constexpr uint32_t kDg23Tag = 0x47443332;

namespace dcdu {
constexpr uint16_t EnterBootloader = 0xFF00;
constexpr uint16_t Start = 0x0100;
constexpr uint16_t ImageLength = 0x0200;
constexpr uint16_t ImageEnd = 0x0300;
constexpr uint16_t Finish = 0x0400;
}  // namespace dcdu

namespace dg23 {
constexpr uint16_t EnterBootloader = 0x0022;
constexpr uint16_t Start = 0xFF01;
constexpr uint16_t FirstImageLength = 0xFF02;
constexpr uint16_t FirstImageEnd = 0xFF03;
constexpr uint16_t SecondImageLength = 0xFF05;
constexpr uint16_t SecondImageEnd = 0xFF06;
constexpr uint16_t Finish = 0xFF07;
}  // namespace dg23

// Reply poll limits: the bootloader may take seconds to get ready for Start.
constexpr uint32_t kStartPollLimit = 5000;
constexpr uint32_t kReplyPollLimit = 100;
// Fixed pause after accepted length and end commands.
constexpr unsigned kCommandPauseMs = 10;

constexpr uint32_t familyTag(uint8_t dcduFamily) {
    return dcduFamily ? kDcduTag : kDg23Tag;
}

// Tag, little-endian command word, and the image length for length commands;
// every other byte 0.
Frame composeCommand(uint8_t dcduFamily, uint16_t command, uint32_t imageLength = 0);
// The 23DG enter-bootloader frame carries the entry code in bytes 6 and 7.
Frame composeDg23EnterFrame(uint16_t entryCode);
// The enter-bootloader frame of a family (23DG with the configured entry code).
Frame composeEnterBootloader(uint8_t dcduFamily);

// Writes the frame as one 65-byte output report. Without `reply`, returns the
// write result. With it, polls up to maxPolls times (1 ms apart while empty),
// copies what came (zeros if nothing) to *reply and returns the last read
// result: 0 if nothing came, -2 on a read error, the write result if maxPolls
// is 0. A negative write result is returned at once.
int SendFrame(hid_device* device, const Frame& frame, Frame* reply, uint32_t maxPolls);

// How one command exchange ended.
enum class Exchange : uint8_t { Reply, NoReply, WriteFailed, ReadFailed };

// Writes the frame and polls for its reply, at most pollLimit times with a
// 1 ms pause after each empty poll. When no reply came, `reply` is all zero,
// which no check accepts.
Exchange exchangeCommand(hid_device* device, const Frame& frame, uint32_t pollLimit, Frame& reply);
// The same, false only on a write or read error.
bool SendCommand(hid_device* device, const Frame& frame, uint32_t pollLimit, Frame& reply);

// Input left over from before a command is not its reply: read without
// waiting until none is pending, at most kDrainLimit reports, so that a
// device that never stops sending cannot hold the update; Flooded only when
// one more is pending after those. A failed read ends
// the drain; the command's own write or read then tells what happened.
constexpr uint32_t kDrainLimit = 256;
enum class Drain : uint8_t { Done, Flooded };
Drain drainPendingInput(hid_device* device);

// The first field of a reply that a check refused, with the value it wanted
// and the value the reply carries. Tags are their little-endian 32-bit
// values; a checksum is the 16-bit value (ours expected, the device's seen).
struct Mismatch {
    enum Field : uint8_t { Tag, CommandWord, Status, Checksum, Sequence };
    Field field = Tag;
    uint32_t expected = 0;
    uint32_t seen = 0;
};

// Reply checks: nothing when the reply passes, else what failed.
std::optional<Mismatch> commandReplyMismatch(const Frame& reply, uint8_t dcduFamily,
                                             uint16_t command);
std::optional<Mismatch> dcduEndReplyMismatch(const Frame& reply, uint16_t checksum);
std::optional<Mismatch> dg23EndReplyMismatch(const Frame& reply, uint16_t endCommand,
                                             uint16_t checksum);
std::optional<Mismatch> dg23AckMismatch(const Frame& reply, uint16_t sequence);

// The same checks as pass or fail.
bool isCommandReply(const Frame& reply, uint8_t dcduFamily, uint16_t command);
bool isDcduEndReply(const Frame& reply, uint16_t checksum);
bool isDg23EndReply(const Frame& reply, uint16_t endCommand, uint16_t checksum);
bool isDg23Ack(const Frame& reply, uint16_t sequence);

// Builds the data frames of one image in one reused buffer, summing the
// checksum as it goes. A final partial frame keeps the preceding frame's
// bytes behind the new ones; they are sent and counted like the rest.
class DataFrameBuilder {
public:
    DataFrameBuilder(const uint8_t* image, uint32_t length)
        : image_(image), length_(length), remaining_(length) {}

    // Fills the buffer with the next frame and adds it to the checksum.
    // False when the whole image has been framed.
    bool next();

    const Frame& frame() const { return frame_; }
    uint32_t remaining() const { return remaining_; }  // image bytes not yet framed
    uint16_t checksum() const { return checksum_; }

private:
    const uint8_t* image_;
    uint32_t length_;
    uint32_t remaining_;
    uint16_t checksum_ = 0;
    Frame frame_{};
};

}  // namespace update
