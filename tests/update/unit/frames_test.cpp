// Frame layouts, reply checks, the data-frame builder and the two send
// operations against a scripted node on the in-process bus.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/update/unit/update_fixture.h"
#include "update/frames.h"

namespace update_test {
namespace {

using update::Frame;

// Zero-fills the frame before copying, so the cases below spell out only the leading bytes and the
// comparison still covers the whole frame. The head must be no longer than a frame.
Frame frameOf(std::initializer_list<uint8_t> head) {
    Frame frame{};
    std::copy(head.begin(), head.end(), frame.begin());
    return frame;
}

// Bytes 0 to 3 hold the family's tag, bytes 4 and 5 the command word with its low byte first, and
// bytes 6 to 9 the length. For example, 119952 is 0x0001D490 and goes out as 90 D4 01 00.
// Comparing whole frames also proves that the unused bytes stay zero.
TEST(CommandFrames, LayoutIsTagLittleEndianWordAndLength) {
    struct Case {
        const char* name;
        Frame built;
        Frame expected;
    };
    const Case cases[] = {
        {"DCDU start", update::composeCommand(1, update::dcdu::Start),
         frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x01})},
        {"DCDU enter", update::composeEnterBootloader(1),
         frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0xFF})},
        {"DCDU length", update::composeCommand(1, update::dcdu::ImageLength, 119952),
         frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x02, 0x90, 0xD4, 0x01, 0x00})},
        {"23DG start", update::composeCommand(0, update::dg23::Start),
         frameOf({0x32, 0x33, 0x44, 0x47, 0x01, 0xFF})},
        {"23DG second length", update::composeCommand(0, update::dg23::SecondImageLength, 39808),
         frameOf({0x32, 0x33, 0x44, 0x47, 0x05, 0xFF, 0x80, 0x9B, 0x00, 0x00})},
        {"23DG finish", update::composeCommand(0, update::dg23::Finish),
         frameOf({0x32, 0x33, 0x44, 0x47, 0x07, 0xFF})},
        {"23DG enter with code", update::composeDg23EnterFrame(0xA55A),
         frameOf({0x32, 0x33, 0x44, 0x47, 0x22, 0x00, 0x5A, 0xA5})},
        {"23DG enter uses the table's code", update::composeEnterBootloader(0),
         frameOf({0x32, 0x33, 0x44, 0x47, 0x22, 0x00, static_cast<uint8_t>(dg23EntryCode & 0xFF),
                  static_cast<uint8_t>(dg23EntryCode >> 8)})},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// The rejected command replies each differ from the accepted frame in one checked byte, so a
// failure points to the check that was lost. Byte 7 of the good reply is 0xEE to show that it
// plays no part in the match.
TEST(ReplyChecks, AcceptOnlyTheNamedBytes) {
    const Frame dcduStartOk = frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x01, 0x01, 0xEE});
    Frame otherTag = dcduStartOk;
    otherTag[0] = 0x32;
    Frame otherWord = dcduStartOk;
    otherWord[5] = 0x02;
    Frame statusZero = dcduStartOk;
    statusZero[6] = 0x00;
    EXPECT_TRUE(update::isCommandReply(dcduStartOk, 1, update::dcdu::Start));
    EXPECT_FALSE(update::isCommandReply(dcduStartOk, 0, update::dcdu::Start));
    EXPECT_FALSE(update::isCommandReply(otherTag, 1, update::dcdu::Start));
    EXPECT_FALSE(update::isCommandReply(otherWord, 1, update::dcdu::Start));
    EXPECT_FALSE(update::isCommandReply(statusZero, 1, update::dcdu::Start));
    EXPECT_FALSE(update::isCommandReply(Frame{}, 1, update::dcdu::Start));

    // The two bytes of the sum differ, so a swapped byte order cannot pass unnoticed.
    const uint16_t sum = 0x12AB;
    // A DCDU end reply has a status byte at 6, which must be 1, and then the checksum at 7 and 8,
    // low byte first.
    const Frame dcduEnd = frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x03, 0x01, 0xAB, 0x12});
    const Frame dcduEndSwapped = frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x03, 0x01, 0x12, 0xAB});
    const Frame dcduEndStatus0 = frameOf({0x44, 0x43, 0x44, 0x55, 0x00, 0x03, 0x00, 0xAB, 0x12});
    EXPECT_TRUE(update::isDcduEndReply(dcduEnd, sum));
    EXPECT_FALSE(update::isDcduEndReply(dcduEndSwapped, sum));
    EXPECT_FALSE(update::isDcduEndReply(dcduEndStatus0, sum));

    // A 23DG end reply has no status byte: the checksum sits directly after the word, at 6 and 7.
    // A frame in the DCDU layout is therefore read as 0xAB01 instead of 0x12AB and refused.
    const Frame dg23End = frameOf({0x32, 0x33, 0x44, 0x47, 0x03, 0xFF, 0xAB, 0x12});
    const Frame dg23EndLikeDcdu = frameOf({0x32, 0x33, 0x44, 0x47, 0x03, 0xFF, 0x01, 0xAB, 0x12});
    EXPECT_TRUE(update::isDg23EndReply(dg23End, update::dg23::FirstImageEnd, sum));
    EXPECT_FALSE(update::isDg23EndReply(dg23End, update::dg23::SecondImageEnd, sum));
    EXPECT_FALSE(update::isDg23EndReply(dg23EndLikeDcdu, update::dg23::FirstImageEnd, sum));
    // That layout passes only when the checksum happens to be 0x0101.
    const Frame likeDcdu0101 = frameOf({0x32, 0x33, 0x44, 0x47, 0x03, 0xFF, 0x01, 0x01, 0x01});
    EXPECT_TRUE(update::isDg23EndReply(likeDcdu0101, update::dg23::FirstImageEnd, 0x0101));

    // The acknowledged number is in the first two bytes, low byte first, with no tag before it. A
    // zero frame, which is what silence leaves in the reply, must not count as an acknowledgement
    // of frame 1.
    EXPECT_TRUE(update::isDg23Ack(frameOf({0x02, 0x01}), 0x0102));
    EXPECT_FALSE(update::isDg23Ack(frameOf({0x01, 0x02}), 0x0102));
    EXPECT_FALSE(update::isDg23Ack(Frame{}, 1));
}

// The final partial frame keeps the preceding frame's bytes, and they count.
TEST(DataFrameBuilder, PartialFinalFrameCarriesStaleBytes) {
    struct Case {
        uint32_t length;
        unsigned frames;
    };
    // 130 bytes leave a tail of 2 after two full frames, 128 leave none, and 65 leave a single
    // byte after one full frame.
    for (const Case c : {Case{130, 3}, Case{128, 2}, Case{65, 2}}) {
        std::vector<uint8_t> image(c.length);
        // Bytes 64 apart differ by 448, which is 192 modulo 256, so a byte kept from the preceding
        // frame can be told from the one that would follow it in sequence.
        for (uint32_t i = 0; i < c.length; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);

        update::DataFrameBuilder builder(image.data(), c.length);
        std::vector<Frame> sent;
        while (builder.next()) sent.push_back(builder.frame());
        ASSERT_EQ(sent.size(), c.frames) << c.length;
        EXPECT_EQ(builder.remaining(), 0u);

        // Expected frames, built by hand: the last one starts at L - n.
        const uint32_t n = c.length % 64;
        std::vector<Frame> expected(c.frames);
        for (unsigned k = 0; k < c.frames; ++k)
            for (unsigned i = 0; i < 64; ++i) {
                const uint32_t at = 64 * k + i;
                // In the 130-byte case the last frame takes image[128] and image[129], then
                // image[66] to image[127] from the frame before. Without the n != 0 test, a length
                // that is a multiple of 64 would have its whole last frame treated as stale.
                const bool stale = k + 1 == c.frames && n != 0 && i >= n;
                expected[k][i] = image[stale ? at - 64 : at];
            }
        EXPECT_EQ(sent, expected) << c.length;

        unsigned sum = 0;
        // The sum runs over whole frames, so 130 image bytes give a checksum over 192 sent bytes.
        // It is gathered in an unsigned and cut to 16 bits only at the end.
        for (const Frame& f : expected) sum = std::accumulate(f.begin(), f.end(), sum);
        EXPECT_EQ(builder.checksum(), static_cast<uint16_t>(sum)) << c.length;
    }
}

TEST(DataFrameBuilder, ChecksumWrapsModulo65536) {
    std::vector<uint8_t> image(64 * 8, 0xFF);  // 8 x 16320 = 130560
    update::DataFrameBuilder builder(image.data(), static_cast<uint32_t>(image.size()));
    while (builder.next()) {
    }
    // The total passes 65536 once, which leaves 65024.
    EXPECT_EQ(builder.checksum(), static_cast<uint16_t>(130560 % 65536));
}

// A node that answers each output report as the test says.
class ScriptedNode : public emu::InterfaceHandler {
public:
    // Nothing only counts the write, Reply echoes the command as accepted, and Unplug takes the
    // node off the bus while the write is being handled. The delay matters to Reply alone.
    enum class Answer { Nothing, Reply, Unplug };
    ScriptedNode(Answer answer, unsigned delayMs = 0) : answer_(answer), delayMs_(delayMs) {}

    void onOutputReport(const uint8_t* data, size_t length) override {
        ++writes;
        if (answer_ == Answer::Reply) {
            Frame reply{};
            // Byte 0 of the output report is the report ID and is not echoed. The cap of 65 keeps
            // the copy within the 64 bytes of the reply.
            std::copy(data + 1, data + std::min<size_t>(length, 65), reply.begin());
            reply[6] = 0x01;  // echo the command, accepted
            emu::Bus::instance().pushInput(path, reply.data(), reply.size(), delayMs_);
        } else if (answer_ == Answer::Unplug) {
            emu::Bus::instance().unplug(path);
        }
    }

    // Must be set before the first report arrives, because both active answers address the bus by
    // it.
    std::string path;
    // Counts the reports that reached the node; a write that fails after the unplug does not add
    // to it.
    std::atomic<int> writes{0};

private:
    Answer answer_;
    unsigned delayMs_;
};

class SendTest : public UpdateTest {
protected:
    // Plugs the node in and returns an open handle that the caller must close, or null after
    // recording a failure. The handle is non-blocking, so a read with no input returns at once and
    // the tests can count polls.
    hid_device* openScripted(std::shared_ptr<ScriptedNode> node) {
        emu::InterfaceSpec spec;
        spec.vendorId = 0x1234;
        spec.productId = 0x5678;
        // The path is reserved before plugging so that the node already knows it when it goes on
        // the bus; the next line checks that the bus used the same one.
        node->path = bus().nextPath();
        EXPECT_EQ(bus().plug(spec, node), node->path);
        hid_device* device = hid_open_path(node->path.c_str());
        EXPECT_NE(device, nullptr);
        if (device) hid_set_nonblocking(device, 1);
        return device;
    }
    struct Closer {
        void operator()(hid_device* d) const { hid_close(d); }
    };
    using Device = std::unique_ptr<hid_device, Closer>;
};

// The reply comes after 30 ms, while 100 polls with pauses of at least 1 ms between them last
// about 99 ms or more.
TEST_F(SendTest, CommandGetsALateReplyWithinItsPolls) {
    auto node = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Reply, 30);
    Device device(openScripted(node));
    Frame reply{};
    const Frame start = update::composeCommand(1, update::dcdu::Start);
    ASSERT_TRUE(update::SendCommand(device.get(), start, 100, reply));
    EXPECT_TRUE(update::isCommandReply(reply, 1, update::dcdu::Start));
    EXPECT_GT(HidCalls::reads(), 1);  // it polled, paused and polled again
    EXPECT_EQ(node->writes, 1);
}

// Silence is not an error to SendCommand: it returns true with an all-zero reply, so callers must
// check the reply itself.
TEST_F(SendTest, SilentDeviceGivesAZeroReplyAfterExactlyThePollLimit) {
    auto node = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Nothing);
    Device device(openScripted(node));
    Frame reply;
    // A non-zero fill shows that the zeros found afterwards were written by the call.
    reply.fill(0xCC);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(update::SendCommand(device.get(), update::composeCommand(0, update::dg23::Start),
                                    40, reply));
    // Each empty poll is followed by a pause of at least 1 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 40ms);
    EXPECT_EQ(HidCalls::reads(), 40);
    EXPECT_EQ(reply, Frame{});
    EXPECT_FALSE(update::isCommandReply(reply, 0, update::dg23::Start));
    EXPECT_FALSE(update::isDg23Ack(reply, 1));
    // Told apart from a reply that fails its check.
    EXPECT_EQ(update::exchangeCommand(device.get(), update::composeCommand(0, update::dg23::Start),
                                      3, reply),
              update::Exchange::NoReply);
}

TEST_F(SendTest, ReadAndWriteErrorsFailTheCommand) {
    // The device leaves the bus as it takes the frame: the write went out,
    // the first read fails.
    auto leaving = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Unplug);
    Device device(openScripted(leaving));
    Frame reply{};
    const Frame start = update::composeCommand(1, update::dcdu::Start);
    EXPECT_FALSE(update::SendCommand(device.get(), start, 100, reply));
    // One read only: a read error ends the command at once instead of using up the remaining
    // polls.
    EXPECT_EQ(HidCalls::reads(), 1);
    // Now the write itself fails.
    EXPECT_FALSE(update::SendCommand(device.get(), start, 100, reply));
    // The count has not moved, so a failed write returns before any polling.
    EXPECT_EQ(HidCalls::reads(), 1);
    EXPECT_EQ(leaving->writes, 1);

    // The same two ends, told apart.
    auto second = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Unplug);
    Device secondDevice(openScripted(second));
    EXPECT_EQ(update::exchangeCommand(secondDevice.get(), start, 100, reply),
              update::Exchange::ReadFailed);
    EXPECT_EQ(update::exchangeCommand(secondDevice.get(), start, 100, reply),
              update::Exchange::WriteFailed);
}

TEST_F(SendTest, SendFrameResults) {
    auto silent = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Nothing);
    Device device(openScripted(silent));
    const Frame data = frameOf({1, 2, 3});
    // 65 is the size written, the report ID plus the 64-byte frame. With no reply buffer, the
    // limit of 100 is ignored.
    EXPECT_EQ(update::SendFrame(device.get(), data, nullptr, 100), 65);  // write only
    Frame reply;
    reply.fill(0xCC);
    EXPECT_EQ(update::SendFrame(device.get(), data, &reply, 0), 65);  // no polls: the write's
    EXPECT_EQ(update::SendFrame(device.get(), data, &reply, 5), 0);   // nothing came
    EXPECT_EQ(reply, Frame{});
    // All five reads belong to the last call, so neither of the first two polled.
    EXPECT_EQ(HidCalls::reads(), 5);

    auto answering = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Reply);
    Device second(openScripted(answering));
    const Frame start = update::composeCommand(1, update::dcdu::Start);
    // With a reply the result is the length read, 64, since the input report carries no report ID.
    EXPECT_EQ(update::SendFrame(second.get(), start, &reply, 100), 64);
    EXPECT_TRUE(update::isCommandReply(reply, 1, update::dcdu::Start));

    auto leaving = std::make_shared<ScriptedNode>(ScriptedNode::Answer::Unplug);
    Device third(openScripted(leaving));
    // The write succeeds and unplugs the node, so the first call fails on reading. The second
    // finds the node gone and fails on writing, which is why the node counts one write.
    EXPECT_EQ(update::SendFrame(third.get(), start, &reply, 100), -2);  // read error
    EXPECT_LT(update::SendFrame(third.get(), start, &reply, 100), 0);   // write error
    EXPECT_EQ(leaving->writes, 1);
}

}  // namespace
}  // namespace update_test
