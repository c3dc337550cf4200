// zorvik-updater: the firmware updater on the real HID bus.
#include "app/zorvik_updater_app.h"
#include "platform/logind_inhibitor.h"

int main(int argc, char** argv) {
    // Updates hold a logind inhibitor against sleep and shutdown.
    const platform::SleepLockProviderInstall sleepLocks(platform::logindSleepLocks());
    CZorvikUpdaterApp app(argc, argv);
    app.InitInstance();
    return 0;
}
