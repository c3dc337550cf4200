// An emulated mouse on umockdev switched into its bootloader and back to
// normal mode with new firmware, driven frame by frame through hid_write and
// hid_read (no updater logic), watched by the product's libudev monitor and
// hidapi-hidraw enumeration.
#include <memory>
#include <ostream>

#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "hid/hid_api.h"
#include "tests/emulator/unit/host_script.h"
#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

using namespace umockdev_test;
using platform::DeviceEvent;
using platform::DeviceEventKind;

struct Identity {
    uint16_t vendorId;
    uint16_t productId;
    uint16_t release;
    int interfaceNumber;
};

struct SwitchCase {
    const char* family;
    uint8_t mouseRow;  // a normal-mode row of mouseTable
    uint16_t oldVersion;
    uint16_t newVersion;
    // One entry per firmware image, in bytes, sent in this order.
    std::vector<size_t> imageLengths;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.family;
}

class DeviceSwitchTest : public UmockdevTest, public ::testing::WithParamInterface<SwitchCase> {
protected:
    // The event source has to exist before the test connects the device, because the first
    // nextEvent expects that arrival.
    void SetUp() override {
        UmockdevTest::SetUp();
        source = platform::createDeviceEventSource();
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override {
        device.reset();  // leaves the bus while the testbed is still there
        hid_exit();
    }

    // Takes the next event whatever it is: the predicate accepts all, so a stray or misordered
    // event fails the caller's checks instead of being skipped. On a timeout it records a failure
    // and returns a default event, so the caller never handles an empty optional.
    DeviceEvent nextEvent() {
        auto event = waitForEvent(*source, [](const DeviceEvent&) { return true; });
        EXPECT_TRUE(event.has_value()) << "no event";
        return event.value_or(DeviceEvent{});
    }

    void expectArrival(const DeviceEvent& event, const Identity& id) {
        EXPECT_EQ(event.kind, DeviceEventKind::InterfaceArrival);
        EXPECT_TRUE(event.hasIdentity);
        EXPECT_EQ(event.vendorId, id.vendorId);
        EXPECT_EQ(event.productId, id.productId);
        EXPECT_EQ(event.releaseNumber, id.release);
        EXPECT_EQ(event.interfaceNumber, id.interfaceNumber);
    }

    // hid_enumerate lists exactly one node of the identity, at path.
    void expectListed(const Identity& id, const std::string& path) {
        // The ASSERT leaves only this helper, before the list is dereferenced and with nothing to
        // free. The checks after it are EXPECTs, so the list is freed even when one fails.
        hid_device_info* list = hid_enumerate(id.vendorId, id.productId);
        ASSERT_NE(list, nullptr) << std::hex << id.vendorId << ":" << id.productId;
        EXPECT_EQ(list->next, nullptr);
        EXPECT_EQ(list->path, path);
        EXPECT_EQ(list->release_number, id.release);
        EXPECT_EQ(list->interface_number, id.interfaceNumber);
        hid_free_enumeration(list);
    }
    bool listed(const Identity& id) {
        hid_device_info* list = hid_enumerate(id.vendorId, id.productId);
        hid_free_enumeration(list);
        return list != nullptr;
    }

    std::unique_ptr<platform::DeviceEventSource> source;
    std::unique_ptr<emu::EmulatedDevice> device;
};

TEST_P(DeviceSwitchTest, IntoTheBootloaderAndBackWithTheNewVersion) {
    const SwitchCase& c = GetParam();
    const SupportedDevice& row = mouseTable[c.mouseRow];
    // A nonzero dcduFamily selects the DCDU frames for both the switch and the update, zero the
    // 23DG ones. The same field finds the bootloader row.
    const bool dcdu = row.dcduFamily != 0;
    const SupportedDevice* boot = bootloaderRow(mouseTable, mouseTableSize, row.dcduFamily);
    ASSERT_NE(boot, nullptr);
    emu::Scenario scenario;
    scenario.newFirmwareVersion = c.newVersion;
    emu::DeviceOptions options;
    // Differs from the old and new versions of both cases below, so a release number of 0x0042 can
    // come only from the bootloader.
    options.bootloaderVersion = 0x0042;
    device =
        std::make_unique<emu::EmulatedDevice>(attachment(), row, c.oldVersion, scenario, options);
    device->connect();

    const Identity normal{row.vendorId, row.productId, c.oldVersion, row.interfaceNumber};
    const Identity bootloader{boot->vendorId, boot->productId, 0x0042, 0};
    // Kept now because mainPath() names the current node and gives the bootloader's after the
    // switch.
    const std::string normalPath = device->mainPath();
    expectArrival(nextEvent(), normal);
    expectListed(normal, normalPath);

    // The switch: one frame to the normal firmware; no reply is read.
    {
        host::Device host(normalPath);
        ASSERT_TRUE(host.ok());
        host::Frame enter =
            dcdu ? host::command(host::kDcdu, 0xFF00) : host::dg23Switch(dg23EntryCode);
        ASSERT_EQ(host.send(enter), 65);
    }
    // Events are taken strictly in order: the old node must go before the new one comes.
    DeviceEvent gone = nextEvent();
    EXPECT_EQ(gone.kind, DeviceEventKind::InterfaceRemoval);
    EXPECT_EQ(gone.path, normalPath);
    DeviceEvent back = nextEvent();
    expectArrival(back, bootloader);
    ASSERT_TRUE(device->waitForMode(emu::Mode::Bootloader, kWaitLimit));
    EXPECT_EQ(back.path, device->mainPath());
    expectListed(bootloader, back.path);
    EXPECT_FALSE(listed(normal));

    // The update by the frame protocol, then Finish.
    std::vector<std::vector<uint8_t>> images;
    // Image i uses seed 11 + i, so the two DG23 images are made from seeds 11 and 12.
    for (size_t i = 0; i < c.imageLengths.size(); ++i)
        images.push_back(host::randomImage(c.imageLengths[i], 11 + static_cast<unsigned>(i)));
    {
        host::Device host(back.path);
        ASSERT_TRUE(host.ok());
        host::Outcome outcome = host::runUpdate(host, dcdu, images);
        ASSERT_TRUE(outcome.ok) << outcome.step << ": " << outcome.why;
    }
    gone = nextEvent();
    EXPECT_EQ(gone.kind, DeviceEventKind::InterfaceRemoval);
    EXPECT_EQ(gone.path, back.path);
    // Same product and interface as before; only the release number tells the new firmware, for
    // instance 0x0106 after 0x0105 in the DCDU case.
    const Identity updated{row.vendorId, row.productId, c.newVersion, row.interfaceNumber};
    DeviceEvent home = nextEvent();
    expectArrival(home, updated);
    ASSERT_TRUE(device->waitForMode(emu::Mode::Normal, kWaitLimit));
    // The path comes from the event, not from normalPath, so the mouse may return under another
    // node name.
    expectListed(updated, home.path);
    EXPECT_FALSE(listed(bootloader));

    emu::Recording recording = device->recording();
    // The count is asserted first because the loop indexes recording.images by it. Equal vectors
    // also mean equal lengths: the 1000-byte image must come back as 1000 bytes, without any
    // padding of its last frame.
    ASSERT_EQ(recording.images.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(recording.images[i].data, images[i]);
    EXPECT_EQ(recording.firmwareUpdates, 1u);
}

// The lambda makes the family the test's name suffix, so each family must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothFamilies, DeviceSwitchTest,
                         ::testing::Values(
                             // Row 0: DCDU mouse. One image with a partly filled final frame.
                             SwitchCase{"DCDU", 0, 0x0105, 0x0106, {1000}},
                             // Row 4: 23DG mouse. Two images, the second a whole number of frames.
                             SwitchCase{"DG23", 4, 0x0A10, 0x0A11, {700, 640}}),
                         [](const auto& info) { return std::string(info.param.family); });

}  // namespace
