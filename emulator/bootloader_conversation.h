// The bootloader conversation of an emulated device: frames in, replies
// out. The normal firmware's enter-bootloader frame, the DCDU and 23DG
// bootloaders' commands and data frames, and the faults a test injects into
// them. It knows nothing of the bus: what the device does there (leave,
// come back with new firmware) it only asks for, in the outcome of a frame.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

// The device's side of the frame protocol, written out on its own so that a
// mistake in the host's constants is not mirrored here.
namespace proto {
constexpr size_t kFrameSize = 64;
constexpr uint8_t kDcduTag[4] = {0x44, 0x43, 0x44, 0x55};  // "DCDU"
constexpr uint8_t kDg23Tag[4] = {0x32, 0x33, 0x44, 0x47};  // "23DG"
constexpr uint16_t kDcduEnterBootloader = 0xFF00;
constexpr uint16_t kDcduStart = 0x0100;
constexpr uint16_t kDcduLength = 0x0200;
constexpr uint16_t kDcduEnd = 0x0300;
constexpr uint16_t kDcduFinish = 0x0400;
constexpr uint16_t kDg23EnterBootloader = 0x0022;
constexpr uint16_t kDg23Start = 0xFF01;
constexpr uint16_t kDg23Length1 = 0xFF02;
constexpr uint16_t kDg23End1 = 0xFF03;
constexpr uint16_t kDg23Length2 = 0xFF05;
constexpr uint16_t kDg23End2 = 0xFF06;
constexpr uint16_t kDg23Finish = 0xFF07;
}  // namespace proto

// The checksum a bootloader computes over an image sent by the frame rule: all
// 64 bytes of every data frame, a partly filled final frame carrying the
// preceding frame's bytes behind the image's last bytes.
uint16_t frameRuleChecksum(const std::vector<uint8_t>& image);

// A point of the conversation that a fault applies to.
struct Step {
    enum Kind : uint8_t { Command, DataFrame };
    Kind kind = Command;
    uint16_t command = 0;  // Command: the command word (in either mode)
    unsigned image = 1;    // DataFrame: 1, or 2 for the second 23DG image
    unsigned frame = 0;    // DataFrame: 1-based number within its image; 0: every frame
};
inline Step onCommand(uint16_t word) {
    return Step{Step::Command, word, 1, 0};
}
inline Step onDataFrame(unsigned frame, unsigned image = 1) {
    return Step{Step::DataFrame, 0, image, frame};
}

enum class FaultKind : uint8_t {
    NoReply,           // the reply is never sent
    StatusZero,        // byte 6 of the reply is 0x00
    WrongTag,          // the reply carries the other family's tag
    WrongCommandWord,  // the echoed command word comes with its two bytes swapped
    SwapChecksum,      // end reply: the checksum's low and high bytes change places
    DelayReply,        // the reply becomes readable delayMs after the frame
    WrongAck,          // 23DG data acknowledgement numbered sequence + ackOffset
    DropOff,           // the device leaves the bus on this frame (which is lost) and
                       // stays away until connect()
    Unsolicited,       // an extra input report goes out at once, ahead of any reply
    TrailingReport,    // an unsolicited report follows the reply, so it is still
                       // pending when the next frame is written
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    Step step;
    unsigned delayMs = 0;  // DelayReply
    int ackOffset = -1;    // WrongAck: -1 repeats the previous number
};

// How the device behaves during one test. Every fault applies each time its
// step comes round; setScenario() changes them between attempts.
struct Scenario {
    // Release number after a Finish that boots the new firmware; none keeps
    // the current one.
    std::optional<uint16_t> newFirmwareVersion;
    // Enter bootloader: time off the bus before the bootloader appears.
    unsigned switchDelayMs = 20;
    bool bootloaderNeverAppears = false;  // it leaves and stays away until connect()
    // Unsolicited input reports already pending on the bootloader's node each
    // time it appears, ahead of Start.
    unsigned pendingAtBootloader = 0;
    // Finish: time until the device leaves the bus, then time away.
    unsigned finishLeaveDelayMs = 0;
    unsigned restartDelayMs = 20;
    // USB full-speed timing model (benchmarks): one output report accepted per
    // 1 ms slot, each reply readable 1 ms after its frame was accepted.
    bool timingModel = false;
    // When given (one image per length command of the family), Finish boots
    // the new firmware only if each received image equals its expected image
    // byte for byte and its checksum equals the frame rule's. Without them,
    // complete images suffice.
    std::vector<std::vector<uint8_t>> expectedImages;
    std::vector<Fault> faults;
};

enum class Mode : uint8_t {
    Off,         // not on the bus: before connect(), after disconnect() or dropping off
    Normal,      // running its firmware
    Bootloader,  // running its bootloader
    Away,        // leaving or restarting; answers nothing
};

struct ReceivedFrame {
    Mode mode = Mode::Off;
    std::vector<uint8_t> report;  // exactly as written, report ID first
    std::chrono::steady_clock::time_point acceptedAt;
    // The 64-byte frame behind report ID 0 (zero-padded if the write was short).
    std::vector<uint8_t> frame() const;
};

struct ImageRecord {
    uint32_t announcedLength = 0;
    std::vector<uint8_t> data;      // reassembled, never more than announcedLength
    std::vector<uint8_t> trailing;  // the final frame's bytes behind the image's end
    uint32_t framesReceived = 0;
    uint16_t checksum = 0;  // the bootloader's, over every data frame received
    bool ended = false;     // its end command came after all its frames
};

struct Recording {
    std::vector<ReceivedFrame> frames;  // every frame, both modes, in order
    // The images of the latest bootloader session (Start begins a session).
    std::vector<ImageRecord> images;
    // Frames the device could not place (no tag, out of order, unknown).
    std::vector<std::string> protocolErrors;
    unsigned bootloaderEntries = 0;  // enter-bootloader frames acted on
    unsigned finishes = 0;           // Finish frames acted on
    unsigned firmwareUpdates = 0;    // finishes that booted the new firmware
};

// The reply delay of every reply: the timing model's 1 ms, else none.
inline unsigned baseReplyDelay(const Scenario& scenario) {
    return scenario.timingModel ? 1 : 0;
}

// The input report that the Unsolicited fault sends: neither a tag nor a
// plausible acknowledgement number.
std::vector<uint8_t> unsolicitedInputReport();

struct Reply {
    std::vector<uint8_t> bytes;  // kFrameSize bytes
    unsigned delayMs = 0;        // readable this long after the frame
};

// The device leaving the bus because of a frame.
struct Leave {
    unsigned afterMs = 0;
    Mode back = Mode::Normal;        // where it returns, or rests while away
    std::optional<unsigned> backMs;  // time away; none: until connect()
};

// What one frame makes the device do.
struct Outcome {
    std::vector<Reply> replies;  // in the order they go out
    std::optional<Leave> leave;
    std::optional<uint16_t> firmwareVersion;  // a Finish booted new firmware
};

class BootloaderConversation {
public:
    explicit BootloaderConversation(bool dcduFamily) : dcdu_(dcduFamily) {}

    // One frame (the kFrameSize bytes behind report ID 0) received in `mode`;
    // in any mode but Normal and Bootloader it is lost. Images, protocol
    // errors and the counts go to `recording`.
    Outcome onFrame(Mode mode, const std::vector<uint8_t>& frame, const Scenario& scenario,
                    Recording& recording);
    // The device left the bus or came back: a session in progress is over.
    void reset() { phase_ = Phase::Idle; }

private:
    enum class Phase { Idle, Started, Data, AwaitEnd, BetweenImages, Done };
    struct Received;  // one frame with what it is taken against

    const uint8_t* ownTag() const { return dcdu_ ? proto::kDcduTag : proto::kDg23Tag; }
    const uint8_t* otherTag() const { return dcdu_ ? proto::kDg23Tag : proto::kDcduTag; }
    Reply commandReply(uint16_t word, uint8_t status) const;
    void onNormalFrame(const Received& in, Outcome& out);
    void onBootloaderFrame(const Received& in, Outcome& out);
    void takeDataFrame(const Received& in, Outcome& out);
    std::optional<Reply> dcduCommand(const Received& in, Outcome& out);
    std::optional<Reply> dg23Command(const Received& in, Outcome& out);
    std::optional<Reply> outOfOrder(const Received& in, const char* what);
    void beginImage(const Received& in, uint32_t length);
    void finish(const Received& in, Outcome& out);
    // Faults acting before the frame is taken: true when the device dropped off.
    bool faultsBefore(const Received& in, const Step& at, Outcome& out);
    // Faults acting on the reply; false when it is not sent.
    bool faultsOnReply(const Received& in, const Step& at, Reply& reply, bool endReply) const;
    // The TrailingReport faults of `at`, behind its replies.
    void trailingReports(const Received& in, const Step& at, Outcome& out) const;
    void leave(Outcome& out, Leave how);

    const bool dcdu_;
    Phase phase_ = Phase::Idle;
};

}  // namespace emu
