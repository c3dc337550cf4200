// A whole update on the production stack: system hidapi-hidraw and the
// libudev monitor, over emulated hidraw nodes in a umockdev testbed. The
// worker runs on its own Thread; the test calls EnterBootloader as the dialog
// does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <future>
#include <memory>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "tests/support/worker/worker_runner.h"
#include "update/image_store.h"
#include "worker/iap_thread.h"

namespace {

using namespace umockdev_test;

struct EndToEndCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    unsigned pendingAtBootloader = 0;  // unsolicited reports waiting before Start
};
void PrintTo(const EndToEndCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateUmockdevTest : public UmockdevTest, public ::testing::WithParamInterface<EndToEndCase> {
protected:
    void TearDown() override {
        // The worker's HID handles go before the testbed does.
        stopWorker();
        device.reset();
    }

    IAPThread& startWorker(UpdateTarget target) {
        // Freed by its own thread.
        worker = &runner.start(new IAPThread(receiver.window(), target), receiver, kWaitLimit);
        return *worker;
    }
    void stopWorker() {
        runner.stop();
        worker = nullptr;
    }

    RecordingReceiver receiver;
    std::unique_ptr<emu::EmulatedDevice> device;
    IAPThread* worker = nullptr;
    WorkerRunner runner;
};

TEST_P(UpdateUmockdevTest, NormalModeDeviceIsUpdatedAndReportedWithItsNewVersion) {
    const EndToEndCase& c = GetParam();
    constexpr uint16_t kOldVersion = 0x0101, kNewVersion = 0x0207;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = kNewVersion;
    scenario.pendingAtBootloader = c.pendingAtBootloader;
    for (int n = 1; n <= (c.dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(c.target, c.dcduFamily, n);
        scenario.expectedImages.emplace_back(image.data, image.data + image.length);
    }
    device = std::make_unique<emu::EmulatedDevice>(
        attachment(), emu::firstNormalRow(c.target, c.dcduFamily), kOldVersion, scenario);
    device->connect();
    ASSERT_TRUE(device->waitForMode(emu::Mode::Normal, kWaitLimit));

    IAPThread& w = startWorker(c.target);
    ASSERT_EQ(w.foundDeviceCount(), 1u);
    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, 1, 60s));
    ASSERT_TRUE(device->waitForMode(emu::Mode::Normal, kWaitLimit));
    ASSERT_TRUE(waitUntil([&] {
        const auto reports = receiver.reports();
        return reports.back().present && !reports.back().inBootloader &&
               reports.back().firmwareVersion == kNewVersion;
    }));
    const std::string updatedPort = w.updatedPort();
    stopWorker();

    EXPECT_EQ(receiver.wParams(WM_UPDATE_RESULT), std::vector<uintptr_t>{kUpdateSucceeded});
    const auto progress = receiver.values(WM_UPDATE_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), c.dcduFamily ? 2 : 1);
    EXPECT_EQ(progress.back(), 100);

    // The reports tell the whole story: the device as found, its departure,
    // its bootloader listed (the record the update used), the bootloader's
    // departure, and the device back with the new version.
    const auto reports = receiver.reports();
    ASSERT_GE(reports.size(), 5u);
    EXPECT_EQ(reports.front().firmwareVersion, kOldVersion);
    EXPECT_EQ(reports.front().inBootloader, 0);
    const auto listedBootloader =
        std::find_if(reports.begin(), reports.end(),
                     [](const DeviceReport& r) { return r.present && r.inBootloader; });
    ASSERT_NE(listedBootloader, reports.end());
    EXPECT_TRUE(std::any_of(reports.begin() + 1, listedBootloader,
                            [](const DeviceReport& r) { return !r.present; }));
    EXPECT_EQ(reports.back().dcduFamily, c.dcduFamily);
    // One USB port, read from udev, through normal, bootloader and normal
    // again: the one the restart check expects back.
    EXPECT_FALSE(device->portPath().empty());
    EXPECT_EQ(updatedPort, device->portPath());
    for (const DeviceReport& r : reports) {
        if (r.present) {
            EXPECT_EQ(std::string(r.portPath), device->portPath());
        }
    }

    const emu::Recording rec = device->recording();
    EXPECT_TRUE(rec.protocolErrors.empty());
    EXPECT_EQ(rec.bootloaderEntries, 1u);
    EXPECT_EQ(rec.firmwareUpdates, 1u);  // the images arrived byte for byte
    EXPECT_EQ(device->firmwareVersion(), kNewVersion);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, UpdateUmockdevTest,
                         ::testing::Values(EndToEndCase{"DcduMouse", Mouse, 1},
                                           EndToEndCase{"Dg23Dongle", Dongle, 0},
                                           // A stray input report is no reply to Start.
                                           EndToEndCase{"DcduMouseStrayBeforeStart", Mouse, 1, 1},
                                           EndToEndCase{"Dg23DongleStrayBeforeStart", Dongle, 0,
                                                        1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
