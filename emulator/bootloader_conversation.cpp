/*
 * Plays the device side of a firmware update, one host frame per call, for two protocol families
 * chosen by dcdu_. onFrame hands the frame to the normal-mode or bootloader-mode handler, which
 * gathers replies and any departure from the bus in an Outcome. phase_ carries the position in the
 * conversation from one call to the next, while the images and counters live in the caller's
 * Recording, so the same Recording must be passed from an image's length command to its end. The
 * scenario's faults are applied at two points: before a frame takes effect and on the finished
 * reply.
 */
#include "emulator/bootloader_conversation.h"

#include <algorithm>
#include <cstring>

#include "devices/device_tables.h"

namespace emu {

namespace {

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// With 64-byte frames the sum is at most 64 * 255 = 16320, so a single frame cannot wrap; only the
// running total over many frames does.
uint16_t sum64(const uint8_t* frame) {
    unsigned sum = 0;
    for (size_t i = 0; i < proto::kFrameSize; ++i) sum += frame[i];
    return static_cast<uint16_t>(sum);
}

// `step` is the fault's and `at` the current one; the order matters, because only a zero frame
// number in `step` means every frame of that image. Image numbers must agree exactly.
bool matches(const Step& step, const Step& at) {
    if (step.kind != at.kind) return false;
    if (step.kind == Step::Command) return step.command == at.command;
    return step.image == at.image && (step.frame == 0 || step.frame == at.frame);
}

}  // namespace

// Computes what takeDataFrame adds up when the host reuses one send buffer without clearing it.
// For 70 bytes in 64-byte frames, the second frame sums 6 new bytes plus bytes 6 to 63 of the
// first. An image shorter than one frame is padded with zeros, and an empty one gives 0.
uint16_t frameRuleChecksum(const std::vector<uint8_t>& image) {
    uint8_t frame[proto::kFrameSize] = {};
    uint16_t checksum = 0;
    for (size_t at = 0; at < image.size(); at += proto::kFrameSize) {
        const size_t count = std::min(proto::kFrameSize, image.size() - at);
        std::memcpy(frame, image.data() + at, count);  // the rest keeps the last frame's bytes
        checksum = static_cast<uint16_t>(checksum + sum64(frame));
    }
    return checksum;
}

// Drops the report ID in byte 0 and cuts or zero-pads the rest to kFrameSize. The handlers read
// fixed offsets up to byte 9 without checking the size, so they depend on this length.
std::vector<uint8_t> ReceivedFrame::frame() const {
    std::vector<uint8_t> bytes(proto::kFrameSize, 0);
    if (report.size() > 1)
        std::copy_n(report.begin() + 1, std::min(report.size() - 1, proto::kFrameSize),
                    bytes.begin());
    return bytes;
}

std::vector<uint8_t> unsolicitedInputReport() {
    // 0x5AA5 as an acknowledgement number, and no tag.
    std::vector<uint8_t> report(proto::kFrameSize, 0);
    report[0] = 0xA5;
    report[1] = 0x5A;
    report[2] = 0x03;
    report[3] = 0xFD;
    return report;
}

// One call's inputs bundled for the handlers. It holds references, so it must not outlive the
// onFrame call that builds it.
struct BootloaderConversation::Received {
    const std::vector<uint8_t>& bytes;  // kFrameSize bytes
    const Scenario& scenario;
    Recording& recording;
    Mode mode;
};

Outcome BootloaderConversation::onFrame(Mode mode, const std::vector<uint8_t>& frame,
                                        const Scenario& scenario, Recording& recording) {
    Outcome out;
    const Received in{frame, scenario, recording, mode};
    if (mode == Mode::Normal)
        onNormalFrame(in, out);
    else if (mode == Mode::Bootloader)
        onBootloaderFrame(in, out);
    return out;
}

// Layout: tag in bytes 0 to 3, command word low byte first in 4 and 5, status in 6, zeros after.
// The delay stays 0 here and is filled in by onBootloaderFrame.
Reply BootloaderConversation::commandReply(uint16_t word, uint8_t status) const {
    Reply reply{std::vector<uint8_t>(proto::kFrameSize, 0), 0};
    std::memcpy(reply.bytes.data(), ownTag(), 4);
    reply.bytes[4] = static_cast<uint8_t>(word & 0xFF);
    reply.bytes[5] = static_cast<uint8_t>(word >> 8);
    reply.bytes[6] = status;
    return reply;
}

// Going back to Idle makes the next bootloader session begin with a start command; a length or end
// sent first is then out of order. The Leave values are the delay before going, the mode to come
// back in and the delay until then, with nullopt for not coming back.
void BootloaderConversation::leave(Outcome& out, Leave how) {
    out.leave = how;
    phase_ = Phase::Idle;
}

void BootloaderConversation::onNormalFrame(const Received& in, Outcome& out) {
    // The normal firmware reacts to its family's enter-bootloader frame only.
    const std::vector<uint8_t>& frame = in.bytes;
    // Frames with another tag are ignored without a protocol error, unlike in the bootloader.
    if (std::memcmp(frame.data(), ownTag(), 4) != 0) return;
    const uint16_t word = le16(&frame[4]);
    // Checked before the word is judged, so a drop-off can strike on any command with the family's
    // tag, and one on the enter command leaves bootloaderEntries unchanged.
    if (faultsBefore(in, onCommand(word), out)) return;
    const bool enter =
        dcdu_ ? word == proto::kDcduEnterBootloader
              : word == proto::kDg23EnterBootloader && le16(&frame[6]) == dg23EntryCode;
    if (!enter) return;
    ++in.recording.bootloaderEntries;
    if (in.scenario.bootloaderNeverAppears)
        leave(out, {0, Mode::Bootloader, std::nullopt});
    else
        leave(out, {0, Mode::Bootloader, in.scenario.switchDelayMs});
}

void BootloaderConversation::onBootloaderFrame(const Received& in, Outcome& out) {
    // This must come before the tag check: image bytes are arbitrary, so during Data even a frame
    // that looks like a command is taken as image content.
    if (phase_ == Phase::Data) {
        takeDataFrame(in, out);
        return;
    }
    if (std::memcmp(in.bytes.data(), ownTag(), 4) != 0) {
        in.recording.protocolErrors.push_back("bootloader: frame without the family's tag");
        return;
    }
    const uint16_t word = le16(&in.bytes[4]);
    const Step at = onCommand(word);
    if (faultsBefore(in, at, out)) return;
    std::optional<Reply> reply = dcdu_ ? dcduCommand(in, out) : dg23Command(in, out);
    const bool endReply =
        word == proto::kDcduEnd || word == proto::kDg23End1 || word == proto::kDg23End2;
    if (reply) {
        // Set before the faults run, since DelayReply adds to this value and a later assignment
        // would wipe it out.
        reply->delayMs = baseReplyDelay(in.scenario);
        if (faultsOnReply(in, at, *reply, endReply)) out.replies.push_back(std::move(*reply));
    }
    // Runs even when the reply was suppressed or the command has none, so a trailing report can
    // arrive alone.
    trailingReports(in, at, out);
}

// Records the error and answers with status 0, but leaves phase_ and the images alone, so the host
// can still continue with the command that was due.
std::optional<Reply> BootloaderConversation::outOfOrder(const Received& in, const char* what) {
    in.recording.protocolErrors.push_back(what);
    return commandReply(le16(&in.bytes[4]), 0x00);
}

void BootloaderConversation::beginImage(const Received& in, uint32_t length) {
    ImageRecord image;
    image.announcedLength = length;
    in.recording.images.push_back(std::move(image));
    // An empty image skips Data. Otherwise the end command that follows would be swallowed as a
    // data frame.
    phase_ = length == 0 ? Phase::AwaitEnd : Phase::Data;
}

std::optional<Reply> BootloaderConversation::dcduCommand(const Received& in, Outcome& out) {
    const uint16_t word = le16(&in.bytes[4]);
    switch (word) {
        // Start is accepted in every phase that reaches this switch and discards earlier images,
        // so a host can restart after an error; during Data it would be taken as image bytes.
        case proto::kDcduStart:
            in.recording.images.clear();
            phase_ = Phase::Started;
            return commandReply(word, 0x01);
        case proto::kDcduLength:
            if (phase_ != Phase::Started) return outOfOrder(in, "DCDU: Image length out of order");
            beginImage(in, le32(&in.bytes[6]));
            return commandReply(word, 0x01);
        case proto::kDcduEnd: {
            if (phase_ != Phase::AwaitEnd) return outOfOrder(in, "DCDU: Image end out of order");
            ImageRecord& image = in.recording.images.back();
            image.ended = true;
            phase_ = Phase::Done;
            Reply reply = commandReply(word, 0x01);
            // The checksum follows the status byte, low byte first: 0x1234 is sent as 0x34 in byte
            // 7 and 0x12 in byte 8.
            reply.bytes[7] = static_cast<uint8_t>(image.checksum & 0xFF);
            reply.bytes[8] = static_cast<uint8_t>(image.checksum >> 8);
            return reply;
        }
        case proto::kDcduFinish:
            finish(in, out);
            return std::nullopt;
        default:
            return outOfOrder(in, "DCDU: unknown command in the bootloader");
    }
}

std::optional<Reply> BootloaderConversation::dg23Command(const Received& in, Outcome& out) {
    const uint16_t word = le16(&in.bytes[4]);
    std::vector<ImageRecord>& images = in.recording.images;
    // Shared by both end commands. Here the checksum takes bytes 6 and 7, replacing the status, so
    // the reply carries no separate success flag. The callers' AwaitEnd check ensures that
    // images.back() exists.
    auto endReply = [&](Phase next) {
        ImageRecord& image = images.back();
        image.ended = true;
        phase_ = next;
        Reply reply = commandReply(word, 0x00);
        reply.bytes[6] = static_cast<uint8_t>(image.checksum & 0xFF);
        reply.bytes[7] = static_cast<uint8_t>(image.checksum >> 8);
        return reply;
    };
    switch (word) {
        case proto::kDg23Start:
            images.clear();
            phase_ = Phase::Started;
            return commandReply(word, 0x01);
        case proto::kDg23Length1:
            if (phase_ != Phase::Started) return outOfOrder(in, "23DG: first length out of order");
            beginImage(in, le32(&in.bytes[6]));
            return commandReply(word, 0x01);
        case proto::kDg23End1:
            // Both images wait in the same AwaitEnd phase, so the image count is what tells a
            // first end from a second.
            if (phase_ != Phase::AwaitEnd || images.size() != 1)
                return outOfOrder(in, "23DG: first image end out of order");
            return endReply(Phase::BetweenImages);
        case proto::kDg23Length2:
            if (phase_ != Phase::BetweenImages)
                return outOfOrder(in, "23DG: second length out of order");
            beginImage(in, le32(&in.bytes[6]));
            return commandReply(word, 0x01);
        case proto::kDg23End2:
            if (phase_ != Phase::AwaitEnd || images.size() != 2)
                return outOfOrder(in, "23DG: second image end out of order");
            return endReply(Phase::Done);
        case proto::kDg23Finish:
            finish(in, out);
            return std::nullopt;
        default:
            return outOfOrder(in, "23DG: unknown command in the bootloader");
    }
}

// Frames are numbered from 1 within each image. With 70 bytes announced and 64-byte frames, frame
// 1 contributes 64 bytes and frame 2 only 6; its other 58 go to `trailing`, and the phase moves to
// AwaitEnd.
void BootloaderConversation::takeDataFrame(const Received& in, Outcome& out) {
    const std::vector<uint8_t>& frame = in.bytes;
    ImageRecord& image = in.recording.images.back();
    const unsigned number = image.framesReceived + 1;
    const Step at = emu::onDataFrame(number, static_cast<unsigned>(in.recording.images.size()));
    // A drop-off returns before the frame is counted, summed or stored.
    if (faultsBefore(in, at, out)) return;
    image.framesReceived = number;
    // The whole frame is summed, padding included, so the host's choice of filler in the last
    // frame affects the checksum.
    image.checksum = static_cast<uint16_t>(image.checksum + sum64(frame.data()));
    const size_t take =
        std::min<size_t>(proto::kFrameSize, image.announcedLength - image.data.size());
    image.data.insert(image.data.end(), frame.begin(), frame.begin() + take);
    if (take < proto::kFrameSize) image.trailing.assign(frame.begin() + take, frame.end());
    if (image.data.size() == image.announcedLength) phase_ = Phase::AwaitEnd;
    // Returning here also means that reply faults and trailing reports have no effect on these
    // frames; drop-offs and unsolicited reports were already handled above.
    if (dcdu_) return;  // DCDU data frames get no reply
    Reply ack{std::vector<uint8_t>(proto::kFrameSize, 0), baseReplyDelay(in.scenario)};
    // The acknowledgement is just the frame number in 16 bits, without a tag: frame 300 (0x012C)
    // gives 0x2C, 0x01.
    ack.bytes[0] = static_cast<uint8_t>(number & 0xFF);
    ack.bytes[1] = static_cast<uint8_t>(number >> 8);
    if (faultsOnReply(in, at, ack, false)) out.replies.push_back(std::move(ack));
    trailingReports(in, at, out);
}

void BootloaderConversation::trailingReports(const Received& in, const Step& at,
                                             Outcome& out) const {
    for (const Fault& fault : in.scenario.faults)
        if (fault.kind == FaultKind::TrailingReport && matches(fault.step, at))
            out.replies.push_back(Reply{unsolicitedInputReport(), baseReplyDelay(in.scenario)});
}

// Decides whether the update took. The conversation must have reached Done with the family's image
// count; if the scenario lists expected images, bytes and checksums must match too, and with none
// listed the content is not checked. A failed finish is still counted, but the device returns in
// the bootloader and no new version is set.
void BootloaderConversation::finish(const Received& in, Outcome& out) {
    Recording& recording = in.recording;
    const Scenario& scenario = in.scenario;
    ++recording.finishes;
    const size_t imageCount = dcdu_ ? 1 : 2;
    bool good = phase_ == Phase::Done && recording.images.size() == imageCount;
    if (good && !scenario.expectedImages.empty()) {
        good = scenario.expectedImages.size() == imageCount;
        for (size_t i = 0; good && i < imageCount; ++i) {
            const ImageRecord& image = recording.images[i];
            good = image.data == scenario.expectedImages[i] &&
                   image.checksum == frameRuleChecksum(scenario.expectedImages[i]);
        }
    }
    if (good) {
        ++recording.firmwareUpdates;
        out.firmwareVersion = scenario.newFirmwareVersion;
    }
    // Must come last, because leave() resets the phase_ that was tested above.
    leave(out, {scenario.finishLeaveDelayMs, good ? Mode::Normal : Mode::Bootloader,
                scenario.restartDelayMs});
}

// True means the device has dropped off and the caller must stop without handling the frame.
// Unsolicited reports queued by faults earlier in the list stay in `out`, ahead of any real reply.
bool BootloaderConversation::faultsBefore(const Received& in, const Step& at, Outcome& out) {
    for (const Fault& fault : in.scenario.faults) {
        if (!matches(fault.step, at)) continue;
        if (fault.kind == FaultKind::DropOff) {
            leave(out, {0, in.mode, std::nullopt});
            return true;
        }
        if (fault.kind == FaultKind::Unsolicited)
            out.replies.push_back(Reply{unsolicitedInputReport(), baseReplyDelay(in.scenario)});
    }
    return false;
}

// Alters the reply in place, in list order, so several faults on one step add up; false tells the
// caller to send nothing.
bool BootloaderConversation::faultsOnReply(const Received& in, const Step& at, Reply& reply,
                                           bool endReply) const {
    std::vector<uint8_t>& bytes = reply.bytes;
    for (const Fault& fault : in.scenario.faults) {
        if (!matches(fault.step, at)) continue;
        switch (fault.kind) {
            case FaultKind::NoReply:
                return false;
            case FaultKind::StatusZero:
                bytes[6] = 0x00;
                break;
            case FaultKind::WrongTag:
                std::memcpy(bytes.data(), otherTag(), 4);
                break;
            case FaultKind::WrongCommandWord:
                std::swap(bytes[4], bytes[5]);
                break;
            case FaultKind::SwapChecksum:
                // Only replies to end commands carry a checksum. The swap changes nothing when
                // both bytes are equal, as in 0x1212.
                if (!endReply) break;
                if (dcdu_)
                    std::swap(bytes[7], bytes[8]);
                else
                    std::swap(bytes[6], bytes[7]);
                break;
            case FaultKind::DelayReply:
                reply.delayMs += fault.delayMs;
                break;
            case FaultKind::WrongAck:
                if (at.kind == Step::DataFrame) {
                    // Works on the number already in the reply and wraps at 16 bits: frame 5 with
                    // an offset of 1 is acknowledged as 6.
                    const auto number = static_cast<uint16_t>(le16(bytes.data()) + fault.ackOffset);
                    bytes[0] = static_cast<uint8_t>(number & 0xFF);
                    bytes[1] = static_cast<uint8_t>(number >> 8);
                }
                break;
            case FaultKind::DropOff:
            case FaultKind::Unsolicited:
                break;  // acted on before the frame was taken
            case FaultKind::TrailingReport:
                break;  // sent behind the reply (trailingReports)
        }
    }
    return true;
}

}  // namespace emu
