// The window as a process of its own on one emulated mouse (a hidraw node
// under umockdev, paced at USB full speed), on the production HID stack and
// device events. It presses Update Mouse once the row shows and says on
// stdout what happens, one line each:
//   "window ID"   the window's X window id, once it is shown (xcb only)
//   "x close"     a close request of the window manager reaches the
//                 program (xcb only), before any handling of it
//   "close event" the window's close event is handled
//   "entering"    just before the press (bootloader entry then holds the
//                 UI thread while the device switches)
//   "progress N"  as the progress display changes
//   "box TEXT"    when a message box opens
//   "ended"       once the application has returned
// Then it writes what the device runs to a report file. Runs under
// umockdev-wrapper with QT_QPA_PLATFORM=offscreen, or on an X server.
//   gui_harness <report file> <switch delay ms> none|entry|transfer|box
//               [restart delay ms]
// The third argument: the window's own close (QWidget::close, as the close
// box gives it) queued with the press, at 30 %, or while a box is open. The
// last: how long the updated device stays away before it restarts.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/color_button.h"
#include "app/zorvik_updater_app.h"
#include "devices/device_tables.h"
#include "emulator/emu_device.h"
#include "emulator/umockdev_attachment.h"
#include "update/image_store.h"

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

enum class CloseAt { None, Entry, Transfer, Box };

// Says when the X server hands the program a window manager's close.
class CloseRequestWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        auto* client = static_cast<xcb_client_message_event_t*>(message);
        if (client->format == 32 && client->data.data32[0] == deleteWindow) say("x close");
        return false;
    }
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

// Says when the window handles a close event.
class CloseEventWatch : public QObject {
public:
    explicit CloseEventWatch(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) say("close event");
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <report file> <switch delay ms> none|entry|transfer|box "
                     "[restart delay ms]\n",
                     argv[0]);
        return 125;
    }
    CloseAt closeAt = CloseAt::None;
    if (std::strcmp(argv[3], "entry") == 0) closeAt = CloseAt::Entry;
    if (std::strcmp(argv[3], "transfer") == 0) closeAt = CloseAt::Transfer;
    if (std::strcmp(argv[3], "box") == 0) closeAt = CloseAt::Box;

    emu::UmockdevAttachment attachment;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    scenario.timingModel = true;
    scenario.switchDelayMs = static_cast<unsigned>(std::atoi(argv[2]));
    if (argc == 5) scenario.restartDelayMs = static_cast<unsigned>(std::atoi(argv[4]));
    const update::FirmwareImage image = update::lookupImage(Mouse, 1, 1);
    scenario.expectedImages.emplace_back(image.data, image.data + image.length);
    auto device = std::make_unique<emu::EmulatedDevice>(attachment, emu::firstNormalRow(Mouse, 1),
                                                        0x0101, scenario);
    device->connect();
    if (!device->waitForMode(emu::Mode::Normal, std::chrono::seconds(5))) {
        std::fprintf(stderr, "gui_harness: the device did not appear\n");
        return 125;
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CZorvikUpdaterApp app(qtArgc, qtArgv);
    app.onDialogCreated = [closeAt](CZorvikUpdaterDlg& dialog) {
        // The dialog owns it, so a sanitized run ends with nothing leaked.
        dialog.installEventFilter(new CloseEventWatch(&dialog));
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
            static CloseRequestWatch watch;
            if (x11) {
                const char name[] = "WM_DELETE_WINDOW";
                xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                    x11->connection(), xcb_intern_atom(x11->connection(), 1, sizeof name - 1, name),
                    nullptr);
                if (reply) watch.deleteWindow = reply->atom;
                std::free(reply);
                qApp->installNativeEventFilter(&watch);
            }
            say("window " + std::to_string(dialog.winId()));
        }
        auto* press = new QTimer(&dialog);
        press->setInterval(10);
        QObject::connect(press, &QTimer::timeout, &dialog, [&dialog, press, closeAt] {
            QWidget* button = dialog.updateMouseButton;
            if (dialog.mouseState != CZorvikUpdaterDlg::Running || !button->isVisible() ||
                !button->isEnabled())
                return;
            press->stop();
            say("entering");
            // Handled as soon as the press lets go of the UI thread.
            if (closeAt == CloseAt::Entry)
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
            dialog.updateMouseButton->click();
        });
        press->start();
        auto lastPercent = std::make_shared<int>(-1);
        auto closed = std::make_shared<bool>(false);
        QObject::connect(&dialog, &CZorvikUpdaterDlg::displayChanged, &dialog,
                         [&dialog, lastPercent, closed, closeAt] {
                             const int percent = dialog.mouseProgress->percent();
                             if (percent == *lastPercent) return;
                             *lastPercent = percent;
                             say("progress " + std::to_string(percent));
                             if (closeAt == CloseAt::Transfer && percent >= 30 && !*closed) {
                                 *closed = true;
                                 dialog.close();
                             }
                         });
        QObject::connect(&dialog, &CZorvikUpdaterDlg::messageBoxShown, &dialog,
                         [&dialog, closeAt](QMessageBox* box) {
                             say("box " + box->text().toStdString());
                             if (closeAt == CloseAt::Box) dialog.close();
                         });
    };
    app.InitInstance();
    say("ended");

    // The device restarts after its result; what it runs then.
    device->waitForMode(emu::Mode::Normal, std::chrono::seconds(20));
    const emu::Recording recording = device->recording();
    std::FILE* report = std::fopen(argv[1], "w");
    if (!report) return 125;
    std::fprintf(report, "firmware %04X updates %u errors %zu\n", device->firmwareVersion(),
                 recording.firmwareUpdates, recording.protocolErrors.size());
    std::fclose(report);
    return 0;
}
