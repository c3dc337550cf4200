/*
 * Works a dialog from outside. A 5 ms timer looks for open message boxes, notes what each one
 * shows and then clicks it away, while the factories put substitute workers in place of the
 * dialog's own. Reports go to the dialog's notify window as a worker's would, and both they and
 * markWritten take the port from postedPort, so a report and a written device agree on it. The bus
 * fixture clears the bus and the application's hooks on both sides of a test.
 */
#include "tests/app/gui/gui_support.h"

#include <cstring>
#include <QDir>
#include <QElapsedTimer>

#include "app/static_text.h"
#include "worker/notify.h"

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    return QTest::qWaitFor(pred, timeoutMs);
}

QString screenshotDir() {
    QDir dir(QStringLiteral(ZORVIK_GUI_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

BoxCloser::BoxCloser(int delayMs) : delayMs_(delayMs) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxCloser::poll);
    timer_.start();
}

BoxCloser::~BoxCloser() {
    timer_.stop();
}

void BoxCloser::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // pending_ keeps a box from being recorded twice: the timer goes on polling every 5 ms while
    // the box waits for its delayed click.
    if (!box || !box->isVisible() || box == pending_) return;
    // Tested before anything is recorded, so a box held open enters the list only once closing
    // turns true.
    if (!closing) return;
    pending_ = box;
    Box seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.accessibleName = box->accessibleName();
    seen.accessibleDescription = box->accessibleDescription();
    seen.warningVisible = dialog && dialog->warning->isVisible();
    boxes.push_back(seen);
    if (onBox) onBox(*box);
    // The box may be destroyed before the delayed click runs; the guarded pointer is null then and
    // the click is skipped.
    QPointer<QMessageBox> target(box);
    QTimer::singleShot(delayMs_, this, [this, target] {
        if (target) target->button(QMessageBox::Ok)->click();
        pending_ = nullptr;
    });
}

CZorvikUpdaterDlg::WorkerFactory idleWorkers() {
    return [](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        return new IdleWorker(std::move(window), target);
    };
}

CZorvikUpdaterDlg::WorkerFactory gatedWorkers(std::shared_ptr<Gate> mouseGate,
                                              std::shared_ptr<Gate> dongleGate) {
    return [mouseGate, dongleGate](NotifyWindow window, UpdateTarget target) -> IAPThread* {
        return new GatedWorker(std::move(window), target, target == Mouse ? mouseGate : dongleGate);
    };
}

const char* postedPort(uint8_t target) {
    return target == Mouse ? "3-1" : "3-2";
}

void markWritten(IAPThread* worker, uint8_t target) {
    worker->setUpdatedPort(postedPort(target));
}

void postReport(CZorvikUpdaterDlg& dialog, IAPThread* worker, uint8_t target, uint8_t present,
                uint8_t inBootloader, uint16_t firmwareVersion, uint8_t dcduFamily,
                uint8_t accessDenied) {
    auto report = std::make_unique<DeviceReport>();
    report->worker = worker;
    report->target = target;
    report->present = present;
    report->inBootloader = inBootloader;
    report->firmwareVersion = firmwareVersion;
    report->dcduFamily = dcduFamily;
    report->accessDenied = accessDenied;
    if (present) std::strcpy(report->portPath, postedPort(target));
    postDeviceReport(dialog.notifyWindow(), std::move(report));
}

int countPixels(const QImage& image, const QColor& colour) {
    // RGB32 pixels read back fully opaque, as does QColor::rgb(), so the comparison is of colour
    // alone.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) n += rgb.pixel(x, y) == wanted;
    return n;
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) n += left.pixel(x, y) != right.pixel(x, y);
    return n;
}

uint8_t tableRow(UpdateTarget target, uint8_t dcduFamily, uint8_t inBootloader) {
    const SupportedDevice* table = target == Mouse ? mouseTable : dongleTable;
    const uint8_t size = target == Mouse ? mouseTableSize : dongleTableSize;
    for (uint8_t i = 0; i < size; ++i)
        if (table[i].dcduFamily == dcduFamily && table[i].inBootloader == inBootloader) return i;
    // Marks the test as failed, but the caller still runs on with row 0.
    ADD_FAILURE() << "no such table row";
    return 0;
}

void BusTest::SetUp() {
    bus.reset();
    testApp().workerFactory = {};
    testApp().onDialogCreated = {};
}

void BusTest::TearDown() {
    // Let posted events of dialogs that are gone drain before the next test.
    QCoreApplication::processEvents();
    // Only after the drain above, so that late events still meet the bus as the test left it.
    bus.reset();
    testApp().workerFactory = {};
    testApp().onDialogCreated = {};
}
