// An emulated mouse or dongle: its normal firmware, which switches to the
// bootloader on the enter-bootloader frame of its family, and its DCDU or
// 23DG bootloader. It plugs its HID interfaces into any Attachment, records
// every frame it receives and can be told to misbehave in set ways.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/attachment.h"
#include "worker/messages.h"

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

struct DeviceOptions {
    // HID collections (nodes) on the matching interface in normal mode.
    unsigned matchingNodes = 1;
    // Further interfaces of the normal-mode device, same identity, matching
    // no row: 0 is a pointer, 1 a keyboard, others vendor-defined.
    std::vector<int> extraInterfaces;
    bool permissionDenied = false;        // the matching / bootloader nodes refuse opening
    bool noDescription = false;           // no HID_NAME and no product string
    uint16_t bootloaderVersion = 0x0100;  // release number of the bootloader identity
    // Normal-mode row when the device is built from a bootloader row; -1: the
    // first normal row of the family in its table.
    int normalRow = -1;
    // The USB port (busnum-devpath) it sits on in every mode. None: a port
    // of its own, never shared with another device of the process. Empty:
    // not on USB, so nothing tells it apart from another device of its kind.
    std::optional<std::string> portPath;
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

// Rows of the supported-device tables to build devices from: the first
// normal-mode row of a family, and the bootloader row of a family. Throw
// std::invalid_argument when the table has none.
const SupportedDevice& firstNormalRow(UpdateTarget target, uint8_t dcduFamily);
const SupportedDevice& bootloaderRowOf(UpdateTarget target, uint8_t dcduFamily);

// Every method may be called from any thread. The attachment must outlive the
// device.
class EmulatedDevice {
public:
    // The device of row `row` of the target's table, carrying firmwareVersion.
    // A bootloader row builds a device that starts in its bootloader.
    EmulatedDevice(Attachment& attachment, UpdateTarget target, uint8_t row,
                   uint16_t firmwareVersion, Scenario scenario = {}, DeviceOptions options = {});
    // The same from a row of mouseTable or dongleTable.
    EmulatedDevice(Attachment& attachment, const SupportedDevice& row, uint16_t firmwareVersion,
                   Scenario scenario = {}, DeviceOptions options = {});
    ~EmulatedDevice();  // leaves the bus
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // Plugs the device in: in the mode it was in (at first, its row's mode).
    // Arrival events are out when it returns. No-op unless Off.
    void connect();
    // Pulls the plug at once; cancels a pending restart.
    void disconnect();
    void setScenario(Scenario scenario);
    // One input report nobody asked for, on the main node, now.
    void sendUnsolicited();

    Mode mode() const;
    // Waits (bounded) until the device has settled in `mode` with all its nodes
    // plugged.
    bool waitForMode(Mode mode, std::chrono::milliseconds timeout) const;
    uint16_t firmwareVersion() const;
    uint8_t dcduFamily() const;
    // The identity it shows now (or will show on return).
    SupportedDevice currentIdentity() const;
    std::vector<std::string> paths() const;  // the nodes plugged now, plug order
    std::string portPath() const;            // the USB port it sits on; empty: none
    // The first node of the matching interface, or the bootloader's node;
    // empty when off the bus.
    std::string mainPath() const;

    Recording recording() const;
    void clearRecording();

    // The report that sendUnsolicited() and the Unsolicited fault send.
    static std::vector<uint8_t> unsolicitedReport();

private:
    class Core;
    static std::shared_ptr<Core> makeCore(Attachment& attachment, UpdateTarget target, uint8_t row,
                                          uint16_t firmwareVersion, Scenario scenario,
                                          DeviceOptions options);
    std::shared_ptr<Core> core_;
};

}  // namespace emu
