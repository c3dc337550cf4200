#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "tests/support/eventually.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/worker/wait_bounded.h"
#include "worker/iap_thread.h"

namespace {

using namespace std::chrono_literals;

// What a test worker saw; outlives the worker, which its own thread destroys.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> updatesStarted{0};
    std::atomic<int> updatesFinished{0};
    std::atomic<int> busyDuringUpdate{0};
    std::atomic<int> requestsLeftAtDestruction{-1};
    std::atomic<bool> destroyed{false};

    void note(std::string what) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(what));
    }
};

// A worker whose update procedure is replaced by a gate the test controls.
class GatedWorker : public IAPThread {
public:
    // Each update passes through the gate (the first waits at it) and then
    // queues itself again `requeues` times in all.
    GatedWorker(NotifyWindow window, Journal& journal, std::shared_future<void> gate,
                int requeues = 0)
        : IAPThread(std::move(window), Mouse),
          journal_(journal),
          gate_(std::move(gate)),
          requeues_(requeues) {}
    ~GatedWorker() override {
        std::lock_guard<std::mutex> lock(requestsLock);
        journal_.requestsLeftAtDestruction = static_cast<int>(requests.size());
        journal_.destroyed = true;
    }

protected:
    void runUpdateProcedure() override {
        int n = ++journal_.updatesStarted;
        journal_.busyDuringUpdate += busy.load();
        journal_.note("start " + std::to_string(n));
        if (n == 1) gate_.wait();
        journal_.note("end " + std::to_string(n));
        ++journal_.updatesFinished;
        if (requeues_ > 0) {
            --requeues_;
            requeueUpdate();
        }
    }

private:
    Journal& journal_;
    std::shared_future<void> gate_;
    int requeues_;
};

class WorkerTest : public ::testing::Test {
protected:
    RecordingReceiver receiver;
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
};

TEST_F(WorkerTest, UpdateQueuedDuringAnUpdateRunsAfterIt) {
    auto* worker = new GatedWorker(receiver.window(), journal, gate);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1)) << "the scan reports once";

    worker->queueUpdate();
    ASSERT_TRUE(eventually([&] { return journal.updatesStarted.load() == 1; }));
    worker->queueUpdate();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(journal.updatesStarted.load(), 1) << "second update must wait for the first";
    EXPECT_EQ(worker->busy.load(), 1);

    release.set_value();
    ASSERT_TRUE(eventually([&] { return journal.updatesFinished.load() == 2; }));
    EXPECT_TRUE(eventually([&] { return worker->busy.load() == 0; }));
    EXPECT_EQ(journal.busyDuringUpdate.load(), 2);

    receiver.handBackReports();
    worker->stopRequested.store(1);
    ASSERT_TRUE(waitBounded(thread, 10s));
    ASSERT_TRUE(journal.destroyed.load());
    std::lock_guard<std::mutex> lock(journal.mutex);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
}

// The stop and an update, both before the loop's first pass. An update
// queued before the stop is owed: it runs, and so does every pass it queues
// again (as the wait for a bootloader does), before the worker ends. One
// queued after the stop never runs. Released reports are dropped either way;
// LeakSanitizer checks that they are freed.
struct StopOrderCase {
    const char* name;
    bool queuedBeforeStop;
    int updatesRun;
};
void PrintTo(const StopOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class StopOrderTest : public WorkerTest, public ::testing::WithParamInterface<StopOrderCase> {};

TEST_P(StopOrderTest, AnUpdateQueuedBeforeTheStopIsCarriedOutAndOneAfterItIsDropped) {
    const StopOrderCase& c = GetParam();
    release.set_value();
    auto* worker = new GatedWorker(receiver.window(), journal, gate, /*requeues=*/2);
    const auto queueAll = [&] {
        for (int i = 0; i < 3; ++i) {
            auto* report = new DeviceReport();
            report->worker = worker;
            worker->queueReleaseReport(report);
        }
        worker->queueUpdate();
    };
    if (c.queuedBeforeStop) queueAll();
    worker->stopRequested.store(1);
    if (!c.queuedBeforeStop) queueAll();

    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(waitBounded(thread, 10s));
    ASSERT_TRUE(journal.destroyed.load());
    EXPECT_EQ(journal.requestsLeftAtDestruction.load(), 0) << "run() drains the queue";
    EXPECT_EQ(journal.updatesStarted.load(), c.updatesRun);
    EXPECT_EQ(journal.updatesFinished.load(), c.updatesRun);
    receiver.freeReports();  // the scan's report; its worker is gone
}

INSTANTIATE_TEST_SUITE_P(Orders, StopOrderTest,
                         ::testing::Values(StopOrderCase{"QueuedThenStopped", true, 3},
                                           StopOrderCase{"StoppedThenQueued", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerTest, IdleWorkerWithoutDevicesReportsOnceAndStops) {
    release.set_value();
    auto* worker = new GatedWorker(receiver.window(), journal, gate);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1));
    std::this_thread::sleep_for(20ms);
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].present, 0);
    EXPECT_EQ(reports[0].spareWord, -1);
    EXPECT_EQ(reports[0].worker, worker);

    // The dialog hands the report back; the worker frees it on its thread.
    receiver.handBackReports();
    worker->stopRequested.store(1);
    ASSERT_TRUE(waitBounded(thread, 10s));
    EXPECT_EQ(journal.requestsLeftAtDestruction.load(), 0);
}

// A worker without scan or watcher whose loop counts its passes, so a test
// can see whether it sits idle and what wakes it.
class CountingLoopWorker : public GatedWorker {
public:
    using GatedWorker::GatedWorker;
    void run() override {
        while (!stopRequested.load()) {
            ++passes;
            pumpOnce();
        }
    }
    std::atomic<int> passes{0};
};

struct WakeCase {
    const char* name;
    // Wakes the idle worker; the thread is joined afterwards either way.
    std::function<void(CountingLoopWorker&)> cause;
    // What the woken worker must then have done.
    std::function<bool(CountingLoopWorker&, Journal&)> done;
};
void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

size_t queued(IAPThread& worker) {
    std::lock_guard<std::mutex> lock(worker.requestsLock);
    return worker.requests.size();
}

const WakeCase kWakes[] = {
    {"Update", [](CountingLoopWorker& w) { w.queueUpdate(); },
     [](CountingLoopWorker&, Journal& j) { return j.updatesFinished.load() == 1; }},
    {"ReleasedReport",
     [](CountingLoopWorker& w) {
         auto* report = new DeviceReport();
         report->worker = &w;
         w.queueReleaseReport(report);
     },
     [](CountingLoopWorker& w, Journal&) { return w.passes.load() >= 2 && queued(w) == 0; }},
    {"Stop", [](CountingLoopWorker& w) { w.stopRequested.store(1); },
     [](CountingLoopWorker&, Journal& j) { return j.destroyed.load(); }},
};

class WakeTest : public WorkerTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakeTest, IdleWorkerSleepsUntilWoken) {
    const WakeCase& c = GetParam();
    release.set_value();
    auto* worker = new CountingLoopWorker(receiver.window(), journal, gate);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(eventually([&] { return worker->passes.load() >= 1; }));

    // Nothing to do: the first pass waits and no other follows. A worker that
    // polled would pass through its loop every millisecond meanwhile.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(worker->passes.load(), 1);

    c.cause(*worker);
    EXPECT_TRUE(eventually([&] { return c.done(*worker, journal); })) << c.name;
    if (!journal.destroyed.load()) worker->stopRequested.store(1);
    ASSERT_TRUE(waitBounded(thread, 10s));
    EXPECT_EQ(journal.requestsLeftAtDestruction.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, WakeTest, ::testing::ValuesIn(kWakes),
                         [](const auto& info) { return std::string(info.param.name); });

// The real loop with its watcher: a device plugged in while the worker sits
// idle is listed and reported.
TEST_F(WorkerTest, DeviceEventWakesAnIdleWorker) {
    release.set_value();
    emu::Bus& bus = emu::Bus::instance();
    bus.reset();
    auto* worker = new GatedWorker(receiver.window(), journal, gate);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1)) << "the scan reports once";
    EXPECT_EQ(worker->foundDeviceCount(), 0u);

    {
        emu::EmulatedDevice mouse(bus, mouseTable[0], 0x0123, emu::Scenario{});
        mouse.connect();
        EXPECT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 2));
        EXPECT_EQ(worker->foundDeviceCount(), 1u);
        receiver.handBackReports();
    }  // unplugged: the removal wakes it too
    EXPECT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 3));
    EXPECT_TRUE(eventually([&] { return worker->foundDeviceCount() == 0; }));

    receiver.handBackReports();
    worker->stopRequested.store(1);
    ASSERT_TRUE(waitBounded(thread, 10s));
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].present, 1);
    EXPECT_EQ(reports[1].firmwareVersion, 0x0123);
    EXPECT_EQ(reports[2].present, 0);
    bus.reset();
}

TEST_F(WorkerTest, ConstructionRegistersTheWorkerOfItsTarget) {
    release.set_value();
    RecordingReceiver other;
    IAPThread mouse(other.window(), Mouse);
    IAPThread dongle(other.window(), Dongle);
    EXPECT_EQ(currentMouseWorker.load(), &mouse);
    EXPECT_EQ(currentDongleWorker.load(), &dongle);
    EXPECT_EQ(mouse.deviceTableSize, 12);
    EXPECT_EQ(dongle.deviceTableSize, 5);
    EXPECT_EQ(mouse.deviceTable, mouseTable);
    EXPECT_EQ(dongle.deviceTable, dongleTable);
}

// The end of a worker clears its target's pointer, but not the pointer of a
// newer worker that took its place (a dialog reopened while the old worker's
// thread still ends).
TEST_F(WorkerTest, TheEndOfAWorkerClearsItsTargetsPointerUnlessANewerOneTookIt) {
    release.set_value();
    RecordingReceiver other;
    for (UpdateTarget target : {Mouse, Dongle}) {
        SCOPED_TRACE(target == Mouse ? "mouse" : "dongle");
        std::atomic<IAPThread*>& current =
            target == Mouse ? currentMouseWorker : currentDongleWorker;
        std::atomic<IAPThread*>& otherTarget =
            target == Mouse ? currentDongleWorker : currentMouseWorker;
        auto bystander =
            std::make_unique<IAPThread>(other.window(), target == Mouse ? Dongle : Mouse);
        auto older = std::make_unique<IAPThread>(other.window(), target);
        auto newer = std::make_unique<IAPThread>(other.window(), target);
        ASSERT_EQ(current.load(), newer.get());
        older.reset();
        EXPECT_EQ(current.load(), newer.get());
        newer.reset();
        EXPECT_EQ(current.load(), nullptr);
        EXPECT_EQ(otherTarget.load(), bystander.get()) << "the other target's pointer stays";
    }
}

// A worker that ran on its thread clears its pointer on the way out.
TEST_F(WorkerTest, AWorkerThatEndedOnItsThreadLeavesNoPointer) {
    release.set_value();
    auto* worker = new GatedWorker(receiver.window(), journal, gate);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1));
    EXPECT_EQ(currentMouseWorker.load(), worker);
    receiver.handBackReports();
    worker->stopRequested.store(1);
    ASSERT_TRUE(waitBounded(thread, 10s));
    EXPECT_EQ(currentMouseWorker.load(), nullptr);
}

}  // namespace
