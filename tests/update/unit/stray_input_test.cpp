// Input the device sent before a command is not that command's reply: the
// procedures drop what is pending before each command and still check every
// reply that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/update/unit/update_fixture.h"

namespace update_test {
namespace {

using emu::Fault;
using emu::FaultKind;
namespace proto = emu::proto;

struct StrayCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    unsigned pendingAtBootloader;  // strays waiting before Start
    std::vector<Fault> faults;     // TrailingReport: strays waiting before the next frame
};
void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.name;
}

Fault trailing(emu::Step after) {
    return Fault{FaultKind::TrailingReport, after};
}

const StrayCase kStrays[] = {
    {"DcduOneBeforeStart", Mouse, 1, 1, {}},
    {"DcduSeveralBeforeStart", Dongle, 1, 5, {}},
    // The drain takes 256; only more than that is a flood.
    {"Dg23OneLessThanTheDrainTakes", Mouse, 0, 255, {}},
    {"DcduAllTheDrainTakes", Dongle, 1, 256, {}},
    // No data frame is answered: the stray waits until the end command.
    {"DcduOneBeforeTheData", Mouse, 1, 0, {trailing(emu::onCommand(proto::kDcduLength))}},
    {"Dg23OneBeforeStart", Mouse, 0, 1, {}},
    {"Dg23OneBeforeTheFirstLength", Dongle, 0, 0, {trailing(emu::onCommand(proto::kDg23Start))}},
    {"Dg23OneBeforeADataFrame", Mouse, 0, 0, {trailing(emu::onDataFrame(5, 2))}},
    {"Dg23OneBeforeEveryFrame",
     Dongle,
     0,
     0,
     {trailing(emu::onDataFrame(0, 1)), trailing(emu::onDataFrame(0, 2))}},
};

class StrayInputTest : public UpdateTest, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayInputTest, ThePendingReportIsDroppedAndTheUpdateSucceeds) {
    const StrayCase& c = GetParam();
    constexpr uint16_t kNewVersion = 0x0207;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = kNewVersion;
    scenario.expectedImages = storeImages(c.target, c.dcduFamily);
    scenario.pendingAtBootloader = c.pendingAtBootloader;
    scenario.faults = c.faults;
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, false, scenario, 0x0101);
    IAPThread& w = startWorker(c.target);

    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    const std::optional<WorkerFailure> failure = w.lastFailure();
    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateSucceeded})
        << (failure ? failure->text : std::string());
    ASSERT_TRUE(device.waitForMode(emu::Mode::Normal, 10s));
    stopWorker();
    const emu::Recording rec = device.recording();
    EXPECT_TRUE(rec.protocolErrors.empty()) << rec.protocolErrors.front();
    EXPECT_EQ(rec.firmwareUpdates, 1u);  // every image whole
}

INSTANTIATE_TEST_SUITE_P(Strays, StrayInputTest, ::testing::ValuesIn(kStrays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace update_test
