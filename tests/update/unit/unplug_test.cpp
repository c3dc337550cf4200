// The device pulled off the bus at every step of an update, for both targets
// and both families: one result at most (none when it goes at the switch into
// its bootloader), never a hang, and after a replug a full, good update.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/update/unit/update_fixture.h"

namespace update_test {
namespace {

using emu::Fault;
using emu::FaultKind;
namespace proto = emu::proto;

// What the worker makes of the drop: EnterBootloader returns false and no result follows, or one
// failed result, or one successful result.
enum class Outcome { NothingQueued, Failure, Success };
// A position and not a number, because the frame count depends on the stored image; stepOf turns
// it into a number.
enum class FramePos { First, Middle, Last };

struct UnplugCase {
    std::string name;
    UpdateTarget target;
    uint8_t dcduFamily;
    emu::Step::Kind kind;
    uint16_t command;  // Command
    unsigned image;    // DataFrame: 1 or 2
    FramePos frame;    // DataFrame
    Outcome outcome;
};
void PrintTo(const UnplugCase& c, std::ostream* os) {
    *os << c.name;
}

// {mouse, dongle} x {DCDU, 23DG} x every step of the conversation.
std::vector<UnplugCase> unplugCases() {
    // The part of a case that is the same for both targets. Command steps leave image at 0 and
    // ignore frame; data steps leave command at 0.
    struct At {
        const char* name;
        emu::Step::Kind kind;
        uint16_t command;
        unsigned image;
        FramePos frame;
        Outcome outcome;
    };
    constexpr auto C = emu::Step::Command, D = emu::Step::DataFrame;
    constexpr auto First = FramePos::First, Middle = FramePos::Middle, Last = FramePos::Last;
    constexpr auto Fails = Outcome::Failure;
    // In the order of the conversation, with a single image. A drop at the finish command still
    // counts as success for the worker, since all the data and the end command have gone through
    // by then.
    const std::vector<At> dcdu = {
        {"Entry", C, proto::kDcduEnterBootloader, 0, First, Outcome::NothingQueued},
        {"Start", C, proto::kDcduStart, 0, First, Fails},
        {"Length", C, proto::kDcduLength, 0, First, Fails},
        {"FirstFrame", D, 0, 1, First, Fails},
        {"MiddleFrame", D, 0, 1, Middle, Fails},
        {"LastFrame", D, 0, 1, Last, Fails},
        {"End", C, proto::kDcduEnd, 0, First, Fails},
        {"Finish", C, proto::kDcduFinish, 0, First, Outcome::Success},
    };
    // Two images, each with its own length and end command, so the frame steps appear once per
    // image.
    const std::vector<At> dg23 = {
        {"Entry", C, proto::kDg23EnterBootloader, 0, First, Outcome::NothingQueued},
        {"Start", C, proto::kDg23Start, 0, First, Fails},
        {"Length1", C, proto::kDg23Length1, 0, First, Fails},
        {"Image1FirstFrame", D, 0, 1, First, Fails},
        {"Image1MiddleFrame", D, 0, 1, Middle, Fails},
        {"Image1LastFrame", D, 0, 1, Last, Fails},
        {"End1", C, proto::kDg23End1, 0, First, Fails},
        {"Length2", C, proto::kDg23Length2, 0, First, Fails},
        {"Image2FirstFrame", D, 0, 2, First, Fails},
        {"Image2MiddleFrame", D, 0, 2, Middle, Fails},
        {"Image2LastFrame", D, 0, 2, Last, Fails},
        {"End2", C, proto::kDg23End2, 0, First, Fails},
        {"Finish", C, proto::kDg23Finish, 0, First, Outcome::Success},
    };
    // Two targets times 8 + 13 steps make 42 cases, with names such as MouseDcduEntry or
    // DongleDg23Image2LastFrame.
    std::vector<UnplugCase> cases;
    for (UpdateTarget target : {Mouse, Dongle})
        for (uint8_t family : {uint8_t{1}, uint8_t{0}})
            for (const At& at : family ? dcdu : dg23)
                cases.push_back({std::string(target == Mouse ? "Mouse" : "Dongle") +
                                     (family ? "Dcdu" : "Dg23") + at.name,
                                 target, family, at.kind, at.command, at.image, at.frame,
                                 at.outcome});
    return cases;
}

// The step of the case, with the frame's number counted from the image the
// procedure sends.
emu::Step stepOf(const UnplugCase& c) {
    // Must return before the image lookup: a command case has image 0, and at(0 - 1) would throw.
    if (c.kind == emu::Step::Command) return emu::onCommand(c.command);
    const auto images = storeImages(c.target, c.dcduFamily);
    // Rounds up to whole 64-byte frames: 130 bytes give (130 + 63) / 64 = 3, and 128 bytes give 2.
    const auto frames = static_cast<unsigned>((images.at(c.image - 1).size() + 63) / 64);
    // Frames count from 1. Of 5 frames the middle is (5 + 1) / 2 = 3, of 4 it is 2; an image of
    // one frame gives 1 for all three positions.
    const unsigned number = c.frame == FramePos::First    ? 1
                            : c.frame == FramePos::Middle ? (frames + 1) / 2
                                                          : frames;
    return emu::onDataFrame(number, c.image);
}

class UnplugTest : public UpdateTest, public ::testing::WithParamInterface<UnplugCase> {};

// Runs two updates on one worker and one emulated device: the first loses the device at the case's
// step, the second runs without the fault after a reconnect. The receiver is not cleared in
// between, so expected grows across both.
TEST_P(UnplugTest, AtMostOneResultThenAGoodUpdateAfterReplug) {
    const UnplugCase& c = GetParam();
    constexpr uint16_t kOldVersion = 0x0101, kNewVersion = 0x0207;
    emu::Scenario dropping;
    dropping.faults = {Fault{FaultKind::DropOff, stepOf(c)}};
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, false, dropping, kOldVersion);
    IAPThread& w = startWorker(c.target);

    const bool queued = w.EnterBootloader();
    std::vector<uintptr_t> expected;
    if (c.outcome == Outcome::NothingQueued) {
        EXPECT_FALSE(queued);
    } else {
        ASSERT_TRUE(queued);
        ASSERT_TRUE(waitForResult());
        expected.push_back(c.outcome == Outcome::Success ? kUpdateSucceeded : kUpdateFailed);
    }
    ASSERT_TRUE(device.waitForMode(emu::Mode::Off, 10s));
    // The worker must have noticed the loss before the replug; otherwise the later wait for a
    // count of 1 could be met by the old entry.
    ASSERT_TRUE(eventually([&] { return w.foundDeviceCount() == 0; }));
    EXPECT_EQ(results(), expected);
    if (c.outcome == Outcome::NothingQueued) {
        EXPECT_TRUE(progress().empty());
        // The worker is still running, so its queue is read under its own lock. A failed entry
        // must leave no update behind that could start after the replug.
        std::lock_guard<std::mutex> lock(w.requestsLock);
        EXPECT_TRUE(std::none_of(w.requests.begin(), w.requests.end(),
                                 [](const auto& r) { return r->code == RunUpdate; }));
    } else if (c.outcome == Outcome::Success) {
        ASSERT_FALSE(progress().empty());
        EXPECT_EQ(progress().back(), 100);
    }
    const emu::Recording dropped = device.recording();
    // Holds for the Success cases too: the worker reports success, but the device left at the
    // finish command and counted no completed update.
    EXPECT_EQ(dropped.firmwareUpdates, 0u);
    if (c.kind == emu::Step::DataFrame) {
        // Gone at that frame: it and everything after it were lost.
        ASSERT_EQ(dropped.images.size(), c.image);
        // A drop at frame 3 leaves 2 received, and a drop at the first frame leaves 0.
        EXPECT_EQ(dropped.images.back().framesReceived, stepOf(c).frame - 1);
    }

    // Back on the bus (in the mode it left in), this time without the fault.
    emu::Scenario good;
    good.newFirmwareVersion = kNewVersion;
    good.expectedImages = storeImages(c.target, c.dcduFamily);
    // The new scenario and the empty recording must be in place before connect(), so the device
    // does not return with the old fault and the counts below cover the second update alone.
    device.setScenario(good);
    device.clearRecording();
    device.connect();
    ASSERT_TRUE(eventually([&] { return w.foundDeviceCount() == 1; }));
    ASSERT_TRUE(w.EnterBootloader());
    // The count is cumulative: 1 when the first pass queued nothing, 2 when it already gave a
    // result.
    ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, expected.size() + 1, 60s));
    ASSERT_TRUE(device.waitForMode(emu::Mode::Normal, 10s));
    // Waited for while the worker still runs, as the report comes through it.
    ASSERT_TRUE(waitForReportedVersion(kNewVersion));
    stopWorker();

    expected.push_back(kUpdateSucceeded);
    EXPECT_EQ(results(), expected);
    const emu::Recording rec = device.recording();
    EXPECT_EQ(rec.firmwareUpdates, 1u);  // the store's images, whole
    EXPECT_EQ(device.firmwareVersion(), kNewVersion);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, UnplugTest, ::testing::ValuesIn(unplugCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace update_test
