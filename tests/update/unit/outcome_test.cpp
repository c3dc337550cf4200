// Why an update failed: each cause made by the emulated device, as the
// worker keeps it and as the one warning line says it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "tests/update/unit/update_fixture.h"
#include "update/user_text.h"

namespace update_test {
namespace {

using emu::Fault;
using emu::FaultKind;
namespace proto = emu::proto;

// The warning lines written while a test runs.
std::mutex warningsLock;
std::vector<std::string> warnings;

void recordWarning(const char* line) {
    std::lock_guard<std::mutex> lock(warningsLock);
    warnings.emplace_back(line);
}

std::vector<std::string> takeWarnings() {
    std::lock_guard<std::mutex> lock(warningsLock);
    return std::exchange(warnings, {});
}

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

uint32_t framesOf(UpdateTarget target, uint8_t dcduFamily, int image) {
    const size_t length = storeImages(target, dcduFamily)[image - 1].size();
    return static_cast<uint32_t>((length + 63) / 64);
}

struct OutcomeCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    bool inBootloader;
    std::vector<Fault> faults;
    bool bootloaderNeverAppears = false;
    bool stallWrites = false;  // every write to the bootloader hangs past the layer's bound
    // The whole warning line; `searches`: the bootloader searches the test thread made.
    std::string (*expected)(size_t searches) = nullptr;
    unsigned pendingAtBootloader = 0;  // unsolicited reports waiting before Start
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

// A failed Start on a device that was in its bootloader before the update:
// it may hold a cut-off image, which only a replug clears.
const std::string kReplug = "; unplug it, plug it in again and retry.";

const OutcomeCase kCases[] = {
    {"NoReply",
     Mouse,
     1,
     true,
     {{FaultKind::NoReply, emu::onCommand(proto::kDcduStart)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Mouse update failed: Start: no reply after 5000 polls" + kReplug;
     }},
    {"WrongAcknowledgement",
     Dongle,
     0,
     true,
     {wrongAck(40, 1, -1)},
     false,
     false,
     [](size_t) {
         return "Dongle update failed: data frame 40 of " + std::to_string(framesOf(Dongle, 0, 1)) +
                " (image 1): acknowledgement for frame 39, expected 40.";
     }},
    {"StatusZero",
     Mouse,
     0,
     true,
     {{FaultKind::StatusZero, emu::onCommand(proto::kDg23Length1)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Mouse update failed: image 1 length: reply with status 0x00, expected 0x01.";
     }},
    {"WrongTag",
     Dongle,
     1,
     true,
     {{FaultKind::WrongTag, emu::onCommand(proto::kDcduStart)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Dongle update failed: Start: reply with tag \"23DG\", expected \"DCDU\"" + kReplug;
     }},
    // Fresh from bootloader entry: nothing to replug for.
    {"WrongTagAfterEntry",
     Dongle,
     1,
     false,
     {{FaultKind::WrongTag, emu::onCommand(proto::kDcduStart)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Dongle update failed: Start: reply with tag \"23DG\", expected \"DCDU\".";
     }},
    {"WrongCommandWord",
     Mouse,
     0,
     true,
     {{FaultKind::WrongCommandWord, emu::onCommand(proto::kDg23Start)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Mouse update failed: Start: reply with command word 0x01FF, expected 0xFF01" +
                kReplug;
     }},
    {"Checksum",
     Mouse,
     1,
     true,
     {{FaultKind::SwapChecksum, emu::onCommand(proto::kDcduEnd)}},
     false,
     false,
     [](size_t) {
         const uint16_t ours = emu::frameRuleChecksum(storeImages(Mouse, 1)[0]);
         const auto theirs = static_cast<uint16_t>(ours << 8 | ours >> 8);
         return "Mouse update failed: image end: the device's checksum " + hex4(theirs) +
                " differs from ours " + hex4(ours) + ".";
     }},
    {"DeviceGone",
     Dongle,
     0,
     true,
     {{FaultKind::DropOff, emu::onCommand(proto::kDg23End2)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Dongle update failed: image 2 end: the device is gone.";
     }},
    {"WriteTimedOut",
     Mouse,
     1,
     true,
     {},
     false,
     true,
     [](size_t) -> std::string {
         return "Mouse update failed: Start: the write failed: Write timed out" + kReplug;
     }},
    // A stray report pending before a command is dropped; the reply that
    // follows is still checked.
    {"StrayBeforeAWrongStartReply",
     Dongle,
     1,
     false,
     {{FaultKind::WrongTag, emu::onCommand(proto::kDcduStart)}},
     false,
     false,
     [](size_t) -> std::string {
         return "Dongle update failed: Start: reply with tag \"23DG\", expected \"DCDU\".";
     },
     1},
    {"StrayBeforeAWrongAcknowledgement",
     Mouse,
     0,
     true,
     {{FaultKind::TrailingReport, emu::onDataFrame(39)}, wrongAck(40, 1, -1)},
     false,
     false,
     [](size_t) {
         return "Mouse update failed: data frame 40 of " + std::to_string(framesOf(Mouse, 0, 1)) +
                " (image 1): acknowledgement for frame 39, expected 40.";
     }},
    // A device that never stops sending holds no update.
    {"InputThatNeverStops",
     Mouse,
     1,
     false,
     {},
     false,
     false,
     [](size_t) -> std::string {
         return "Mouse update failed: Start: the device kept sending input: 256 reports before "
                "the command.";
     },
     300},
    // One more than the drain takes is already a flood.
    {"OneReportMoreThanTheDrainTakes",
     Dongle,
     0,
     false,
     {},
     false,
     false,
     [](size_t) -> std::string {
         return "Dongle update failed: Start: the device kept sending input: 256 reports before "
                "the command.";
     },
     257},
    {"BootloaderNeverAppears",
     Mouse,
     0,
     false,
     {},
     true,
     false,
     [](size_t searches) {
         return "Mouse update failed: bootloader entry: the bootloader did not appear after " +
                std::to_string(searches) + " attempts.";
     }},
};

class WarningsTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        takeWarnings();
        previousSink = platform::setWarningSink(recordWarning);
    }
    void TearDown() override {
        UpdateTest::TearDown();
        platform::setWarningSink(previousSink);
    }
    platform::WarningSink previousSink = nullptr;
};

class OutcomeTest : public WarningsTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, TheFailureNamesItsStepAndCause) {
    const OutcomeCase& c = GetParam();
    emu::Scenario scenario;
    scenario.faults = c.faults;
    scenario.bootloaderNeverAppears = c.bootloaderNeverAppears;
    scenario.pendingAtBootloader = c.pendingAtBootloader;
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, c.inBootloader, scenario);
    if (c.stallWrites) bus().stallWrites(device.mainPath(), 60000);
    IAPThread& w = startWorker(c.target);
    HidCalls::reset();

    const bool queued = w.EnterBootloader();
    const SupportedDevice& bootloader = rowFor(c.target, c.dcduFamily, true);
    size_t searches = 0;
    for (const auto& e : HidCalls::enumerationsBy(std::this_thread::get_id()))
        searches += e.vendorId == bootloader.vendorId && e.productId == bootloader.productId;
    if (c.bootloaderNeverAppears) {
        EXPECT_FALSE(queued);
        EXPECT_GT(searches, 0u);
    } else {
        ASSERT_TRUE(queued);
        ASSERT_TRUE(waitForResult());
    }
    const std::optional<WorkerFailure> outcome = w.lastFailure();
    stopWorker();

    const std::string expected = c.expected(searches);
    ASSERT_TRUE(outcome.has_value());
    const std::string prefix =
        c.target == Mouse ? "Mouse update failed: " : "Dongle update failed: ";
    EXPECT_EQ(prefix + outcome->text + ".", expected);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{expected});
    // The window still learns only of a failure.
    EXPECT_EQ(results(), c.bootloaderNeverAppears ? std::vector<uintptr_t>{}
                                                  : std::vector<uintptr_t>{kUpdateFailed});
    EXPECT_EQ(device.recording().finishes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Causes, OutcomeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Brackets around every pattern: shows which parts went through the lookup.
std::string bracketed(const char* pattern) {
    return std::string("[") + pattern + "]";
}

// The faces' line goes through the lookup the faces set, with the values as
// the device sent them; the worker's English line and the warning stay as
// they are.
TEST_F(WarningsTest, TheUserLineTakesTheFacesLookupTheWarningStaysEnglish) {
    emu::Scenario scenario;
    scenario.faults = {{FaultKind::WrongTag, emu::onCommand(proto::kDcduStart)}};
    plugDevice(Dongle, 1, true, scenario);
    IAPThread& w = startWorker(Dongle);
    std::optional<WorkerFailure> outcome;
    {
        const update::UserTextLookupScope lookup(bracketed);
        ASSERT_TRUE(w.EnterBootloader());
        ASSERT_TRUE(waitForResult());
        outcome = w.lastFailure();
    }
    stopWorker();

    ASSERT_TRUE(outcome.has_value());
    const std::string english = "Start: reply with tag \"23DG\", expected \"DCDU\"";
    EXPECT_EQ(outcome->text, english + "; unplug it, plug it in again and retry");
    EXPECT_EQ(outcome->userText,
              "[[[Start]: [reply with tag \"23DG\", expected \"DCDU\"]]; unplug it, plug it in "
              "again and retry]");
    EXPECT_EQ(takeWarnings(),
              std::vector<std::string>{"Dongle update failed: " + english + kReplug});
    // Gone with its scope: English again.
    EXPECT_EQ(update::userTextLookup()("the device is gone"), "the device is gone");
}

}  // namespace
}  // namespace update_test
