// zorvik-updater: the firmware updater on the real HID bus.
#include "app/zorvik_updater_app.h"

int main(int argc, char** argv) {
    CZorvikUpdaterApp app(argc, argv);
    app.InitInstance();
    return 0;
}
