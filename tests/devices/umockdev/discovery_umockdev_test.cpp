// The scan and the watcher on real /dev/hidrawN nodes: hidapi-hidraw opens
// them, the libudev monitor reports them coming and going.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "devices/device_tables.h"
#include "devices/watcher.h"
#include "emulator/emu_device.h"
#include "hid/hid_api.h"
#include "hid/hid_internal.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/frames.h"
#include "worker/iap_thread.h"

namespace {

using namespace umockdev_test;

// This and the two helpers below change a single option and leave the others at their defaults, so
// a test names just what is special about its device.
emu::DeviceOptions withBootloaderVersion(uint16_t version) {
    emu::DeviceOptions options;
    options.bootloaderVersion = version;
    return options;
}
emu::DeviceOptions withoutPermission() {
    emu::DeviceOptions options;
    options.permissionDenied = true;
    return options;
}
emu::DeviceOptions withExtraInterfaces(std::vector<int> interfaces) {
    emu::DeviceOptions options;
    options.extraInterfaces = std::move(interfaces);
    return options;
}

// Drives a real IAPThread object from the test's own thread: startWorker() does the first scan,
// and the pump helpers then run the loop step by step, so nothing is reported between two pumps.
class DiscoveryUmockdevTest : public UmockdevTest {
protected:
    void TearDown() override {
        // Every HID handle goes before the testbed does.
        worker.reset();
        devices.clear();
    }

    // The device is built but not connected, so a test can plug it in before the scan or after it.
    // The reference stays valid when more devices are added, as the vector holds pointers.
    emu::EmulatedDevice& addDevice(const SupportedDevice& row, uint16_t version,
                                   emu::DeviceOptions options = {}) {
        devices.push_back(std::make_unique<emu::EmulatedDevice>(attachment(), row, version,
                                                                emu::Scenario{}, options));
        return *devices.back();
    }

    // What run() does before its loop.
    IAPThread& startWorker(UpdateTarget target) {
        worker = std::make_unique<IAPThread>(receiver.window(), target);
        // The scan comes before the watcher is made, so nodes present from the start are found by
        // the scan and posted as the first report.
        worker->scanDevices();
        auto source = platform::createDeviceEventSource();
        EXPECT_NE(source, nullptr);
        worker->watcher = std::make_unique<DeviceWatcher>(worker->watched(), std::move(source));
        return *worker;
    }

    // Runs the worker's loop on this thread until pred holds (bounded).
    template <typename Pred>
    bool pumpUntil(Pred pred) {
        // Each round pumps first and checks afterwards, so the condition sees what that same round
        // brought in.
        return waitUntil([&] {
            worker->pumpOnce();
            return pred();
        });
    }
    // The count includes the report of the first scan: after startWorker(), waiting for 2 means
    // waiting for one more.
    bool pumpUntilReports(size_t count) {
        return pumpUntil([&] { return receiver.reports().size() >= count; });
    }

    std::vector<std::string> listedPaths() {
        // Takes the lock itself, and std::mutex is not recursive, so callers must not hold it. The
        // paths are copied, so the result can be used after the lock is released.
        std::lock_guard<std::mutex> lock(worker->foundDevicesLock);
        std::vector<std::string> paths;
        for (const auto& found : worker->foundDevices) paths.emplace_back(found->path);
        return paths;
    }

    RecordingReceiver receiver;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
    std::unique_ptr<IAPThread> worker;  // declared last: closed first
};

TEST_F(DiscoveryUmockdevTest, ScanFindsAPluggedMouseAndItsUnplugReportsPresentZero) {
    // Interfaces 0 and 1 are added beside the one the scan wants, which is number 2, so a scan
    // that took the first node it met would fail.
    emu::EmulatedDevice& mouse = addDevice(mouseTable[0], 0x0123, withExtraInterfaces({0, 1}));
    mouse.connect();
    ASSERT_TRUE(mouse.waitForMode(emu::Mode::Normal, kWaitLimit));

    IAPThread& w = startWorker(Mouse);
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].present, 1);
    EXPECT_EQ(reports[0].inBootloader, 0);
    EXPECT_EQ(reports[0].firmwareVersion, 0x0123);
    EXPECT_EQ(reports[0].dcduFamily, 1);
    EXPECT_EQ(reports[0].accessDenied, 0);
    // Only the matching interface of the three.
    EXPECT_EQ(listedPaths(), std::vector<std::string>{mouse.mainPath()});
    {
        std::lock_guard<std::mutex> lock(w.foundDevicesLock);
        EXPECT_EQ(w.foundDevices.front()->interfaceNumber, 2);
    }

    mouse.disconnect();
    ASSERT_TRUE(pumpUntilReports(2));
    // The earlier copy does not grow with new reports, so it is fetched again after the pump.
    reports = receiver.reports();
    EXPECT_EQ(reports[1].present, 0);
    EXPECT_EQ(reports[1].spareWord, -1);
    EXPECT_EQ(w.foundDeviceCount(), 0u);
}

TEST_F(DiscoveryUmockdevTest, ArrivalIsListedWithTheVersionTheOpenDeviceGives) {
    // Nothing is connected yet, so report 0 is that of an empty scan and the mouse can only be
    // learned of through the watcher.
    IAPThread& w = startWorker(Mouse);
    emu::EmulatedDevice& mouse = addDevice(mouseTable[4], 0x0456);
    mouse.connect();
    ASSERT_TRUE(pumpUntilReports(2));
    auto reports = receiver.reports();
    EXPECT_EQ(reports[1].present, 1);
    EXPECT_EQ(reports[1].firmwareVersion, 0x0456);
    EXPECT_EQ(reports[1].dcduFamily, 0);
    EXPECT_EQ(listedPaths(), std::vector<std::string>{mouse.mainPath()});
    // Locked after the call to listedPaths(), which takes the same lock; the other way round the
    // test would hang.
    std::lock_guard<std::mutex> lock(w.foundDevicesLock);
    EXPECT_EQ(w.foundDevices.front()->vendorId, mouseTable[4].vendorId);
    EXPECT_EQ(w.foundDevices.front()->productId, mouseTable[4].productId);
    EXPECT_EQ(w.foundDevices.front()->firmwareVersion, 0x0456);
    // The open device answers for itself here; the udev data is only the
    // fallback.
    unsigned short vendor = 0, product = 0, release = 0;
    // The return value is compared with the product id, while the release number, the firmware
    // version, comes back through the last argument.
    EXPECT_EQ(hid_get_release_num(hid_platform_handle(w.foundDevices.front()->device), &vendor,
                                  &product, &release),
              mouseTable[4].productId);
    EXPECT_EQ(release, 0x0456);
}

struct SwitchCase {
    const char* name;
    uint8_t row;  // a normal-mode mouse row
};
// Makes a failure show the case's name instead of the bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class BootloaderSwitchTest : public DiscoveryUmockdevTest,
                             public ::testing::WithParamInterface<SwitchCase> {};

// The device leaves under its normal identity and returns as its bootloader;
// the worker ends with exactly the bootloader's record.
TEST_P(BootloaderSwitchTest, RemovalThenBootloaderArrival) {
    const SupportedDevice& row = mouseTable[GetParam().row];
    // The bootloader gets a version unlike the normal firmware's, so 0x0B07 in the last report
    // shows that it was read after the switch.
    emu::EmulatedDevice& mouse = addDevice(row, 0x0123, withBootloaderVersion(0x0B07));
    mouse.connect();
    ASSERT_TRUE(mouse.waitForMode(emu::Mode::Normal, kWaitLimit));
    IAPThread& w = startWorker(Mouse);
    ASSERT_EQ(w.foundDeviceCount(), 1u);

    // The enter frame, written directly on a handle of our own.
    hid_device* device = hid_open_path(mouse.mainPath().c_str());
    ASSERT_NE(device, nullptr);
    const update::Frame enter = update::composeEnterBootloader(row.dcduFamily);
    unsigned char report[65] = {0};
    // hidapi expects the report number in the first byte, 0 for a device without numbered reports,
    // so the frame starts at index 1. That byte is part of the 65 that hid_write returns.
    std::copy(enter.begin(), enter.end(), report + 1);
    EXPECT_EQ(hid_write(device, report, sizeof report), 65);
    hid_close(device);

    // The three are the first scan, the removal and the arrival of the bootloader.
    ASSERT_TRUE(pumpUntilReports(3));
    ASSERT_TRUE(mouse.waitForMode(emu::Mode::Bootloader, kWaitLimit));
    auto reports = receiver.reports();
    // The wait accepts three or more; this makes sure no report was posted twice.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].present, 0);
    EXPECT_EQ(reports[2].present, 1);
    EXPECT_EQ(reports[2].inBootloader, 1);
    EXPECT_EQ(reports[2].dcduFamily, row.dcduFamily);
    EXPECT_EQ(reports[2].firmwareVersion, 0x0B07);

    // One path means that the normal device's record is gone and the bootloader was not added
    // beside it.
    ASSERT_EQ(listedPaths(), std::vector<std::string>{mouse.mainPath()});
    std::lock_guard<std::mutex> lock(w.foundDevicesLock);
    const FoundDevice& found = *w.foundDevices.front();
    EXPECT_EQ(found.inBootloader, 1);
    EXPECT_EQ(found.dcduFamily, row.dcduFamily);
    const SupportedDevice* boot = bootloaderRow(mouseTable, mouseTableSize, row.dcduFamily);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(found.vendorId, boot->vendorId);
    EXPECT_EQ(found.productId, boot->productId);
}

// Row 0 is of family 1 and row 4 of family 0, so the enter frame and the search for the
// bootloader's row are tried for both.
INSTANTIATE_TEST_SUITE_P(Families, BootloaderSwitchTest,
                         ::testing::Values(SwitchCase{"Dcdu", 0}, SwitchCase{"Dg23", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A node the user may not open (no udev rule): the scan says so, and an
// arrival asks for the box once.
TEST_F(DiscoveryUmockdevTest, NodesWithoutPermissionAreToldApartFromNoDevice) {
    emu::EmulatedDevice& first = addDevice(mouseTable[0], 0x0123, withoutPermission());
    first.connect();
    ASSERT_TRUE(first.waitForMode(emu::Mode::Normal, kWaitLimit));
    IAPThread& w = startWorker(Mouse);
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].present, 0);
    EXPECT_EQ(reports[0].accessDenied, 1);

    emu::EmulatedDevice& second = addDevice(mouseTable[5], 0x0205, withoutPermission());
    second.connect();
    emu::EmulatedDevice& third = addDevice(mouseTable[1], 0x0101, withoutPermission());
    third.connect();
    // A denied arrival adds no report, so the tracked interfaces are waited for instead. Both must
    // have been handled before the messages are counted, or a second box could still be on its
    // way.
    ASSERT_TRUE(pumpUntil([&] { return w.watcher->trackedInterfaces.size() >= 2; }));
    // Two arrivals were denied after the scan, yet a single message is expected, with the target
    // as its parameter.
    EXPECT_EQ(receiver.wParams(WM_ACCESS_DENIED), std::vector<uintptr_t>{Mouse});
    EXPECT_EQ(w.foundDeviceCount(), 0u);
    EXPECT_EQ(receiver.reports().size(), 1u);
}

}  // namespace
