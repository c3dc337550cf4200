// Stopping a worker whose update EnterBootloader has queued: the dialog or
// the command line closes while the device is on its way into the
// bootloader. The update is carried to its result before the worker ends.
#include <gtest/gtest.h>

#include "tests/update/unit/update_fixture.h"

namespace update_test {
namespace {

// Records like RecordingReceiver; once armed, the next device report holds
// the posting worker until release(), so the test can stop the worker before
// the watcher gets to the bootloader's arrival.
class HoldingReceiver : public RecordingReceiver {
public:
    void receive(const PostedMessage& message) override {
        RecordingReceiver::receive(message);
        if (message.message != WM_THREAD_COMM || !armed_.exchange(false)) return;
        held_ = true;
        opened_.wait();
    }
    void arm() { armed_ = true; }
    void release() { open_.set_value(); }
    bool held() const { return held_.load(); }

private:
    std::atomic<bool> armed_{false};
    std::atomic<bool> held_{false};
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
};

class StopTest : public UpdateTest {
protected:
    void TearDown() override {
        if (!released_) holding.release();
        stopHeld();
        UpdateTest::TearDown();
    }
    IAPThread& startHeld(UpdateTarget target) {
        return heldRunner.start(new CountingWorker(holding.window(), target, procedureRuns),
                                holding, 10s);
    }
    void release() {
        released_ = true;
        holding.release();
    }
    // Asks for the stop and joins the worker (bounded).
    void stopHeld() { heldRunner.stop(); }

    HoldingReceiver holding;
    WorkerRunner heldRunner;  // declared after the receiver: stops first

private:
    bool released_ = false;
};

struct FamilyCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    uint16_t newFirmware;
};
void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class StopAfterEntryTest : public StopTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(StopAfterEntryTest, TheQueuedUpdateRunsToItsResultBeforeTheWorkerEnds) {
    const FamilyCase& c = GetParam();
    emu::Scenario scenario;
    scenario.newFirmwareVersion = c.newFirmware;
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, false, scenario);
    IAPThread& w = startHeld(c.target);

    // The device's removal report holds the worker: whatever it has seen,
    // the stop comes before the bootloader can be listed.
    holding.arm();
    ASSERT_TRUE(w.EnterBootloader());
    w.stopRequested.store(1);
    release();
    stopHeld();

    EXPECT_TRUE(holding.held());
    EXPECT_EQ(holding.wParams(WM_UPDATE_RESULT), std::vector<uintptr_t>{kUpdateSucceeded});
    const emu::Recording recording = device.recording();
    EXPECT_EQ(recording.bootloaderEntries, 1u);
    EXPECT_EQ(recording.firmwareUpdates, 1u);
    EXPECT_TRUE(recording.protocolErrors.empty());
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 10s));
    EXPECT_EQ(device.firmwareVersion(), c.newFirmware);
}

INSTANTIATE_TEST_SUITE_P(Families, StopAfterEntryTest,
                         ::testing::Values(FamilyCase{"DcduMouse", Mouse, 1, 0x1016},
                                           FamilyCase{"Dg23Dongle", Dongle, 0, 0x0125}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop comes while the update waits for a bootloader that never gets
// listed: the wait's bound still ends it, with one failure result, and the
// worker then ends.
TEST_F(StopTest, AWaitForABootloaderThatNeverComesEndsInAFailureAndTheWorkerEnds) {
    plugDevice(Mouse, 1, false);  // stays in normal mode: never a bootloader record
    IAPThread& w = startHeld(Mouse);
    w.dcduFamily = 1;  // as EnterBootloader leaves it
    const auto queued = std::chrono::steady_clock::now();
    w.queueUpdate();
    w.stopRequested.store(1);
    release();
    stopHeld();

    EXPECT_GE(std::chrono::steady_clock::now() - queued, 10s);
    EXPECT_EQ(holding.wParams(WM_UPDATE_RESULT), std::vector<uintptr_t>{kUpdateFailed});
    EXPECT_GT(procedureRuns->load(), 1) << "the wait went on after the stop";
}

}  // namespace
}  // namespace update_test
