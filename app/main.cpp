// zorvik-updater: the firmware updater on the real HID bus. With arguments it
// is the command line (cli/), without them the window (app/).
#include "app/display_check.h"
#include "app/zorvik_updater_app.h"
#include "control/faces.h"
#include "platform/logind_inhibitor.h"
#include "platform/portal_inhibitor.h"

int main(int argc, char** argv) {
    // Updates hold a logind inhibitor against sleep and shutdown, and ask the
    // desktop's portal to hold a logout, in both faces.
    const platform::SleepLockProviderInstall sleepLocks(platform::logindSleepLocks());
    const platform::SleepLockProviderInstall logoutLocks(platform::portalLogoutLocks());
    if (argc > 1) return control::commandLineMain(argc, argv);
    if (!checkDisplay()) return control::kUsage;
    CZorvikUpdaterApp app(argc, argv);
    displayOpened();
    app.InitInstance();
    return 0;
}
