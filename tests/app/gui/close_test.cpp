// Closing the dialog during an update: the close waits for the update, and
// the update keeps its sleep inhibitor and its logout inhibition until it has
// posted its result.
#include "app/color_button.h"
#include "platform/logind_inhibitor.h"
#include "platform/portal_inhibitor.h"
#include "tests/app/gui/gui_support.h"
#include "tests/support/eventually.h"
#include "tests/support/dbus/mock_logind.h"

namespace logind_test {
namespace {

using namespace std::chrono_literals;

class CloseDuringUpdateTest : public BusTest {
protected:
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
        mouse.reset();
        BusTest::TearDown();
    }

    MockSystemBus system;
    MockSessionBus session;
    // Both, as the product installs them.
    const platform::SleepLockProviderInstall sleepLocks{platform::logindSleepLocks()};
    const platform::SleepLockProviderInstall logoutLocks{platform::portalLogoutLocks()};
    BoxCloser closer;
    std::unique_ptr<InhibitorProbe> mouseProbe;
    std::unique_ptr<InhibitorProbe> dongleProbe;
    std::atomic<IAPThread*> mouseWorker{nullptr};
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
    std::unique_ptr<emu::EmulatedDevice> mouse;
};

TEST_F(CloseDuringUpdateTest, TheInhibitorIsHeldThroughTheCloseAndReleasedAfterTheResult) {
    ASSERT_TRUE(system.startBus());
    ASSERT_TRUE(system.startLogind());
    ASSERT_TRUE(session.startBus());
    ASSERT_TRUE(session.startPortal());
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    mouse =
        std::make_unique<emu::EmulatedDevice>(bus, Mouse, tableRow(Mouse, 1, 0), 0x1010, scenario);
    mouse->connect();

    // Each worker posts through a probe; the mouse's, halfway through the
    // transfer, waits until the dialog is closing and then looks.
    dialog = std::make_unique<CZorvikUpdaterDlg>([&](NotifyWindow window, UpdateTarget target) {
        auto& probe = target == Mouse ? mouseProbe : dongleProbe;
        probe = std::make_unique<InhibitorProbe>(system, std::move(window), &session);
        auto* worker = new IAPThread(probe->window(), target);
        if (target == Mouse) mouseWorker = worker;
        return worker;
    });
    bool sawClosing = false;
    dialog->Create();
    ASSERT_TRUE(mouseProbe);
    mouseProbe->atHalfway = [&] {
        sawClosing = eventually([&] { return mouseWorker.load()->stopRequested.load() != 0; }, 60s);
    };
    ASSERT_TRUE(waitUntil([&] {
        return dialog->mouseState == CZorvikUpdaterDlg::Running &&
               dialog->updateMouseButton->isEnabled();
    }));

    dialog->updateMouseButton->click();
    ASSERT_TRUE(waitUntil([&] { return mouseProbe->halfwayReached(); }, 60000));
    dialog->OnClose();

    // The update ran to its end inside the close, holding the inhibitor.
    EXPECT_TRUE(sawClosing);
    EXPECT_EQ(mouse->recording().firmwareUpdates, 1u);
    const InhibitorProbe::Look halfway = mouseProbe->halfway();
    EXPECT_EQ(halfway.inhibitors, std::vector<Inhibitor>{kUpdateInhibitor});
    EXPECT_EQ(halfway.inhibitCalls, 1);
    const InhibitorProbe::Look atResult = mouseProbe->atResult();
    ASSERT_TRUE(atResult.taken);
    EXPECT_EQ(atResult.inhibitors, std::vector<Inhibitor>{kUpdateInhibitor});
    EXPECT_TRUE(eventually([&] { return system.inhibitors() == std::vector<Inhibitor>{}; }, 30s));
    EXPECT_EQ(system.inhibitCalls(), 1);
    // The same for the logout inhibition asked of the portal.
    const std::vector<PortalInhibition> held{{kLogoutFlag, "Updating the mouse firmware", "held"}};
    EXPECT_EQ(halfway.portal, held);
    EXPECT_EQ(atResult.portal, held);
    const std::vector<PortalInhibition> closed{
        {kLogoutFlag, "Updating the mouse firmware", "closed"}};
    EXPECT_TRUE(eventually([&] { return session.inhibitions() == closed; }, 30s))
        << ::testing::PrintToString(session.inhibitions());
    QTest::qWait(100);
    EXPECT_TRUE(closer.boxes.empty());
}

}  // namespace
}  // namespace logind_test
