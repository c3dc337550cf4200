// The whole application on the in-process emulated bus: real workers, the
// real scan, watcher and update procedures, emulated mice and dongles.
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>
#include <QToolTip>
#include <csignal>
#include <mutex>
#include <thread>

#include "app/color_button.h"
#include "app/static_text.h"
#include "tests/app/gui/gui_support.h"
#include "tests/support/worker/cut_off_image.h"

namespace {

using namespace std::chrono_literals;

// Compared whole with the box's text, so the spelling and the line break have to match the
// dialog's own string character for character.
const QString kNoDevice =
    QStringLiteral("No device found.\r\nPlease connect your device to get startd.");
// Shown in place of kNoDevice when a device is there but refuses to be opened. It is compared
// whole too, rule path included.
const QString kPermission = QStringLiteral(
    "Your device was found but cannot be opened without permission.\r\nInstall the udev rule "
    "/usr/lib/udev/rules.d/70-zorvik-updater.rules, then unplug and replug the device.");

struct RowView {
    StaticText* title;
    StaticText* current;
    StaticText* newVersion;
    StaticText* progressText;
    ProgressBar* bar;
    CColorButton* button;
    uint8_t* state;
};

// Any target other than Mouse gives the dongle's row.
RowView rowOf(CZorvikUpdaterDlg& d, uint8_t target) {
    if (target == Mouse)
        return {d.mouseTitle,    d.mouseCurrentVersion, d.mouseNewVersion, d.mouseProgressText,
                d.mouseProgress, d.updateMouseButton,   &d.mouseState};
    return {d.dongleTitle,    d.dongleCurrentVersion, d.dongleNewVersion, d.dongleProgressText,
            d.dongleProgress, d.updateDongleButton,   &d.dongleState};
}

// Four upper-case hex digits, padded with zeros: 0x0120 gives "Current Firmware Version:0120".
QString versionText(uint16_t version) {
    return QString::asprintf("Current Firmware Version:%04X", version);
}

// A dialog on the emulated bus, as InitInstance would have it, without its
// modal loop: the test's waits run the events.
class LiveTest : public BusTest {
protected:
    // Devices are normally attached before this, so that the first scan finds them. A test that
    // goes through several cases calls it once a round, after closing and resetting the dialog of
    // the round before.
    void start(CZorvikUpdaterDlg::WorkerFactory factory = {}) {
        dialog = std::make_unique<CZorvikUpdaterDlg>(std::move(factory));
        // Set before Create(), so that even the first box is recorded together with the state of
        // the warning label.
        closer.dialog = dialog.get();
        dialog->Create();
    }
    // The order matters: the close ends the workers, so the devices go only when no worker can
    // still be talking to them, and the base class then drains posted events and resets the bus.
    // The dialog is null here when a test has reset it itself. One that was closed but not reset,
    // as in ClosingDuringAnUpdateWaitsForItAndShowsNoResult, gets OnClose() a second time.
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
        devices.clear();
        BusTest::TearDown();
    }
    // Row is an index into the target's device table, mostly looked up with tableRow. The device
    // is held through a unique_ptr, so the returned reference stays good when a later attach makes
    // the vector grow, and it ends with devices.clear().
    emu::EmulatedDevice& attach(UpdateTarget target, uint8_t row, uint16_t firmware,
                                emu::Scenario scenario = {}, emu::DeviceOptions options = {}) {
        devices.push_back(std::make_unique<emu::EmulatedDevice>(bus, target, row, firmware,
                                                                std::move(scenario), options));
        devices.back()->connect();
        return *devices.back();
    }
    // Meant as a wait condition: state, label and button must agree at one moment, so a row that
    // is only half updated is waited out. It asks for an enabled button, so it cannot be used for
    // a row whose button is to stay grey.
    bool rowShowsRunning(uint8_t target, uint16_t version) {
        RowView row = rowOf(*dialog, target);
        return *row.state == CZorvikUpdaterDlg::Running && row.current->isVisible() &&
               row.current->text() == versionText(version) && row.button->isEnabled();
    }
    // A child of a hidden window is not visible either, so this says something about the row only
    // while the dialog itself is shown.
    bool rowHidden(uint8_t target) {
        RowView row = rowOf(*dialog, target);
        return !row.title->isVisible() && !row.current->isVisible() &&
               !row.newVersion->isVisible() && !row.progressText->isVisible() &&
               !row.bar->isVisible() && !row.button->isVisible();
    }

    // Exists before the test body runs, so it is already polling when start() makes the dialog;
    // boxes close with OK without the test doing anything.
    BoxCloser closer;
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
};

// --- start-up, through the application object ---

TEST_F(BusTest, NoDeviceAtStartShowsOneBoxAndEndsTheApplication) {
    // Has to be there before InitInstance, which returns only when the dialog has ended. The
    // closer's timer runs inside the box's own loop and presses OK there.
    BoxCloser closer;
    const QString shot = screenshotDir() + QStringLiteral("/no-device-box.png");
    // The picture is taken in onBox because the box is still open then; the click that ends it
    // comes afterwards.
    closer.onBox = [&](QMessageBox& box) { EXPECT_TRUE(box.grab().save(shot)); };
    testApp().InitInstance();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(closer.boxes[0].text, kNoDevice);
    EXPECT_EQ(closer.boxes[0].accessibleName, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(testApp().modalResult, 0);
    // Ten polls of the closer, in which a second box would be found.
    QTest::qWait(50);
    EXPECT_EQ(closer.boxes.size(), 1u);
}

TEST_F(BusTest, UnopenableDeviceAtStartShowsThePermissionBoxInstead) {
    emu::DeviceOptions options;
    options.permissionDenied = true;
    // The first mouse row of family 1 outside the bootloader. The device is on the bus but denies
    // opening, which is what separates this case from the empty bus above.
    emu::EmulatedDevice mouse(bus, Mouse, tableRow(Mouse, 1, 0), 0x1010, {}, options);
    mouse.connect();
    BoxCloser closer;
    testApp().InitInstance();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(closer.boxes[0].text, kPermission);
    EXPECT_EQ(testApp().modalResult, 0);
}

TEST_F(BusTest, ClosingRightAfterStartEndsWithTheCancelResult) {
    // With a device present no "No device found." box comes between the start and the close.
    emu::EmulatedDevice dongle(bus, Dongle, tableRow(Dongle, 0, 0), 0x0120);
    dongle.connect();
    BoxCloser closer;
    testApp().onDialogCreated = [](CZorvikUpdaterDlg& dialog) {
        // A zero timer fires only when events are processed, so the close reaches a dialog whose
        // loop is already running. Closing straight from the hook is the CloseBeforeTheLoop case
        // further down.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    };
    testApp().InitInstance();
    EXPECT_EQ(testApp().modalResult, QDialog::Rejected);
    EXPECT_TRUE(closer.boxes.empty());
}

// The end signals and a close given before the loop runs or inside a box's
// loop: each ends the application at once when no update runs. A watchdog
// (a quit with code 99, and OK on an open box) ends loops that would
// otherwise wait for ever.
struct EarlyEndCase {
    const char* name;
    bool dongle;  // one device, or none (the "No device found." box)
    int signal;   // raised in the process, or 0 for the window's close
    bool inBox;   // given while a box is open (the box is left open)
};

TEST_F(BusTest, AnEndSignalOrACloseWithoutAnUpdateEndsTheApplicationAtOnce) {
    // Differs from 0, the result the tests above expect (QDialog::Rejected is 0 as well), so a
    // loop that the watchdog had to end can be told by its modalResult.
    constexpr int kWatchdogQuit = 99;
    // The cases with a dongle get their signal or close before the loop runs and see no box. Those
    // without a device get it inside the "No device found." box, which has a loop of its own on
    // top of the dialog's.
    const EarlyEndCase cases[] = {
        {"SIGTERM", true, SIGTERM, false},         {"SIGQUIT", true, SIGQUIT, false},
        {"CloseBeforeTheLoop", true, 0, false},    {"SIGHUPInTheNoDeviceBox", false, SIGHUP, true},
        {"CloseInTheNoDeviceBox", false, 0, true},
    };
    for (const EarlyEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<emu::EmulatedDevice> dongle;
        if (c.dongle) {
            dongle =
                std::make_unique<emu::EmulatedDevice>(bus, Dongle, tableRow(Dongle, 0, 0), 0x0120);
            dongle->connect();
        }
        BoxCloser closer;
        // The closer must leave the box alone here: the signal or the close has to end it, and the
        // activeModalWidget check below would prove nothing if OK had been pressed.
        closer.closing = false;
        int boxesShown = 0;
        bool watchdogFired = false;
        testApp().onDialogCreated = [&](CZorvikUpdaterDlg& dialog) {
            // The dialog is the timer's context object, so a dialog destroyed within the 20
            // seconds takes the timer with it and the watchdog cannot fire into a later case.
            QTimer::singleShot(20000, &dialog, [&dialog, &watchdogFired] {
                watchdogFired = true;
                // The quit is meant for the dialog's loop; a box on top of it runs a nested loop,
                // which has to be ended separately before the outer one can go on.
                dialog.receive(PostedMessage{WM_QUIT, kWatchdogQuit, 0});
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->done(QMessageBox::Ok);
            });
            // The box handler below takes this by copy, because the box opens after the hook has
            // returned and its locals are gone. The dialog and the case it refers to are still
            // there by then.
            const auto give = [&dialog, &c] {
                // By default SIGTERM, SIGQUIT and SIGHUP would each end the test process itself,
                // so these cases rely on the application having its own handling in place when the
                // hook runs.
                if (c.signal)
                    ::raise(c.signal);
                else
                    dialog.close();
            };
            if (c.inBox) {
                QObject::connect(&dialog, &CZorvikUpdaterDlg::messageBoxShown, &dialog,
                                 [&boxesShown, give](QMessageBox*) {
                                     ++boxesShown;
                                     give();
                                 });
            } else {
                give();
            }
        };
        testApp().InitInstance();
        // The hook refers to this round's closer, counters and flags, so it has to go before they
        // do.
        testApp().onDialogCreated = {};
        EXPECT_FALSE(watchdogFired);
        EXPECT_NE(testApp().modalResult, kWatchdogQuit);
        // Shows that the signal or close was really given inside a box; without this a case whose
        // box never opened could pass unnoticed.
        EXPECT_EQ(boxesShown, c.inBox ? 1 : 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// --- rows ---

TEST_F(LiveTest, OnlyTheDongleShowsItsRowAndUnpluggingHidesItWithoutABox) {
    emu::EmulatedDevice& dongle = attach(Dongle, tableRow(Dongle, 0, 0), 0x0120);
    start();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Dongle, 0x0120); }));
    // Waited for on its own: each target has its own worker, so the mouse's scan may still be
    // unanswered when the dongle's row is already up.
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Absent; }));
    // No blank after the colon here, while a device found in its bootloader is titled "Dongle: "
    // with one (see the next test). The comparisons are exact, so the two must be kept apart.
    EXPECT_EQ(dialog->dongleTitle->text(), QStringLiteral("Dongle:"));
    EXPECT_EQ(dialog->dongleNewVersion->text(), QStringLiteral("New Firmware Version:0125"));
    EXPECT_TRUE(rowHidden(Mouse));

    dongle.disconnect();
    ASSERT_TRUE(waitUntil([&] { return dialog->dongleState == CZorvikUpdaterDlg::Absent; }));
    EXPECT_TRUE(rowHidden(Dongle));
    // Time for a box to turn up. A missing device brings one at the start, but an unplug later on
    // must only hide the row and leave the window open.
    QTest::qWait(100);
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_TRUE(dialog->isVisible());

    // And back.
    dongle.connect();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Dongle, 0x0120); }));
}

// Target and dcduFamily together pick the table row, and with it the announced version: a mouse of
// family 1 is offered 1016, one of family 0 is offered 0125.
struct BootloaderCase {
    UpdateTarget target;
    uint8_t dcduFamily;
    const char* title;
    const char* newVersion;
};

TEST_F(LiveTest, ADeviceInItsBootloaderAtStartShowsSoWithTheButtonEnabled) {
    const BootloaderCase cases[] = {
        {Mouse, 1, "Mouse: ", "New Firmware Version:1016"},
        {Mouse, 0, "Mouse: ", "New Firmware Version:0125"},
        {Dongle, 0, "Dongle: ", "New Firmware Version:0125"},
        {Dongle, 1, "Dongle: ", "New Firmware Version:4016"},
    };
    for (const BootloaderCase& c : cases) {
        SCOPED_TRACE(c.newVersion);
        bus.reset();
        devices.clear();
        attach(c.target, tableRow(c.target, c.dcduFamily, 1), 0x0100);
        start();
        // Taken after start(), since the pointers belong to the dialog of this round.
        RowView row = rowOf(*dialog, c.target);
        ASSERT_TRUE(waitUntil([&] { return *row.state == CZorvikUpdaterDlg::Bootloader; }));
        EXPECT_EQ(row.title->text(), QString::fromUtf8(c.title));
        // The version 0x0100 given to attach does not show in the row: in the bootloader this text
        // stands in its place.
        EXPECT_EQ(row.current->text(), QStringLiteral("In Bootloader"));
        EXPECT_EQ(row.newVersion->text(), QString::fromUtf8(c.newVersion));
        EXPECT_TRUE(row.button->isVisible());
        EXPECT_TRUE(row.button->isEnabled());
        // Closed inside the loop because the next round resets the bus and destroys the device,
        // which must not happen under running workers.
        dialog->OnClose();
        dialog.reset();
    }
    EXPECT_TRUE(closer.boxes.empty());
}

struct NewVersionCase {
    UpdateTarget target;
    uint8_t dcduFamily;
    const char* label;
};

TEST_F(LiveTest, NewVersionLabelsComeFromTheVersionData) {
    const NewVersionCase cases[] = {
        {Mouse, 1, "New Firmware Version:1016"},
        {Dongle, 1, "New Firmware Version:4016"},
        {Mouse, 0, "New Firmware Version:0125"},
        {Dongle, 0, "New Firmware Version:0125"},
    };
    for (const NewVersionCase& c : cases) {
        SCOPED_TRACE(c.label);
        bus.reset();
        devices.clear();
        // 0x0042 is none of the announced versions, so a label built from the device's own
        // firmware instead of the version data would not match.
        attach(c.target, tableRow(c.target, c.dcduFamily, 0), 0x0042);
        start();
        ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(c.target, 0x0042); }));
        EXPECT_EQ(rowOf(*dialog, c.target).newVersion->text(), QString::fromUtf8(c.label));
        dialog->OnClose();
        dialog.reset();
    }
    // The values behind the four labels: 0x1016 is printed in hex as 1016. When the version data
    // moves on, these lines fail together with the labels and show which strings in the tests have
    // to follow.
    EXPECT_EQ(newVersionMouseDcdu, 0x1016);
    EXPECT_EQ(newVersionDongleDcdu, 0x4016);
    EXPECT_EQ(newVersion23dg, 0x0125);
}

TEST_F(LiveTest, TwoMiceRefuseTheUpdateAndNothingElseHappens) {
    emu::EmulatedDevice& first = attach(Mouse, 0, 0x1010);
    emu::EmulatedDevice& second = attach(Mouse, 1, 0x1010);
    start();
    // The count comes first. The row can already show one mouse before the second is found, and a
    // click at that moment would not meet the refusal this test is about.
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseWorker->foundDeviceCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));

    dialog->updateMouseButton->click();
    ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }));
    QTest::qWait(100);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(closer.boxes[0].text, QStringLiteral("Failed:Two or more mouse detected"));
    EXPECT_TRUE(dialog->updateMouseButton->isEnabled());
    EXPECT_FALSE(dialog->warning->isVisible());
    // Neither mouse was switched to its bootloader, so the refusal comes before a device is
    // touched, not after a first step that would have to be undone.
    EXPECT_EQ(first.recording().bootloaderEntries, 0u);
    EXPECT_EQ(second.recording().bootloaderEntries, 0u);
    EXPECT_EQ(first.mode(), emu::Mode::Normal);
}

// Another program holds the mouse: the grey button tells a sighted user why
// (a tooltip, the description's sentence, shown as plain text in the
// window's colours) until it lets go. The holder's name would be markup if
// the tooltip read it so.
TEST_F(LiveTest, AClaimHeldElsewhereIsTheDisabledButtonsTooltip) {
    emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010);
    platform::ClaimHolder other;
    other.pid = 4242;
    other.uid = ::getuid();
    other.program = "<b>fwupd</b>";
    // Claimed before the dialog starts, so the mouse is already taken when the first scan meets
    // it.
    ASSERT_TRUE(bus.holdLockElsewhere(mouse.mainPath(), other));
    start();
    CColorButton* button = dialog->updateMouseButton;
    // Waits for the state alone: rowShowsRunning also asks for an enabled button, which must not
    // come while the claim is held.
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    const QString reason = QStringLiteral(
        "The mouse is being updated by <b>fwupd</b> (pid 4242); try again when it has finished.");
    // The reason is appended to the button's ordinary description after a full stop, so only the
    // end is compared.
    EXPECT_TRUE(button->accessibleDescription().endsWith(QStringLiteral(". ") + reason))
        << button->accessibleDescription().toStdString();

    // The pointer rests on the grey button.
    dialog->activateWindow();
    // Qt by default shows tooltips only for widgets of an active window, so without this the wait
    // for the tooltip could run out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    QLabel* tip = nullptr;
    // Qt's tooltip widget is a private class, so it can only be found by its class name among the
    // top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel")) tip = qobject_cast<QLabel*>(widget);
    ASSERT_NE(tip, nullptr);
    QTextDocument shown;
    // Reads the tooltip the way a rich text label would. Had the holder's name gone in as markup,
    // the tags would be gone and only "fwupd" left; they survive as text only if they were
    // escaped. simplified() evens out line breaks.
    shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText().simplified(), reason);
    // Its face is the buttons', not the style's pale yellow.
    const QImage face = tip->grab().toImage();
    EXPECT_EQ(QColor(face.pixel(3, face.height() / 2)), QColor(52, 52, 52));

    // From here on the test does nothing to the button: the dialog has to notice by itself that
    // the claim is gone, enable the button and drop the reason everywhere it was given.
    bus.releaseLockElsewhere(mouse.mainPath());
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(button->toolTip(), QString());
    // Not left showing the old reason (it fades out).
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }, 5000));
    EXPECT_FALSE(button->accessibleDescription().contains(reason));
}

// --- updates through the buttons ---

struct UpdateCase {
    // Names the screenshots too, as in dcdu-mouse-start.png, and the test itself once the dashes
    // are replaced.
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    // What the device runs at the start.
    uint16_t firmware;
    // What it boots into after the update, and the version the row is then waited for with.
    uint16_t newFirmware;
    const char* success;
    // The progress line after the restart, when the row is back at 0%.
    const char* reset;
};

// googletest finds this through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class FullUpdateTest : public LiveTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(FullUpdateTest, EndsInTheSuccessBoxAndTheRestartedRow) {
    const UpdateCase& c = GetParam();
    emu::Scenario scenario;
    scenario.newFirmwareVersion = c.newFirmware;
    emu::EmulatedDevice& device =
        attach(c.target, tableRow(c.target, c.dcduFamily, 0), c.firmware, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(c.target, c.firmware); }));
    RowView row = rowOf(*dialog, c.target);

    const QString prefix = screenshotDir() + QStringLiteral("/%1-").arg(QString::fromUtf8(c.name));
    QStringList shots;
    auto shoot = [&](QWidget& widget, const char* state) {
        const QString path = prefix + QString::fromUtf8(state) + QStringLiteral(".png");
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
        shots << path;
    };
    shoot(*dialog, "start");

    // Below zero, so that a first value of 0% counts as a new high and has its warning checked as
    // well.
    int highest = -1;
    bool midShot = false;
    bool warningDuringProgress = true;
    // The bar is back at 0 after the restart, so its climb has to be watched as it happens. Each
    // new high is noted together with whether the warning was up at that moment; once the warning
    // was missing, warningDuringProgress stays false.
    QObject::connect(dialog.get(), &CZorvikUpdaterDlg::displayChanged, dialog.get(), [&] {
        const int value = row.bar->percent();
        // The state test leaves out values shown while the row is not in the bootloader, so
        // highest speaks for the transfer alone.
        if (value > highest && *row.state == CZorvikUpdaterDlg::Bootloader) {
            highest = value;
            warningDuringProgress = warningDuringProgress && dialog->warning->isVisible();
        }
        // Taken once, at the first change that finds the bar at 50% or more; the exact percentage
        // in the picture is not fixed.
        if (!midShot && value >= 50) {
            midShot = true;
            shoot(*dialog, "mid-update");
        }
    });
    closer.onBox = [&](QMessageBox& box) { shoot(box, "result-box"); };

    row.button->click();
    // The dialog waited for the bootloader, so the update is under way.
    EXPECT_FALSE(row.button->isEnabled());
    EXPECT_TRUE(dialog->warning->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }));
    EXPECT_EQ(closer.boxes[0].text, QString::fromUtf8(c.success));
    // The bar had reached the end by the time the result was shown, although it may already read 0
    // again.
    EXPECT_EQ(highest, 100);
    EXPECT_TRUE(warningDuringProgress);

    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(c.target, c.newFirmware); }));
    // The warning is still up while the result box is open (RestartTest checks that), so its going
    // has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !dialog->warning->isVisible(); }));
    EXPECT_EQ(row.progressText->text(), QString::fromUtf8(c.reset));
    EXPECT_EQ(row.bar->percent(), 0);
    shoot(*dialog, "after");
    EXPECT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    EXPECT_TRUE(device.recording().protocolErrors.empty());

    // Reads the files back, so a picture that was saved but cannot be decoded is caught.
    for (const QString& path : shots) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
    }
    // A grab is in device pixels, so this size holds only at device pixel ratio 1; hidpi_test.cpp
    // covers ratio 2.
    EXPECT_EQ(QImage(prefix + "start.png").size(), QSize(875, 343));
    EXPECT_EQ(QImage(prefix + "after.png").pixelColor(2, 2), QColor(Qt::black));
    EXPECT_TRUE(midShot);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FullUpdateTest,
                         ::testing::Values(UpdateCase{"dcdu-mouse", Mouse, 1, 0x1010, 0x1016,
                                                      "Your mouse has been successfully updated.",
                                                      "Mouse Completed:0%"},
                                           UpdateCase{"23dg-dongle", Dongle, 0, 0x0120, 0x0125,
                                                      "Your dongle has been successfully updated.",
                                                      "Dongle Completed:0%"},
                                           UpdateCase{"dcdu-dongle", Dongle, 1, 0x4010, 0x4016,
                                                      "Your dongle has been successfully updated.",
                                                      "Dongle Completed:0%"},
                                           UpdateCase{"23dg-mouse", Mouse, 0, 0x0120, 0x0125,
                                                      "Your mouse has been successfully updated.",
                                                      "Mouse Completed:0%"}),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                             // googletest allows only letters, digits and underscores in the name
                             // of a parameterised test, so dcdu-mouse becomes dcdu_mouse here
                             // while the files keep their dashes.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

TEST_F(LiveTest, AFailedUpdateShowsTheFailureBoxAndKeepsTheWarningAndTheButtonDisabled) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    // The fault is tied to one command, kDcduEnd, so the update gets under way and fails there;
    // the device records no firmware update.
    scenario.faults.push_back(
        emu::Fault{emu::FaultKind::StatusZero, emu::onCommand(emu::proto::kDcduEnd)});
    emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));

    dialog->updateMouseButton->click();
    ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }));
    EXPECT_EQ(closer.boxes[0].caption, QStringLiteral("Firmware Updater"));
    EXPECT_EQ(closer.boxes[0].text, QStringLiteral("Mouse update failed."));
    // Time for a second box, or for anything that would wrongly tidy up the window after the
    // failure.
    QTest::qWait(200);
    EXPECT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(dialog->warning->isVisible());
    EXPECT_TRUE(dialog->updateMouseButton->isVisible());
    EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
    EXPECT_EQ(mouse.recording().firmwareUpdates, 0u);

    // A later report that finds the worker idle gives the button back.
    mouse.disconnect();
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Absent; }));
    mouse.connect();
    // Only the button recovers through the replug. The warning is expected to outlast it.
    ASSERT_TRUE(waitUntil([&] { return dialog->updateMouseButton->isEnabled(); }));
    EXPECT_TRUE(dialog->warning->isVisible());
}

// The warning lines of the updater's category while it lives; the core
// writes them from worker threads.
class WarningLines {
public:
    // A Qt message handler is a plain function without an object, so the lines are kept in statics
    // and shared by all instances. Each new one empties what the one before collected, which is
    // why only one may live at a time.
    WarningLines() {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(&WarningLines::handle);
    }
    // Puts back the handler that was in place before, so later tests log as usual.
    ~WarningLines() { qInstallMessageHandler(previous_); }
    // The lines that say why an update failed, one a line.
    std::string failures() const {
        std::lock_guard<std::mutex> lock(mutex());
        std::string found;
        // Each line found ends in a newline, so a single failure compares equal to its text plus
        // "\n", and no failure at all gives an empty string. A second failure line would break the
        // comparison.
        for (const QString& line : lines())
            if (line.contains(QLatin1String("update failed:"))) found += line.toStdString() + "\n";
        return found;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // Called on whichever thread logs, hence the lock. Messages of other types or categories are
    // dropped and not passed on to the previous handler, so they do not appear while a
    // WarningLines lives.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtWarningMsg ||
            QLatin1String(context.category) != QLatin1String("zorvik.debug"))
            return;
        std::lock_guard<std::mutex> lock(mutex());
        lines() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// The mouse switched to its bootloader does not come back on its port while
// another mouse in its bootloader appears on another: the window writes
// neither, says why in its warning line and never shows a success.
TEST_F(LiveTest, AnotherMouseInItsBootloaderIsNeverWritten) {
    // In place before the dialog starts, so no warning line of its workers is missed.
    WarningLines warnings;
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));
    // Made from a bootloader row (the last argument of tableRow is 1), but not plugged in yet: the
    // thread below does that at the right moment.
    auto other = std::make_unique<emu::EmulatedDevice>(bus, Mouse, tableRow(Mouse, 1, 1), 0x0101);
    // Needs a thread of its own, since click() blocks this one until bootloader entry has given
    // up. It waits until the switched mouse has left the bus and then plugs in the other, so the
    // other is there while the dialog is looking for a bootloader.
    std::thread plugger([&] {
        if (mouse.waitForMode(emu::Mode::Off, 10s)) other->connect();
    });

    dialog->updateMouseButton->click();  // returns once bootloader entry gave up
    plugger.join();
    ASSERT_TRUE(other->waitForMode(emu::Mode::Bootloader, 10s));
    // Half a second in which the dialog and its workers could still turn to the other mouse; its
    // recording must stay without a single frame.
    QTest::qWait(500);
    EXPECT_TRUE(other->recording().frames.empty());
    EXPECT_EQ(mouse.recording().frames.size(), 1u);  // the switch frame
    // Whichever boxes were shown, none may claim a success.
    for (const auto& box : closer.boxes)
        EXPECT_NE(box.text, QStringLiteral("Your mouse has been successfully updated."));
    // Only the beginning is looked for, because the time named after it is not fixed by this test.
    EXPECT_NE(warnings.failures().find(
                  "Mouse update failed: bootloader entry: the bootloader did not appear after"),
              std::string::npos)
        << warnings.failures();
    other.reset();
}

// Images that cannot match what the dialog writes: 100 bytes of 0xA5, once for a device of the
// dcdu family and twice for the other. Set as the scenario's expected images, they make the
// emulated bootloader refuse the update.
std::vector<std::vector<uint8_t>> junkImages(uint8_t dcduFamily) {
    return std::vector<std::vector<uint8_t>>(dcduFamily ? 1 : 2, std::vector<uint8_t>(100, 0xA5));
}

// After the image went in: the device restarts, or comes back in its
// bootloader (the bootloader refused the image), or stays away, or runs
// another version. Only the first is a success, and its box comes once the
// row shows the new version.
struct RestartCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    uint16_t bootsInto;       // after an accepted image
    bool rejected;            // the bootloader refuses the image
    unsigned restartDelayMs;  // how long the device stays away after Finish
    int limitMs;              // the window's bound
    const char* box;
    const char* warning;  // the failure's warning line; null for a success
    // Another device of the target, already at the announced version, is
    // plugged in as the written one takes its Finish.
    bool anotherAtTheNewVersion = false;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class RestartTest : public LiveTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, TheResultBoxWaitsForTheDeviceToComeBack) {
    const RestartCase& c = GetParam();
    // What the dialog offers, as opposed to what the device boots into. The two differ in the
    // OtherVersion case: the family 0 mouse starts at 0x0120, is offered 0x0125 and comes back
    // with 0x0124, which has to count as a failure.
    const uint16_t announced = c.dcduFamily ? (c.target == Mouse ? 0x1016 : 0x4016) : 0x0125;
    const uint16_t firmware = c.dcduFamily ? (c.target == Mouse ? 0x1010 : 0x4010) : 0x0120;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = c.bootsInto;
    scenario.restartDelayMs = c.restartDelayMs;
    if (c.rejected) scenario.expectedImages = junkImages(c.dcduFamily);
    emu::EmulatedDevice& device =
        attach(c.target, tableRow(c.target, c.dcduFamily, 0), firmware, scenario);
    WarningLines warnings;
    start();
    // Must be set before the click, as it bounds the wait for the device after its Finish. In
    // NotBackInTime the limit is 1000 ms and the device stays away for 600000, so the failure
    // comes after one second and its line says "within 1 s".
    dialog->setRestartLimitMs(c.limitMs);
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(c.target, firmware); }));
    RowView row = rowOf(*dialog, c.target);
    IAPThread* worker = c.target == Mouse ? dialog->mouseWorker : dialog->dongleWorker;

    // The starting values let neither outcome pass unless onBox has run: a success needs the first
    // one turned to true, a failure needs the second one turned to false.
    bool newVersionAtBox = false;
    bool buttonEnabledAtBox = true;
    // Looked at while the box is open, because the order is what counts: once the box is closed
    // the row may change, and a success shown too early would look the same as one shown in time.
    closer.onBox = [&](QMessageBox&) {
        newVersionAtBox = *row.state == CZorvikUpdaterDlg::Running &&
                          row.current->text() == versionText(announced);
        buttonEnabledAtBox = row.button->isEnabled();
    };
    row.button->click();
    emu::EmulatedDevice* other = nullptr;
    // The wait does two jobs: besides looking for the box it plugs in the other device. Its 60
    // seconds leave room for the longest limit among the cases, 15000 ms, on top of the transfer.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The first check that sees a Finish recorded attaches the other device; the null test
            // keeps later checks from adding more.
            if (c.anotherAtTheNewVersion && !other && device.recording().finishes > 0)
                other = &attach(c.target, tableRow(c.target, c.dcduFamily, 0), announced);
            return !closer.boxes.empty();
        },
        60000));
    EXPECT_EQ(closer.boxes[0].text.toStdString(), c.box);
    if (c.anotherAtTheNewVersion) {
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->recording().frames.empty());  // never written
    }
    EXPECT_TRUE(closer.boxes[0].warningVisible) << "the warning stays up through the restart";
    // The image is written and finished once in every case. Only the bootloader's refusal makes
    // the difference in the next count.
    EXPECT_EQ(device.recording().finishes, 1u);
    EXPECT_EQ(device.recording().firmwareUpdates, c.rejected ? 0u : 1u);

    if (!c.warning) {
        EXPECT_TRUE(newVersionAtBox) << "the success box came before the device was back";
        EXPECT_TRUE(buttonEnabledAtBox);
        ASSERT_TRUE(waitUntil([&] { return !dialog->warning->isVisible(); }));
        EXPECT_EQ(warnings.failures(), "");
        EXPECT_FALSE(worker->lastFailure().has_value());
    } else {
        // The other device's row may show the new version by now.
        if (!c.anotherAtTheNewVersion) {
            EXPECT_FALSE(newVersionAtBox);
        }
        EXPECT_FALSE(buttonEnabledAtBox);
        // A failure must also last: the warning and the grey button have to be there still when
        // the box has been closed for a while.
        QTest::qWait(200);
        EXPECT_TRUE(dialog->warning->isVisible());
        EXPECT_FALSE(row.button->isEnabled());
        // Compared whole, so the failure is logged exactly once and with this reason.
        EXPECT_EQ(warnings.failures(), std::string(c.warning) + "\n");
        const std::optional<WorkerFailure> failure = worker->lastFailure();
        ASSERT_TRUE(failure.has_value());
        // The failing cases here all get past their Finish, so the failure has to be marked as one
        // of the restart and not of the transfer.
        EXPECT_TRUE(failure->atRestart);
    }
    EXPECT_EQ(closer.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartTest,
    ::testing::Values(
        // Late enough that a box shown at the result would come first.
        RestartCase{"BackLateDcduMouse", Mouse, 1, 0x1016, false, 500, 15000,
                    "Your mouse has been successfully updated.", nullptr},
        RestartCase{"BackLate23dgDongle", Dongle, 0, 0x0125, false, 500, 15000,
                    "Your dongle has been successfully updated.", nullptr},
        RestartCase{"RejectedDcduMouse", Mouse, 1, 0x1016, true, 20, 3000, "Mouse update failed.",
                    "Mouse update failed: restart: came back in its bootloader."},
        RestartCase{"Rejected23dgDongle", Dongle, 0, 0x0125, true, 20, 3000,
                    "Dongle update failed.",
                    "Dongle update failed: restart: came back in its bootloader."},
        RestartCase{"NotBackInTime", Mouse, 1, 0x1016, false, 600000, 1000, "Mouse update failed.",
                    "Mouse update failed: restart: did not come back within 1 s."},
        RestartCase{"OtherVersion", Mouse, 0, 0x0124, false, 20, 15000, "Mouse update failed.",
                    "Mouse update failed: restart: came back with firmware 0124, not 0125."},
        // Another mouse at the new version stands in for none of these.
        RestartCase{"RejectedWithAnotherMouseBack", Mouse, 1, 0x1016, true, 20, 3000,
                    "Mouse update failed.",
                    "Mouse update failed: restart: came back in its bootloader.", true},
        RestartCase{"NotBackWithAnotherMouseBack", Mouse, 1, 0x1016, false, 600000, 1000,
                    "Mouse update failed.",
                    "Mouse update failed: restart: did not come back within 1 s.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A bootloader that an earlier run left in the middle of an image takes the
// new Start for image data: the update fails, the warning line says to
// replug, and after the replug the update goes through.
TEST_F(LiveTest, AFailedStartOnACutOffImageSaysToReplug) {
    struct Case {
        UpdateTarget target;
        uint8_t dcduFamily;
        uint16_t bootsInto;
        const char* warning;
        const char* success;
    };
    const Case cases[] = {
        {Mouse, 1, 0x1016,
         "Mouse update failed: Start: no reply after 5000 polls; unplug it, plug it in again "
         "and retry.",
         "Your mouse has been successfully updated."},
        {Dongle, 0, 0x0125,
         "Dongle update failed: Start: reply with tag 0x00000004, expected \"23DG\"; unplug it, "
         "plug it in again and retry.",
         "Your dongle has been successfully updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        bus.reset();
        devices.clear();
        // The fixture's closer lives through both rounds, so its list is emptied; the checks below
        // count from the first box of the round.
        closer.boxes.clear();
        emu::Scenario scenario;
        scenario.newFirmwareVersion = c.bootsInto;
        emu::EmulatedDevice& device =
            attach(c.target, tableRow(c.target, c.dcduFamily, 1), 0x0100, scenario);
        // Done before start(), so that no worker is at the device while it is being left in the
        // middle of an image.
        ASSERT_TRUE(cutOffImage(device, c.dcduFamily));
        WarningLines warnings;
        start();
        RowView row = rowOf(*dialog, c.target);
        ASSERT_TRUE(waitUntil([&] {
            return *row.state == CZorvikUpdaterDlg::Bootloader && row.button->isEnabled();
        }));

        row.button->click();
        // The mouse's case goes through 5000 polls without a reply before it fails, so the wait
        // gets 60 seconds instead of the default 20.
        ASSERT_TRUE(waitUntil([&] { return !closer.boxes.empty(); }, 60000));
        EXPECT_EQ(closer.boxes[0].text.toStdString(),
                  c.target == Mouse ? "Mouse update failed." : "Dongle update failed.");
        EXPECT_EQ(warnings.failures(), std::string(c.warning) + "\n");

        // The recovery the line asks for.
        device.disconnect();
        // Makes sure the dialog has seen the unplug before the device is back; a connect straight
        // after the disconnect could go by unnoticed.
        ASSERT_TRUE(waitUntil([&] { return *row.state == CZorvikUpdaterDlg::Absent; }));
        device.connect();
        ASSERT_TRUE(waitUntil([&] { return row.button->isEnabled(); }));
        row.button->click();
        // The failure box of the first attempt stays in the list, so the second attempt's result
        // is the entry at index 1.
        ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 2; }, 60000));
        EXPECT_EQ(closer.boxes[1].text.toStdString(), c.success);
        EXPECT_EQ(device.firmwareVersion(), c.bootsInto);
        dialog->OnClose();
        dialog.reset();
    }
}

// An update was asked for and its worker sits idle without a result yet (here
// its procedure does nothing): a report resets the row's progress as any
// report that finds the worker idle does, but the button stays disabled.
TEST_F(LiveTest, AReportWhileAnUpdateAwaitsItsResultResetsTheProgressOnly) {
    // Replaces the update procedure and nothing else: scan and watcher remain those of IAPThread,
    // so the row appears as usual. The procedure returns at once, which leaves the worker idle and
    // no result posted.
    struct Procedureless : IAPThread {
        Procedureless(NotifyWindow window, UpdateTarget target,
                      std::shared_ptr<std::atomic<int>> runs)
            : IAPThread(std::move(window), target), runs(std::move(runs)) {}
        void runUpdateProcedure() override { ++*runs; }
        // Shared because the worker counts on its own thread while the test reads, and the dialog,
        // not the test, decides when the worker ends.
        std::shared_ptr<std::atomic<int>> runs;
    };
    auto runs = std::make_shared<std::atomic<int>>(0);
    attach(Mouse, tableRow(Mouse, 1, 0), 0x1010);
    start([runs](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        return new Procedureless(std::move(window), target, runs);
    });
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));

    dialog->updateMouseButton->click();
    ASSERT_TRUE(waitUntil([&] { return runs->load() == 1; }));
    // Stands for a progress message from the worker, which sends none here. It gives the report
    // below something to reset: 37% has to go back to 0%.
    dialog->receive(PostedMessage{WM_UPDATE_PROGRESS, Mouse, 37});
    ASSERT_TRUE(waitUntil([&] {
        return dialog->mouseProgressText->text() == QStringLiteral("Mouse Completed:37%");
    }));

    // Says that the mouse is present, in its bootloader, with firmware 0x0100 and of the dcdu
    // family, and names the dialog's own mouse worker as the sender.
    postReport(*dialog, dialog->mouseWorker, Mouse, 1, 1, 0x0100, 1);
    ASSERT_TRUE(waitUntil(
        [&] { return dialog->mouseProgressText->text() == QStringLiteral("Mouse Completed:0%"); }));
    EXPECT_EQ(dialog->mouseProgress->percent(), 0);
    EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
    EXPECT_TRUE(dialog->warning->isVisible());
}

TEST_F(LiveTest, ASuccessWhileTheOtherWorkerUpdatesLeavesTheWarningUntilThatOneIsDone) {
    // Each gate holds its worker inside the update procedure until it is released, so both have to
    // be released before the dialog is closed, since the close waits for its workers.
    auto mouseGate = std::make_shared<Gate>();
    auto dongleGate = std::make_shared<Gate>();
    emu::Scenario mouseScenario;
    mouseScenario.newFirmwareVersion = 0x1016;
    emu::Scenario dongleScenario;
    dongleScenario.newFirmwareVersion = 0x0125;
    attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, mouseScenario);
    attach(Dongle, tableRow(Dongle, 0, 0), 0x0120, dongleScenario);
    start(gatedWorkers(mouseGate, dongleGate));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Dongle, 0x0120); }));

    dialog->updateMouseButton->click();
    dialog->updateDongleButton->click();
    // Both workers now stand at their gates, so the order is settled by the test and not by
    // timing: the mouse will finish while the dongle's worker is surely still busy.
    ASSERT_TRUE(waitUntil([&] { return mouseGate->entered && dongleGate->entered; }));
    ASSERT_TRUE(dialog->dongleWorker->busy.load());

    mouseGate->release();
    ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 1; }));
    EXPECT_EQ(closer.boxes[0].text, QStringLiteral("Your mouse has been successfully updated."));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1016); }));
    QTest::qWait(100);  // the acknowledgement has been handled
    EXPECT_TRUE(dialog->warning->isVisible());

    dongleGate->release();
    ASSERT_TRUE(waitUntil([&] { return closer.boxes.size() == 2; }));
    EXPECT_EQ(closer.boxes[1].text, QStringLiteral("Your dongle has been successfully updated."));
    EXPECT_TRUE(closer.boxes[1].warningVisible);
    ASSERT_TRUE(waitUntil([&] { return !dialog->warning->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Dongle, 0x0125); }));
}

TEST_F(LiveTest, ClosingDuringAnUpdateWaitsForItAndShowsNoResult) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    // The first bootloader command is answered late (within its poll bound),
    // so the update is surely running when the dialog is closed.
    scenario.faults.push_back(
        emu::Fault{emu::FaultKind::DelayReply, emu::onCommand(emu::proto::kDcduStart), 600});
    emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    start();
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));

    dialog->updateMouseButton->click();
    // Read before the close, for a closed dialog no longer has its worker pointers
    // (CloseAfterUpdateClickTest checks that they are null).
    IAPThread* worker = dialog->mouseWorker;
    ASSERT_TRUE(waitUntil([&] { return worker->busy.load() != 0; }));
    // The update has begun but not ended, so a Finish recorded after the close must have come
    // while the close was waiting.
    EXPECT_EQ(mouse.recording().finishes, 0u);

    dialog->OnClose();
    // The update ran to its end before the close returned.
    EXPECT_EQ(mouse.recording().finishes, 1u);
    EXPECT_EQ(mouse.recording().firmwareUpdates, 1u);
    EXPECT_FALSE(dialog->isVisible());
    // Lets messages that the worker posted before it ended be delivered; none of them may open a
    // box for a closed window.
    QTest::qWait(100);
    EXPECT_TRUE(closer.boxes.empty());
}

// The window is closed right after the Update click, while the device is on
// its way into the bootloader: the click returns once the bootloader opens
// and the update is queued, the worker may not have listed it yet. The close
// waits for the update as a close during the transfer does, and the device
// ends with its new firmware, however late its bootloader came.
class CloseAfterUpdateClickTest : public LiveTest,
                                  public ::testing::WithParamInterface<unsigned> {};

TEST_P(CloseAfterUpdateClickTest, TheCloseFinishesTheUpdate) {
    const unsigned switchDelayMs = GetParam();
    // How far the worker has got when the close arrives depends on thread timing, so each delay is
    // tried three times, every time with a fresh bus, device and dialog.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        bus.reset();
        devices.clear();
        emu::Scenario scenario;
        scenario.newFirmwareVersion = 0x1016;
        scenario.switchDelayMs = switchDelayMs;
        emu::EmulatedDevice& mouse = attach(Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
        start();
        ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));

        dialog->updateMouseButton->click();
        ASSERT_FALSE(dialog->updateMouseButton->isEnabled()) << "the update was queued";
        // No events are processed between the click and this call, so the close falls right behind
        // the queued update, before a report or a result can reach the dialog.
        dialog->close();  // returns once both workers are joined

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->mouseWorker, nullptr);
        EXPECT_EQ(dialog->dongleWorker, nullptr);
        // A copy taken after the close, so the checks below all speak of the same moment.
        const emu::Recording recording = mouse.recording();
        EXPECT_EQ(recording.finishes, 1u);
        EXPECT_EQ(recording.firmwareUpdates, 1u) << "update dropped by the close";
        if (recording.firmwareUpdates == 1) {
            // The device restarts after its Finish and may still be doing so when the dialog is
            // gone, so its version is read only once it is back in normal mode.
            EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 10s));
            EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
        }
        // Has to go before the next round resets the bus and destroys the device.
        dialog.reset();
    }
    QTest::qWait(50);
    EXPECT_TRUE(closer.boxes.empty()) << "a closed window shows no result";
}

// Milliseconds that the device takes to switch, from none to 400; they appear in the test names as
// 0ms, 50ms and 400ms.
INSTANTIATE_TEST_SUITE_P(BootloaderLateBy, CloseAfterUpdateClickTest,
                         ::testing::Values(0u, 50u, 400u),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

// --- the keyboard and a screen reader during an update ---

// Counts the update procedures each target's worker is asked to run, and runs
// none: the update stays queued, the row's button disabled.
struct CountingWorker : IAPThread {
    // The counter is handed in, so the factory can give the mouse's and the dongle's worker one
    // each and the test can tell which of them was asked to run.
    CountingWorker(NotifyWindow window, UpdateTarget target, std::shared_ptr<std::atomic<int>> runs)
        : IAPThread(std::move(window), target), runs(std::move(runs)) {}
    void runUpdateProcedure() override { ++*runs; }
    std::shared_ptr<std::atomic<int>> runs;
};

TEST_F(LiveTest, SpaceOnUpdateMouseStartsOnlyTheMouseAndTheWarningIsAnAlert) {
    auto mouseRuns = std::make_shared<std::atomic<int>>(0);
    auto dongleRuns = std::make_shared<std::atomic<int>>(0);
    attach(Mouse, tableRow(Mouse, 1, 0), 0x1010);
    attach(Dongle, tableRow(Dongle, 0, 0), 0x0120);
    // Called by the dialog for each worker it makes; the counters are captured by value, so the
    // factory keeps them alive.
    start([=](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        return new CountingWorker(std::move(window), target,
                                  target == Mouse ? mouseRuns : dongleRuns);
    });
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Mouse, 0x1010); }));
    ASSERT_TRUE(waitUntil([&] { return rowShowsRunning(Dongle, 0x0120); }));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->updateMouseButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(dialog->updateMouseButton->hasFocus());

    // Sent to whichever widget has the focus, not to a named button, so the test follows the
    // keyboard as a user's key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return mouseRuns->load() == 1; }));
    EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
    EXPECT_TRUE(dialog->warning->isVisible());

    // The device has restarted in its bootloader: its row was hidden and is
    // shown again. The focus is on something that starts nothing.
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Bootloader; }));
    // Qt moves the focus on when the widget that has it is hidden or disabled. Were it to land on
    // the dongle's button, the next Space would start a second update, so the dialog itself has to
    // hold it.
    EXPECT_EQ(QApplication::focusWidget(), dialog.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // An update started by the two key presses would reach its worker within this time and show in
    // the counters.
    QTest::qWait(200);
    EXPECT_EQ(dongleRuns->load(), 0);
    EXPECT_TRUE(dialog->updateDongleButton->isEnabled());
    // Still the one run of the first Space: the later presses did not ask the mouse's worker again
    // either.
    EXPECT_EQ(mouseRuns->load(), 1);
    EXPECT_TRUE(closer.boxes.empty());

    // A screen reader announces the warning as a notification when it
    // appears (Orca speaks those as they show), reading as it looks.
    QAccessibleInterface* warning = QAccessible::queryAccessibleInterface(dialog->warning);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->role(), QAccessible::Notification);
    EXPECT_EQ(warning->text(QAccessible::Name), QStringLiteral("Please DO NOT unplug Device"));
}

}  // namespace
