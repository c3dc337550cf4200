// Frames of both families: composition, the reply checks and the image
// checksum, against what a device would answer and an independent sum.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "update/frames.h"

using update::Frame;

namespace {

// The tags as the device sends them, spelled out rather than taken from the
// constants under test.
const uint8_t kDcduBytes[4] = {'D', 'C', 'D', 'U'};
const uint8_t kDg23Bytes[4] = {'2', '3', 'D', 'G'};

const uint8_t* tagBytes(uint8_t dcduFamily) {
    return dcduFamily ? kDcduBytes : kDg23Bytes;
}

Frame frameFrom(FuzzedDataProvider& in) {
    Frame frame{};
    in.ConsumeData(frame.data(), frame.size());  // zeros where the input ran out
    return frame;
}

void checkComposition(uint8_t family, uint16_t command, uint32_t length) {
    const Frame frame = update::composeCommand(family, command, length);
    FUZZ_CHECK(std::memcmp(frame.data(), tagBytes(family), 4) == 0);
    FUZZ_CHECK(frame[4] == (command & 0xFF) && frame[5] == (command >> 8));
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(frame[6 + i] == ((length >> (8 * i)) & 0xFF));
    for (size_t i = 10; i < frame.size(); ++i) FUZZ_CHECK(frame[i] == 0);
}

// The detailed check agrees with the pass/fail one, and a refusal names a
// field whose wanted and found values differ.
bool agreed(bool passes, const std::optional<update::Mismatch>& mismatch) {
    FUZZ_CHECK(passes == !mismatch);
    if (mismatch) FUZZ_CHECK(mismatch->expected != mismatch->seen);
    return passes;
}

// A reply that passes `accepts` must fail it once any byte in `checked` is
// changed, and must still pass when any other byte is.
template <typename Accepts>
void checkSensitivity(const Frame& reply, size_t checked, Accepts accepts, uint8_t position,
                      uint8_t delta) {
    FUZZ_CHECK(accepts(reply));
    if (delta == 0) delta = 1;
    Frame changed = reply;
    const size_t at = position % update::kFrameSize;
    changed[at] = static_cast<uint8_t>(changed[at] + delta);
    FUZZ_CHECK(accepts(changed) == (at >= checked));
}

void checkReplies(FuzzedDataProvider& in, uint8_t family, uint16_t command) {
    const uint8_t position = in.ConsumeIntegral<uint8_t>();
    const uint8_t delta = in.ConsumeIntegral<uint8_t>();

    // A command reply, as a device builds it from the command: the frame's
    // first six bytes echoed, status 0x01, anything behind.
    const Frame sent = update::composeCommand(family, command, in.ConsumeIntegral<uint32_t>());
    Frame reply = frameFrom(in);
    std::memcpy(reply.data(), sent.data(), 6);
    reply[6] = 0x01;
    checkSensitivity(
        reply, 7,
        [&](const Frame& r) {
            return agreed(update::isCommandReply(r, family, command),
                          update::commandReplyMismatch(r, family, command));
        },
        position, delta);
    FUZZ_CHECK(!update::isCommandReply(reply, !family, command));
    FUZZ_CHECK(!update::isCommandReply(reply, family, static_cast<uint16_t>(command + 1)));

    // End replies carry the checksum the device summed.
    const uint16_t checksum = in.ConsumeIntegral<uint16_t>();
    const uint16_t other = static_cast<uint16_t>(checksum ^ in.ConsumeIntegralInRange(1, 0xFFFF));
    Frame dcduEnd = frameFrom(in);
    std::memcpy(dcduEnd.data(), kDcduBytes, 4);
    dcduEnd[4] = 0x00;
    dcduEnd[5] = 0x03;
    dcduEnd[6] = 0x01;
    dcduEnd[7] = static_cast<uint8_t>(checksum);
    dcduEnd[8] = static_cast<uint8_t>(checksum >> 8);
    checkSensitivity(
        dcduEnd, 9,
        [&](const Frame& r) {
            return agreed(update::isDcduEndReply(r, checksum),
                          update::dcduEndReplyMismatch(r, checksum));
        },
        position, delta);
    FUZZ_CHECK(!update::isDcduEndReply(dcduEnd, other));
    // Ours expected, the device's seen.
    const auto dcduSum = update::dcduEndReplyMismatch(dcduEnd, other);
    FUZZ_CHECK(dcduSum && dcduSum->field == update::Mismatch::Checksum &&
               dcduSum->expected == other && dcduSum->seen == checksum);

    const uint16_t endCommand =
        in.ConsumeBool() ? update::dg23::FirstImageEnd : update::dg23::SecondImageEnd;
    Frame dgEnd = frameFrom(in);
    std::memcpy(dgEnd.data(), kDg23Bytes, 4);
    dgEnd[4] = static_cast<uint8_t>(endCommand);
    dgEnd[5] = static_cast<uint8_t>(endCommand >> 8);
    dgEnd[6] = static_cast<uint8_t>(checksum);
    dgEnd[7] = static_cast<uint8_t>(checksum >> 8);
    checkSensitivity(
        dgEnd, 8,
        [&](const Frame& r) {
            return agreed(update::isDg23EndReply(r, endCommand, checksum),
                          update::dg23EndReplyMismatch(r, endCommand, checksum));
        },
        position, delta);
    FUZZ_CHECK(!update::isDg23EndReply(dgEnd, endCommand, other));
    const auto dgSum = update::dg23EndReplyMismatch(dgEnd, endCommand, other);
    FUZZ_CHECK(dgSum && dgSum->field == update::Mismatch::Checksum && dgSum->expected == other &&
               dgSum->seen == checksum);
    const uint16_t otherEnd = endCommand == update::dg23::FirstImageEnd
                                  ? update::dg23::SecondImageEnd
                                  : update::dg23::FirstImageEnd;
    FUZZ_CHECK(!update::isDg23EndReply(dgEnd, otherEnd, checksum));

    const uint16_t sequence = in.ConsumeIntegral<uint16_t>();
    Frame ack = frameFrom(in);
    ack[0] = static_cast<uint8_t>(sequence);
    ack[1] = static_cast<uint8_t>(sequence >> 8);
    checkSensitivity(
        ack, 2,
        [&](const Frame& r) {
            return agreed(update::isDg23Ack(r, sequence), update::dg23AckMismatch(r, sequence));
        },
        position, delta);
    const auto otherSequence = static_cast<uint16_t>(sequence ^ (delta | 1));
    FUZZ_CHECK(!update::isDg23Ack(ack, otherSequence));
    const auto ackMismatch = update::dg23AckMismatch(ack, otherSequence);
    FUZZ_CHECK(ackMismatch && ackMismatch->field == update::Mismatch::Sequence &&
               ackMismatch->expected == otherSequence && ackMismatch->seen == sequence);

    // Nothing came: the all-zero buffer passes no check (sequence numbers
    // start at 1).
    const Frame silent{};
    FUZZ_CHECK(!update::isCommandReply(silent, family, command));
    FUZZ_CHECK(!update::isDcduEndReply(silent, checksum));
    FUZZ_CHECK(!update::isDg23EndReply(silent, endCommand, checksum));
    FUZZ_CHECK(!update::isDg23Ack(silent, static_cast<uint16_t>(sequence | 1)));
}

// Frames in image order; a short final frame keeps the previous frame's tail.
// The checksum is the image's own sum plus that repeated tail.
void checkDataFrames(const std::vector<uint8_t>& image) {
    const uint32_t length = static_cast<uint32_t>(image.size());
    update::DataFrameBuilder builder(image.data(), length);
    uint32_t frames = 0;
    Frame previous{};
    while (builder.next()) {
        const Frame& frame = builder.frame();
        const uint32_t offset = frames * 64;
        const uint32_t fresh = length - offset >= 64 ? 64 : length - offset;
        FUZZ_CHECK(std::memcmp(frame.data(), image.data() + offset, fresh) == 0);
        FUZZ_CHECK(std::memcmp(frame.data() + fresh, previous.data() + fresh, 64 - fresh) == 0);
        FUZZ_CHECK(builder.remaining() == length - offset - fresh);
        previous = frame;
        ++frames;
    }
    FUZZ_CHECK(frames == (length + 63) / 64);
    FUZZ_CHECK(builder.remaining() == 0);

    uint32_t sum = 0;
    for (uint8_t byte : image) sum += byte;
    const uint32_t tail = length % 64;
    if (tail != 0 && length > 64)
        for (uint32_t i = length - 64; i < length - tail; ++i) sum += image[i];
    FUZZ_CHECK(builder.checksum() == static_cast<uint16_t>(sum));

    const uint16_t before = builder.checksum();
    FUZZ_CHECK(!builder.next());  // done stays done, sum unchanged
    FUZZ_CHECK(builder.checksum() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint8_t family = in.ConsumeBool() ? 1 : 0;
    const uint16_t command = in.ConsumeIntegral<uint16_t>();
    const uint32_t length = in.ConsumeIntegral<uint32_t>();
    checkComposition(family, command, length);

    const uint16_t entryCode = in.ConsumeIntegral<uint16_t>();
    const Frame enter = update::composeDg23EnterFrame(entryCode);
    FUZZ_CHECK(std::memcmp(enter.data(), kDg23Bytes, 4) == 0);
    FUZZ_CHECK(enter[4] == 0x22 && enter[5] == 0x00);
    FUZZ_CHECK(enter[6] == (entryCode & 0xFF) && enter[7] == (entryCode >> 8));
    for (size_t i = 8; i < enter.size(); ++i) FUZZ_CHECK(enter[i] == 0);

    checkReplies(in, family, command);
    checkDataFrames(in.ConsumeRemainingBytes<uint8_t>());
    return 0;
}
