// Shared pieces of the dialog tests: the application object, a closer for
// message boxes, workers that scan nothing or hold their update at a gate,
// and small pixel and wait helpers.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/zorvik_updater_app.h"
#include "app/zorvik_updater_dlg.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "worker/iap_thread.h"

// Readable sizes and rectangles in failure messages.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QSizeF& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

// The one application object of the test process (gui_main.cpp).
CZorvikUpdaterApp& testApp();

// Where the tests leave their screenshots (the build folder).
QString screenshotDir();

// Waits, processing events, until pred holds. Bounded: detects hangs only.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// Every message box that opens while it lives: recorded, then closed with OK
// after delayMs. A QTimer polls QApplication::activeModalWidget(), so boxes in
// nested loops are found too.
class BoxCloser : public QObject {
public:
    struct Box {
        QString caption;
        QString text;
        QString accessibleName;
        QString accessibleDescription;
        bool warningVisible = false;  // the dialog's warning label at that moment
    };

    explicit BoxCloser(int delayMs = 0);
    ~BoxCloser() override;

    // Runs for each box before it is closed.
    std::function<void(QMessageBox&)> onBox;
    // The dialog whose warning label is noted with each box.
    QPointer<CZorvikUpdaterDlg> dialog;
    // Boxes stay open while false.
    bool closing = true;

    std::vector<Box> boxes;

private:
    void poll();
    QTimer timer_;
    int delayMs_;
    QPointer<QMessageBox> pending_;
};

// A worker that scans nothing and watches nothing: the dialog sees only what
// a test posts to it.
class IdleWorker : public IAPThread {
public:
    using IAPThread::IAPThread;
    void run() override {
        while (!stopRequested.load()) pumpOnce();
    }
};
CZorvikUpdaterDlg::WorkerFactory idleWorkers();

// Holds the first update procedure of its worker until the test opens the
// gate, so a test can have a worker busy for as long as it needs.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> entered{false};
    void release() { open.set_value(); }
};

class GatedWorker : public IAPThread {
public:
    GatedWorker(NotifyWindow window, UpdateTarget target, std::shared_ptr<Gate> gate)
        : IAPThread(std::move(window), target), gate_(std::move(gate)) {}

protected:
    void runUpdateProcedure() override {
        if (gate_ && !passed_) {
            passed_ = true;
            gate_->entered = true;
            gate_->opened.wait();
        }
        IAPThread::runUpdateProcedure();
    }

private:
    std::shared_ptr<Gate> gate_;
    bool passed_ = false;
};
// Null gates leave that target's worker ungated.
CZorvikUpdaterDlg::WorkerFactory gatedWorkers(std::shared_ptr<Gate> mouseGate,
                                              std::shared_ptr<Gate> dongleGate);

// The USB port of the one device of each target that posted reports are
// about; a worker that "wrote" it has it as its updated port.
const char* postedPort(uint8_t target);
void markWritten(IAPThread* worker, uint8_t target);

// Posts a report as a worker's scan or watcher would; a present one is about
// the device at postedPort(target).
void postReport(CZorvikUpdaterDlg& dialog, IAPThread* worker, uint8_t target, uint8_t present,
                uint8_t inBootloader = 0, uint16_t firmwareVersion = 0, uint8_t dcduFamily = 1,
                uint8_t accessDenied = 0);

// Pixels of an image exactly equal to a colour.
int countPixels(const QImage& image, const QColor& colour);

// Pixels that differ between two images of one size (alpha ignored); -1 when
// the sizes differ.
int differingPixels(const QImage& a, const QImage& b);

// Index of the first row of a table with the given family and mode.
uint8_t tableRow(UpdateTarget target, uint8_t dcduFamily, uint8_t inBootloader);

// Emulated bus reset before and after every test of a fixture using it.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    emu::Bus& bus = emu::Bus::instance();
};
