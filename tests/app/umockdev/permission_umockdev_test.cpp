// The whole updater on emulated /dev/hidraw nodes: the product's hidapi-hidraw
// backend and libudev monitor, the real workers and the dialog. A supported
// device whose node the user may not open (no udev rule) must be reported as
// such, not as "No device found".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/zorvik_updater_app.h"
#include "app/zorvik_updater_dlg.h"
#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "tests/app/gui/gui_support.h"
#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

const char* const kNoDevice = "No device found.\r\nPlease connect your device to get startd.";
const char* const kPermission =
    "Your device was found but cannot be opened without permission.\r\n"
    "Install the udev rule /usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and "
    "replug the device.";
constexpr int kHangLimitMs = 30000;

struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box& other) const {
        return caption == other.caption && text == other.text;
    }
};
void PrintTo(const Box& box, std::ostream* out) {
    *out << "[" << box.caption << "] " << box.text;
}
const Box kPermissionBox{"Firmware Updater", kPermission};
const Box kNoDeviceBox{"Firmware Updater", kNoDevice};

class PermissionTest : public umockdev_test::UmockdevTest {
protected:
    void TearDown() override { devices.clear(); }  // before the testbed goes

    emu::EmulatedDevice& add(const SupportedDevice& row, bool refused) {
        emu::DeviceOptions options;
        options.permissionDenied = refused;
        devices.push_back(std::make_unique<emu::EmulatedDevice>(attachment(), row, 0x0105,
                                                                emu::Scenario{}, options));
        return *devices.back();
    }
    emu::EmulatedDevice& plug(const SupportedDevice& row, bool refused) {
        emu::EmulatedDevice& device = add(row, refused);
        device.connect();
        EXPECT_TRUE(device.waitForMode(
            device.currentIdentity().inBootloader ? emu::Mode::Bootloader : emu::Mode::Normal,
            umockdev_test::kWaitLimit));
        return device;
    }

    // Runs the application's whole life with the real workers and returns
    // every message box it showed (each closed with OK). `drive` runs once
    // the dialog is up; a dialog that never ends is closed and fails the test.
    std::vector<Box> runUpdater(std::function<void(CZorvikUpdaterDlg&)> drive = {}) {
        std::vector<Box> boxes;
        QPointer<CZorvikUpdaterDlg> dialog;
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        QObject::connect(&hangGuard, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the updater did not end";
            if (dialog) dialog->OnClose();
        });
        testApp().workerFactory = {};
        testApp().onDialogCreated = [&](CZorvikUpdaterDlg& created) {
            dialog = &created;
            QObject::connect(
                &created, &CZorvikUpdaterDlg::messageBoxShown, &created,
                [&boxes](QMessageBox* box) {
                    boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
                    QPointer<QMessageBox> target(box);
                    QTimer::singleShot(0, [target] {
                        if (target) target->button(QMessageBox::Ok)->click();
                    });
                });
            hangGuard.start(kHangLimitMs);
            if (drive) drive(created);
        };
        testApp().InitInstance();
        testApp().onDialogCreated = {};
        QCoreApplication::processEvents();
        return boxes;
    }

    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
};

// What the start-up scan finds decides the one box before the updater ends.
struct StartCase {
    const char* name;
    std::vector<std::pair<const SupportedDevice*, bool>> plugged;  // row, refused
    Box box;
};
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class StartWithoutOpenableDevice : public PermissionTest,
                                   public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartWithoutOpenableDevice, ShowsOneBoxAndEnds) {
    for (const auto& [row, refused] : GetParam().plugged) plug(*row, refused);
    const std::vector<Box> boxes = runUpdater();
    EXPECT_EQ(boxes, std::vector<Box>{GetParam().box});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithoutOpenableDevice,
    ::testing::Values(StartCase{"NothingPlugged", {}, kNoDeviceBox},
                      StartCase{"MouseRefused", {{&mouseTable[0], true}}, kPermissionBox},
                      StartCase{"DongleRefused", {{&dongleTable[0], true}}, kPermissionBox},
                      StartCase{"BootloaderRefused",
                                {{bootloaderRow(dongleTable, dongleTableSize, 1), true}},
                                kPermissionBox},
                      StartCase{"BothRefused",
                                {{&mouseTable[0], true}, {&dongleTable[0], true}},
                                kPermissionBox}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

bool loopRunning(IAPThread* worker) {
    if (!worker) return false;
    std::lock_guard<std::mutex> lock(worker->requestsLock);
    return worker->requests.empty();
}

// Running with an openable dongle, a mouse arrives that cannot be opened: the
// permission box comes up and the updater keeps running.
TEST_F(PermissionTest, RefusedArrivalShowsThePermissionBoxAndKeepsRunning) {
    plug(dongleTable[0], false);
    bool plugged = false;
    bool boxSeen = false;
    bool closedByTest = false;
    QTimer poll;
    const std::vector<Box> boxes = runUpdater([&](CZorvikUpdaterDlg& dialog) {
        QObject::connect(&dialog, &CZorvikUpdaterDlg::messageBoxShown, &dialog,
                         [&] { boxSeen = true; });
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            // Plug only once the mouse worker watches: it has reported its
            // empty scan and taken the report back, which its loop does
            // after the watcher exists.
            if (!plugged && dialog.dongleState == CZorvikUpdaterDlg::Running &&
                dialog.mouseState == CZorvikUpdaterDlg::Absent && loopRunning(dialog.mouseWorker)) {
                plugged = true;
                add(mouseTable[0], true).connect();
            }
            // Still running once the box is closed: the test ends it.
            if (boxSeen && !QApplication::activeModalWidget()) {
                poll.stop();
                closedByTest = !dialog.quitReceived;
                dialog.OnClose();
            }
        });
        poll.start(5);
    });
    poll.stop();
    EXPECT_TRUE(plugged);
    EXPECT_TRUE(closedByTest) << "the updater ended by itself";
    EXPECT_EQ(boxes, std::vector<Box>{kPermissionBox});
}

}  // namespace
