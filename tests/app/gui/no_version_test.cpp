// A binary built without version data: the dialog announces 0000.
#include "app/static_text.h"
#include "platform/version_data.h"
#include "tests/app/gui/gui_support.h"

namespace {

// Confirms that the running executable yields no version data, the precondition for the second
// test, where both new-version labels fall back to 0000 while the current version still comes from
// the emulated device.
TEST(NoVersionData, TheBinaryHasNone) {
    VersionData version;
    EXPECT_FALSE(readVersionData("/proc/self/exe", version));
}

TEST_F(BusTest, NewVersionLabelsShowZeroWithoutVersionData) {
    emu::EmulatedDevice mouse(bus, Mouse, tableRow(Mouse, 1, 0), 0x1010);
    emu::EmulatedDevice dongle(bus, Dongle, tableRow(Dongle, 0, 0), 0x0120);
    mouse.connect();
    dongle.connect();
    BoxCloser closer;
    CZorvikUpdaterDlg dialog;
    dialog.Create();
    // The rows fill in only once each device has been reported, so the labels are read after both
    // states are Running.
    ASSERT_TRUE(waitUntil([&] {
        return dialog.mouseState == CZorvikUpdaterDlg::Running &&
               dialog.dongleState == CZorvikUpdaterDlg::Running;
    }));
    EXPECT_EQ(dialog.mouseNewVersion->text(), QStringLiteral("New Firmware Version:0000"));
    EXPECT_EQ(dialog.dongleNewVersion->text(), QStringLiteral("New Firmware Version:0000"));
    // The device's 0x1010 still shows.
    EXPECT_EQ(dialog.mouseCurrentVersion->text(), QStringLiteral("Current Firmware Version:1010"));
    EXPECT_EQ(newVersionMouseDcdu, 0);
    EXPECT_EQ(newVersionDongleDcdu, 0);
    EXPECT_EQ(newVersion23dg, 0);
    dialog.OnClose();
    EXPECT_TRUE(closer.boxes.empty());
}

}  // namespace
