// Shared by the update tests: emulated devices on the in-process bus, a worker
// running on its own Thread with a recording receiver, and the HID calls that
// the update code makes, counted through the linker's --wrap.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "tests/support/eventually.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/worker/worker_runner.h"
#include "update/image_store.h"
#include "worker/iap_thread.h"

namespace update_test {

using namespace std::chrono_literals;

// An acknowledgement of data frame `frame` (of image `image`) that names the
// frame `offset` away from it.
inline emu::Fault wrongAck(unsigned frame, unsigned image, int offset) {
    emu::Fault f{emu::FaultKind::WrongAck, emu::onDataFrame(frame, image)};
    f.ackOffset = offset;
    return f;
}

// Every hid_read and hid_enumerate of the process passes through here
// (tests/update/unit/CMakeLists.txt links with --wrap for both).
struct HidCalls {
    struct Enumeration {
        std::thread::id thread;
        uint16_t vendorId;
        uint16_t productId;
    };
    static void reset();  // also drops the hook
    static int reads();
    // Runs before each enumeration that the calling thread makes from now on,
    // with its number (1 for the first after the call).
    static void onEnumeration(std::function<void(size_t number)> hook);
    // The enumerations that the given thread asked for, in order.
    static std::vector<Enumeration> enumerationsBy(std::thread::id thread);
};

const SupportedDevice* tableOf(UpdateTarget target, uint8_t* size);
// The first normal-mode row of a family, or the family's bootloader row.
const SupportedDevice& rowFor(UpdateTarget target, uint8_t dcduFamily, bool inBootloader);

// The images the store hands a procedure, as the device should receive them.
std::vector<std::vector<uint8_t>> storeImages(UpdateTarget target, uint8_t dcduFamily);

// A worker whose update runs the test can count.
class CountingWorker : public IAPThread {
public:
    CountingWorker(NotifyWindow window, UpdateTarget target,
                   std::shared_ptr<std::atomic<int>> procedureRuns)
        : IAPThread(std::move(window), target), runs_(std::move(procedureRuns)) {}

protected:
    void runUpdateProcedure() override {
        ++*runs_;
        IAPThread::runUpdateProcedure();
    }

private:
    std::shared_ptr<std::atomic<int>> runs_;  // outlives the worker, which its thread destroys
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus().reset();
        HidCalls::reset();
    }
    void TearDown() override {
        stopWorker();
        devices.clear();
        bus().reset();
    }

    static emu::Bus& bus() { return emu::Bus::instance(); }

    // A device of the family's first normal row (or its bootloader), on the bus.
    emu::EmulatedDevice& plugDevice(UpdateTarget target, uint8_t dcduFamily, bool inBootloader,
                                    emu::Scenario scenario = {}, uint16_t version = 0x0102) {
        devices.push_back(std::make_unique<emu::EmulatedDevice>(
            bus(), rowFor(target, dcduFamily, inBootloader), version, std::move(scenario)));
        devices.back()->connect();
        return *devices.back();
    }

    // Starts the worker on its own Thread; returns once its scan has reported.
    IAPThread& startWorker(UpdateTarget target) {
        worker = &runner.start(new CountingWorker(receiver.window(), target, procedureRuns),
                               receiver, 10s);
        return *worker;
    }
    // Stops the worker and joins its thread (bounded); the worker is gone
    // afterwards, so every post it made is in the receiver.
    void stopWorker() {
        runner.stop();
        worker = nullptr;
    }

    // Waits until the latest report lists the device running its firmware
    // at `version`.
    bool waitForReportedVersion(uint16_t version) {
        return eventually([&] {
            const auto reports = receiver.reports();
            return !reports.empty() && reports.back().present && !reports.back().inBootloader &&
                   reports.back().firmwareVersion == version;
        });
    }
    bool waitForResult(std::chrono::milliseconds timeout = 60s) {
        return receiver.waitForCount(WM_UPDATE_RESULT, 1, timeout);
    }
    std::vector<uintptr_t> results() const { return receiver.wParams(WM_UPDATE_RESULT); }
    std::vector<intptr_t> progress() const { return receiver.values(WM_UPDATE_PROGRESS); }

    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
    RecordingReceiver receiver;
    std::shared_ptr<std::atomic<int>> procedureRuns = std::make_shared<std::atomic<int>>(0);
    IAPThread* worker = nullptr;  // destroyed by its own thread
    WorkerRunner runner;
};

}  // namespace update_test
