// SendCommand and SendFrame over a scripted device: it answers (or fails a
// read) after a chosen number of empty polls, or never. Checks the frame
// written, the result, the reply buffer and that every empty poll, and only
// those, is followed by a pause.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scripted_sleep.h"
#include "hid/hid_api.h"
#include "tests/hid/unit/fake_backend.h"
#include "update/frames.h"

using update::Frame;

namespace {

const char kPath[] = "/dev/hidraw-fuzz";
hid_device* device = nullptr;

enum class Op { Command, FrameWithReply, FrameOnly };
enum class Answer { Report, ReadError, Nothing };

// Drops what an earlier input's device left queued or failing.
void resetDevice() {
    fake::reset();
    unsigned char scratch[update::kFrameSize];
    while (hid_read(device, scratch, sizeof scratch) > 0) {
    }
    fake::reset();
    fuzzsleep::reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    device = hid_open_path(kPath);
    FUZZ_CHECK(device != nullptr);
    hid_set_nonblocking(device, 1);
    // The writer thread starts with the first write; start it outside the
    // runs so it is not taken for a per-input allocation.
    const unsigned char report[update::kOutputReportSize] = {};
    FUZZ_CHECK(hid_write(device, report, sizeof report) == sizeof report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetDevice();
    FuzzedDataProvider in(data, size);

    const Op op = static_cast<Op>(in.ConsumeIntegralInRange(0, 2));
    const bool writeFails = in.ConsumeIntegralInRange(0, 7) == 0;
    const uint32_t polls = in.ConsumeIntegralInRange<uint32_t>(0, 8);
    const Answer answer = static_cast<Answer>(in.ConsumeIntegralInRange(0, 2));
    const unsigned emptyPolls = in.ConsumeIntegralInRange(0u, 9u);

    const uint8_t family = in.ConsumeBool() ? 1 : 0;
    const uint16_t command = in.ConsumeIntegral<uint16_t>();
    const Frame frame = update::composeCommand(family, command, in.ConsumeIntegral<uint32_t>());

    // What the device sends: its echo of the command with status 0x01, or
    // anything; 1 to 70 bytes (more than 64 are cut by the read).
    const bool echo = in.ConsumeBool();
    std::vector<uint8_t> report = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 70));
    if (report.empty()) report.push_back(0);
    if (echo) {
        report.resize(std::max<size_t>(report.size(), 7));
        std::memcpy(report.data(), frame.data(), 6);
        report[6] = 0x01;
    }
    const size_t delivered = std::min(report.size(), update::kFrameSize);
    Frame expected{};
    std::memcpy(expected.data(), report.data(), delivered);

    auto deliver = [&] {
        if (answer == Answer::Report) fake::pushInput(kPath, report);
        if (answer == Answer::ReadError) fake::failReads(L"read failed");
    };
    if (emptyPolls == 0) deliver();
    fuzzsleep::onPause([&] {
        if (fuzzsleep::pauses() == emptyPolls) deliver();
    });
    if (writeFails) fake::failWrites(L"write failed");

    // Set so that a buffer left alone can be told from one cleared.
    Frame reply;
    reply.fill(0xA5);
    const Frame untouched = reply;
    bool ok = false;
    int result = 0;
    if (op == Op::Command)
        ok = update::SendCommand(device, frame, polls, reply);
    else
        result =
            update::SendFrame(device, frame, op == Op::FrameWithReply ? &reply : nullptr, polls);

    // Exactly one output report: report ID 0, then the frame.
    const auto writes = fake::writes();
    FUZZ_CHECK(writes.size() == 1);
    FUZZ_CHECK(writes[0].size() == update::kOutputReportSize && writes[0][0] == 0x00);
    FUZZ_CHECK(std::memcmp(writes[0].data() + 1, frame.data(), update::kFrameSize) == 0);

    const bool reads = !writeFails && (op != Op::FrameOnly);
    const bool answered = reads && answer != Answer::Nothing && emptyPolls < polls;
    const unsigned expectedPauses = !reads ? 0 : answered ? emptyPolls : polls;
    FUZZ_CHECK(fuzzsleep::pauses() == expectedPauses);
    FUZZ_CHECK(fake::readCalls() == static_cast<int>(expectedPauses + (answered ? 1 : 0)));

    const Frame silent{};
    if (op == Op::Command) {
        if (writeFails || (answered && answer == Answer::ReadError)) {
            FUZZ_CHECK(!ok);
        } else {
            FUZZ_CHECK(ok);
            FUZZ_CHECK(reply == (answered ? expected : silent));
            // The device's echo passes the check when it came in time; what
            // else came passes only if it happens to read as that echo.
            const bool readsAsEcho =
                std::memcmp(expected.data(), frame.data(), 6) == 0 && expected[6] == 0x01;
            FUZZ_CHECK(!echo || readsAsEcho);
            FUZZ_CHECK(update::isCommandReply(reply, family, command) == (answered && readsAsEcho));
        }
        if (writeFails) FUZZ_CHECK(reply == silent);
    } else if (writeFails) {
        FUZZ_CHECK(result < 0);
        FUZZ_CHECK(reply == untouched);
    } else if (op == Op::FrameOnly) {
        FUZZ_CHECK(result == static_cast<int>(update::kOutputReportSize));
        FUZZ_CHECK(reply == untouched);
    } else if (polls == 0) {
        FUZZ_CHECK(result == static_cast<int>(update::kOutputReportSize));
        FUZZ_CHECK(reply == silent);
    } else if (answered && answer == Answer::ReadError) {
        FUZZ_CHECK(result == -2);
        FUZZ_CHECK(reply == untouched);
    } else if (answered) {
        FUZZ_CHECK(result == static_cast<int>(delivered));
        FUZZ_CHECK(reply == expected);
    } else {
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(reply == silent);
    }
    fuzzsleep::reset();
    return 0;
}
