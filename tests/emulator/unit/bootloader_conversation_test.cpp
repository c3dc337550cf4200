// The bootloader conversation without a bus: frames in, replies and the
// device's comings and goings out, checked frame by frame against the host
// side written out by hand (host_script.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/bootloader_conversation.h"
#include "tests/emulator/unit/host_script.h"

namespace {

using Bytes = std::vector<uint8_t>;
using emu::Mode;

Bytes bytesOf(const host::Frame& frame) {
    return Bytes(frame.begin(), frame.end());
}
Bytes command(const uint8_t* tag, uint16_t word, uint32_t length = 0) {
    return bytesOf(host::command(tag, word, length));
}

// A command's answer: the tag, the command word, then bytes from offset 6.
Bytes answer(const uint8_t* tag, uint16_t word, std::vector<uint8_t> from6) {
    Bytes reply(64, 0);
    std::copy_n(tag, 4, reply.begin());
    reply[4] = static_cast<uint8_t>(word);
    reply[5] = static_cast<uint8_t>(word >> 8);
    std::copy(from6.begin(), from6.end(), reply.begin() + 6);
    return reply;
}
Bytes ack(uint16_t number) {
    Bytes reply(64, 0);
    reply[0] = static_cast<uint8_t>(number);
    reply[1] = static_cast<uint8_t>(number >> 8);
    return reply;
}
uint8_t lo(uint16_t v) {
    return static_cast<uint8_t>(v);
}
uint8_t hi(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}

// Two images whose frames and checksums the host computes on its own.
const Bytes kImage1 = host::randomImage(100, 1);  // a full and a short frame
const Bytes kImage2 = host::randomImage(64, 2);   // one full frame
const std::vector<host::Frame> kFrames1 = host::dataFrames(kImage1);
const std::vector<host::Frame> kFrames2 = host::dataFrames(kImage2);
const uint16_t kSum1 = host::checksum(kFrames1);
const uint16_t kSum2 = host::checksum(kFrames2);

struct Exchange {
    Bytes frame;
    std::optional<Bytes> reply;       // the one reply, or none at all
    std::optional<emu::Leave> leave;  // the device leaves the bus
};

struct Case {
    const char* name;
    bool dcdu;
    std::vector<emu::Fault> faults;
    std::vector<Exchange> exchanges;  // from normal mode
    unsigned firmwareUpdates;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const emu::Leave kToBootloader{0, Mode::Bootloader, 20};
const emu::Leave kRestarted{0, Mode::Normal, 20};
const emu::Leave kBackInBootloader{0, Mode::Bootloader, 20};

std::vector<Exchange> dcduUpdate(uint16_t endSum) {
    using namespace emu::proto;
    const uint8_t* tag = host::kDcdu;
    return {
        {command(tag, kDcduEnterBootloader), std::nullopt, kToBootloader},
        {command(tag, kDcduStart), answer(tag, kDcduStart, {0x01}), std::nullopt},
        {command(tag, kDcduLength, 100), answer(tag, kDcduLength, {0x01}), std::nullopt},
        {bytesOf(kFrames1[0]), std::nullopt, std::nullopt},  // DCDU data goes unanswered
        {bytesOf(kFrames1[1]), std::nullopt, std::nullopt},
        {command(tag, kDcduEnd), answer(tag, kDcduEnd, {0x01, lo(endSum), hi(endSum)}),
         std::nullopt},
        {command(tag, kDcduFinish), std::nullopt, kRestarted},
    };
}

std::vector<Exchange> dg23Update(uint16_t secondAck) {
    using namespace emu::proto;
    const uint8_t* tag = host::kDg23;
    return {
        {bytesOf(host::dg23Switch(dg23EntryCode)), std::nullopt, kToBootloader},
        {command(tag, kDg23Start), answer(tag, kDg23Start, {0x01}), std::nullopt},
        {command(tag, kDg23Length1, 100), answer(tag, kDg23Length1, {0x01}), std::nullopt},
        {bytesOf(kFrames1[0]), ack(1), std::nullopt},
        {bytesOf(kFrames1[1]), ack(secondAck), std::nullopt},
        // The end's answer carries the checksum where the status would be.
        {command(tag, kDg23End1), answer(tag, kDg23End1, {lo(kSum1), hi(kSum1)}), std::nullopt},
        {command(tag, kDg23Length2, 64), answer(tag, kDg23Length2, {0x01}), std::nullopt},
        {bytesOf(kFrames2[0]), ack(1), std::nullopt},  // numbered within its image
        {command(tag, kDg23End2), answer(tag, kDg23End2, {lo(kSum2), hi(kSum2)}), std::nullopt},
        {command(tag, kDg23Finish), std::nullopt, kRestarted},
    };
}

std::vector<Exchange> withFinish(std::vector<Exchange> exchanges, emu::Leave leave) {
    exchanges.back().leave = leave;
    return exchanges;
}

const std::vector<Case> kCases{
    {"DcduUpdate", true, {}, dcduUpdate(kSum1), 1},
    {"Dg23Update", false, {}, dg23Update(2), 1},
    // The host disputes a checksum whose bytes come swapped; the device still
    // has the right image and boots it.
    {"DcduDisputedChecksum",
     true,
     {{emu::FaultKind::SwapChecksum, emu::onCommand(emu::proto::kDcduEnd)}},
     dcduUpdate(static_cast<uint16_t>(hi(kSum1) | lo(kSum1) << 8)),
     1},
    // The previous number again for the second frame of the first image.
    {"Dg23WrongAck", false, {{emu::FaultKind::WrongAck, emu::onDataFrame(2, 1)}}, dg23Update(1), 1},
    // The finish after a second image that never came: back to the bootloader.
    {"Dg23FinishWithoutSecondImage",
     false,
     {},
     withFinish(
         [] {
             std::vector<Exchange> e = dg23Update(2);
             e.erase(e.begin() + 6, e.begin() + 9);
             return e;
         }(),
         kBackInBootloader),
     0},
};

class BootloaderConversationTest : public ::testing::TestWithParam<Case> {};

TEST_P(BootloaderConversationTest, AnswersFrameByFrame) {
    const Case& c = GetParam();
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0207;
    scenario.faults = c.faults;
    emu::Recording recording;
    emu::BootloaderConversation conversation(c.dcdu);
    Mode mode = Mode::Normal;
    std::optional<uint16_t> newFirmware;
    for (size_t i = 0; i < c.exchanges.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Exchange& e = c.exchanges[i];
        const emu::Outcome out = conversation.onFrame(mode, e.frame, scenario, recording);
        if (e.reply) {
            ASSERT_EQ(out.replies.size(), 1u);
            EXPECT_EQ(out.replies[0].bytes, *e.reply);
            EXPECT_EQ(out.replies[0].delayMs, 0u);
        } else {
            EXPECT_TRUE(out.replies.empty());
        }
        ASSERT_EQ(out.leave.has_value(), e.leave.has_value());
        if (e.leave) {
            EXPECT_EQ(out.leave->afterMs, e.leave->afterMs);
            EXPECT_EQ(out.leave->back, e.leave->back);
            EXPECT_EQ(out.leave->backMs, e.leave->backMs);
            mode = out.leave->back;  // as the bus would bring it back
            conversation.reset();
        }
        if (out.firmwareVersion) newFirmware = out.firmwareVersion;
    }
    EXPECT_EQ(recording.protocolErrors, std::vector<std::string>{});
    EXPECT_EQ(recording.bootloaderEntries, 1u);
    EXPECT_EQ(recording.finishes, 1u);
    EXPECT_EQ(recording.firmwareUpdates, c.firmwareUpdates);
    EXPECT_EQ(newFirmware, c.firmwareUpdates ? std::optional<uint16_t>(0x0207) : std::nullopt);
    ASSERT_FALSE(recording.images.empty());
    EXPECT_EQ(recording.images[0].data, kImage1);
    EXPECT_EQ(recording.images[0].checksum, kSum1);
}

INSTANTIATE_TEST_SUITE_P(Conversations, BootloaderConversationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Frames the bootloader cannot place are answered with status 0 and
// recorded; the conversation goes on from where it was.
TEST(BootloaderConversation, AnOutOfOrderCommandIsRefusedAndRecorded) {
    using namespace emu::proto;
    emu::Scenario scenario;
    emu::Recording recording;
    emu::BootloaderConversation conversation(true);
    const uint8_t* tag = host::kDcdu;
    const auto send = [&](const Bytes& frame) {
        return conversation.onFrame(Mode::Bootloader, frame, scenario, recording);
    };
    emu::Outcome out = send(command(tag, kDcduLength, 100));
    ASSERT_EQ(out.replies.size(), 1u);
    EXPECT_EQ(out.replies[0].bytes, answer(tag, kDcduLength, {0x00}));
    EXPECT_EQ(recording.protocolErrors,
              std::vector<std::string>{"DCDU: Image length out of order"});
    out = send(command(tag, kDcduStart));
    ASSERT_EQ(out.replies.size(), 1u);
    EXPECT_EQ(out.replies[0].bytes, answer(tag, kDcduStart, {0x01}));
    // The other family's tag is no command at all.
    out = send(command(host::kDg23, kDg23Start));
    EXPECT_TRUE(out.replies.empty());
    EXPECT_EQ(recording.protocolErrors.size(), 2u);
    // A frame in no mode that listens is lost.
    out = conversation.onFrame(Mode::Away, command(tag, kDcduStart), scenario, recording);
    EXPECT_TRUE(out.replies.empty());
    EXPECT_EQ(recording.protocolErrors.size(), 2u);
}

}  // namespace
