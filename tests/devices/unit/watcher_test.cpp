// The device-change watcher: arrivals, removals and handle events on the
// in-process bus, with the worker driven on the test thread unless the case
// is about the worker's own loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

#include "tests/devices/unit/discovery_fixture.h"
#include "tests/support/eventually.h"

namespace discovery_test {
namespace {

using namespace std::chrono_literals;
using platform::DeviceEventKind;

// Plugging and unplugging only queue events for a watcher that is already started. Nothing changes
// in the worker until the test dispatches them with drain() or pumpOnce(), so a test can look at
// the state between two events without any waiting.
class WatcherTest : public DiscoveryTest {
protected:
    // A scanned worker with its watcher, as run() leaves it.
    IAPThread& startedWorker(UpdateTarget target) {
        // The scan comes first, so a node plugged before this call is found by the scan, and one
        // plugged after it arrives as an event. Each worker started here has already posted one
        // report, which the counts in the tests include.
        IAPThread& worker = makeWorker(target);
        worker.scanDevices();
        startWatcher(worker);
        return worker;
    }
    // Copies the paths out under the lock, so the result stays valid after records are dropped.
    // The caller must not hold foundDevicesLock, as the mutex is not recursive.
    static std::vector<std::string> listedPaths(IAPThread& worker) {
        std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
        std::vector<std::string> paths;
        for (const auto& found : worker.foundDevices) paths.emplace_back(found->path);
        return paths;
    }
};

// Follows one mouse through its whole stay. The report count goes from 1 after the scan to 2 on
// arrival and 3 on removal, and both the record and the tracked interface are gone at the end.
TEST_F(WatcherTest, ArrivalAndRemovalWhileIdle) {
    IAPThread& worker = startedWorker(Mouse);
    ASSERT_EQ(receiver.reports().size(), 1u);  // the scan's

    const std::string path = plug(rowSpec(mouseTable[4], 0x0456));
    EXPECT_EQ(drain(worker), 1);
    ASSERT_EQ(listedPaths(worker), std::vector<std::string>{path});
    {
        // The inner scope ends the lock before the test dispatches the removal and asks for the
        // device count again.
        std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
        const FoundDevice& found = *worker.foundDevices.front();
        EXPECT_NE(found.device, nullptr);
        EXPECT_EQ(found.vendorId, mouseTable[4].vendorId);
        EXPECT_EQ(found.productId, mouseTable[4].productId);
        EXPECT_EQ(found.firmwareVersion, 0x0456);
        EXPECT_EQ(found.dcduFamily, 0);
        EXPECT_EQ(found.inBootloader, 0);
        EXPECT_EQ(found.interfaceNumber, 2);
    }
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 2u);
    expectReport(reports[1], worker, 1, 0, 0x0456, 0);

    // The watcher's own handle beside the listed device's.
    ASSERT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
    const TrackedInterface& tracked = worker.watcher->trackedInterfaces.front();
    EXPECT_EQ(tracked.interfacePath, path);
    EXPECT_EQ(tracked.description, "Zorvik test device");
    EXPECT_GE(tracked.interfaceHandle, 0);
    // Exactly one registration on the node, and it is the one the record remembers; handle events
    // are matched to the record by this number.
    EXPECT_EQ(bus().handleRegistrations(path), std::vector<intptr_t>{tracked.handleNotification});
    // One handle belongs to the listed device and the other to the watcher.
    EXPECT_EQ(bus().openHandles(path), 2);

    bus().unplug(path);
    EXPECT_EQ(drain(worker), 2);  // the removal, then the handle's removal
    EXPECT_EQ(worker.foundDeviceCount(), 0u);
    EXPECT_TRUE(worker.watcher->trackedInterfaces.empty());
    reports = receiver.reports();
    ASSERT_EQ(reports.size(), 3u);
    // With no record left to describe, everything in the report falls back to zero.
    expectReport(reports[2], worker, 0, 0, 0, 0);
    EXPECT_EQ(receiver.count(WM_THREAD_COMM), 3u);
    EXPECT_EQ(receiver.messages().size(), 3u);  // nothing but reports
}

// The device leaves as itself and comes back as its bootloader.
TEST_F(WatcherTest, SwitchToBootloaderReplacesTheRecord) {
    const std::string normal = plug(rowSpec(mouseTable[0], 0x0123));
    IAPThread& worker = startedWorker(Mouse);
    ASSERT_EQ(listedPaths(worker), std::vector<std::string>{normal});

    // The removal and the new arrival are both waiting when drain() starts, so this also checks
    // that they are handled in order: first a report of nothing present, then one of the
    // bootloader.
    bus().unplug(normal);
    const std::string boot = plug(rowSpec(mouseTable[11], 0x0B02));
    drain(worker);

    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 3u);
    expectReport(reports[1], worker, 0, 0, 0, 0);
    expectReport(reports[2], worker, 1, 1, 0x0B02, 1);
    ASSERT_EQ(listedPaths(worker), std::vector<std::string>{boot});
    // Taken only after listedPaths() has returned, because that helper locks the same mutex and
    // would deadlock.
    std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
    EXPECT_EQ(worker.foundDevices.front()->inBootloader, 1);
    EXPECT_EQ(worker.foundDevices.front()->dcduFamily, 1);
}

// The arrival of a node the scan listed already (plugged while the scan ran).
TEST_F(WatcherTest, ArrivalOfListedNodeAddsNothing) {
    IAPThread& worker = makeWorker(Mouse);
    // Watcher first and scan second, the reverse of startedWorker(), so the same node reaches the
    // worker both ways.
    startWatcher(worker);  // sees the arrival below
    const std::string path = plug(rowSpec(mouseTable[0], 0x0123));
    worker.scanDevices();
    ASSERT_EQ(worker.foundDeviceCount(), 1u);

    // The event is still there and is dispatched; it just must not add a second record or a second
    // report.
    EXPECT_EQ(drain(worker), 1);
    EXPECT_EQ(worker.foundDeviceCount(), 1u);
    EXPECT_EQ(receiver.reports().size(), 1u);
    ASSERT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
    EXPECT_GE(worker.watcher->trackedInterfaces.front().interfaceHandle, 0);
    // A duplicate record with a device of its own would raise this to three.
    EXPECT_EQ(bus().openHandles(path), 2);  // the record's device and the watcher's handle
}

// The watcher tracks every interface that arrives, supported or not, while records and reports are
// kept for interfaces that match the worker's table. The keyboard therefore shows up in
// trackedInterfaces and nowhere else.
TEST_F(WatcherTest, KeyboardArrivalIsOnlyTracked) {
    IAPThread& worker = startedWorker(Mouse);
    const std::string path = plug(keyboardSpec());
    drain(worker);
    EXPECT_EQ(worker.foundDeviceCount(), 0u);
    EXPECT_EQ(receiver.messages().size(), 1u);  // the scan's report only
    ASSERT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
    EXPECT_EQ(worker.watcher->trackedInterfaces.front().interfacePath, path);
    EXPECT_EQ(worker.watcher->trackedInterfaces.front().description, "USB Keyboard");

    bus().unplug(path);
    drain(worker);
    EXPECT_EQ(receiver.messages().size(), 1u);  // its removal is not reported either
    EXPECT_TRUE(worker.watcher->trackedInterfaces.empty());
}

// Each worker has its own watcher and event queue, so one plug has to be drained twice. Both share
// the receiver, and reportsOf() separates their reports by target.
TEST_F(WatcherTest, DongleSeenByBothWorkersIsListedByTheDongleWorkerOnly) {
    IAPThread& mouse = startedWorker(Mouse);
    IAPThread& dongle = startedWorker(Dongle);
    const std::string path = plug(rowSpec(dongleTable[2], 0x0612));
    drain(mouse);
    drain(dongle);

    // Tracking takes no notice of the table, so the mouse worker tracks the dongle as well.
    EXPECT_EQ(mouse.watcher->trackedInterfaces.size(), 1u);
    EXPECT_EQ(dongle.watcher->trackedInterfaces.size(), 1u);
    EXPECT_EQ(mouse.foundDeviceCount(), 0u);
    EXPECT_EQ(listedPaths(dongle), std::vector<std::string>{path});
    EXPECT_EQ(reportsOf(Mouse).size(), 1u);  // the scan's
    auto dongleReports = reportsOf(Dongle);
    ASSERT_EQ(dongleReports.size(), 2u);
    expectReport(dongleReports[1], dongle, 1, 0, 0x0612, 0);

    bus().unplug(path);
    drain(mouse);
    drain(dongle);
    // The mouse worker never listed the dongle, so its removal gives no report there.
    EXPECT_EQ(reportsOf(Mouse).size(), 1u);
    ASSERT_EQ(reportsOf(Dongle).size(), 3u);
    expectReport(reportsOf(Dongle)[2], dongle, 0, 0, 0, 0);
}

// After a removal the report describes the oldest record left, not the
// newest and not the one that went.
TEST_F(WatcherTest, RemovalReportsTheOldestRemainingRecord) {
    IAPThread& worker = startedWorker(Mouse);
    const std::string a = plug(rowSpec(mouseTable[0], 0x0100));
    const std::string b = plug(rowSpec(mouseTable[11], 0x0B0B));
    const std::string c = plug(rowSpec(mouseTable[4], 0x0404));
    drain(worker);
    // Records stand in order of arrival here, not in table order as after a scan: b is row 11 and
    // comes before c, which is row 4.
    ASSERT_EQ(listedPaths(worker), (std::vector<std::string>{a, b, c}));
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 4u);
    expectReport(reports[1], worker, 1, 0, 0x0100, 1);
    expectReport(reports[2], worker, 1, 1, 0x0B0B, 1);
    expectReport(reports[3], worker, 1, 0, 0x0404, 0);

    bus().unplug(a);
    drain(worker);
    EXPECT_EQ(listedPaths(worker), (std::vector<std::string>{b, c}));
    // Dropping a leaves b's two handles alone, the record's and the watcher's.
    EXPECT_EQ(bus().openHandles(b), 2);
    reports = receiver.reports();
    ASSERT_EQ(reports.size(), 5u);
    // The report describes b with 0x0B0B, the oldest left; the newest would have been c with
    // 0x0404.
    expectReport(reports[4], worker, 1, 1, 0x0B0B, 1);

    bus().unplug(c);
    drain(worker);
    EXPECT_EQ(listedPaths(worker), std::vector<std::string>{b});
    reports = receiver.reports();
    ASSERT_EQ(reports.size(), 6u);
    // The newest record goes this time and b is still the oldest, so the same report is posted
    // again.
    expectReport(reports[5], worker, 1, 1, 0x0B0B, 1);
}

// A matching interface that could not be opened still reports its removal.
TEST_F(WatcherTest, RemovalOfNeverOpenedMatchingInterfaceReports) {
    struct Case {
        const char* name;
        bool listedBeside;
    };
    for (const Case& c : {Case{"alone", false}, Case{"beside a listed device", true}}) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once per test and not per round, so each round empties the bus itself. The
        // worker of the round before is already destroyed by then.
        clearBus();
        // Declared before the worker so that it is destroyed after it. A receiver for each round
        // keeps the message counts apart.
        RecordingReceiver local;
        IAPThread worker(local.window(), Mouse);
        worker.scanDevices();
        startWatcher(worker);
        std::string kept;
        if (c.listedBeside) kept = plug(rowSpec(mouseTable[4], 0x0404));
        const std::string never = plug(denied(rowSpec(mouseTable[0], 0x0100)));
        drain(worker);
        // The denied arrival posts no report, so this is 1 when alone and 2 beside a listed
        // device. Only the difference made by the removal matters below.
        const size_t before = local.reports().size();
        ASSERT_EQ(worker.foundDeviceCount(), c.listedBeside ? 1u : 0u);

        bus().unplug(never);
        drain(worker);
        auto reports = local.reports();
        // One more report even though no record was dropped: the match is made on the tracked
        // identity, not on the list.
        ASSERT_EQ(reports.size(), before + 1);
        if (c.listedBeside)
            expectReport(reports.back(), worker, 1, 0, 0x0404, 0);
        else
            expectReport(reports.back(), worker, 0, 0, 0, 0);
        EXPECT_EQ(worker.foundDeviceCount(), c.listedBeside ? 1u : 0u);
    }
}

// The interface's identity is gone at removal; the tracked record keeps it,
// so a node number that comes back later is judged by its new device.
TEST_F(WatcherTest, RemovalIsMatchedByTheIdentityOfThatArrival) {
    IAPThread& worker = startedWorker(Mouse);
    DeviceWatcher& watcher = *worker.watcher;
    platform::DeviceEvent keyboard;
    keyboard.kind = DeviceEventKind::InterfaceArrival;
    keyboard.path = "/dev/hidraw42";
    keyboard.hasIdentity = true;
    keyboard.vendorId = 0x046D;
    keyboard.productId = 0xC31C;
    keyboard.interfaceNumber = 0;
    keyboard.description = "USB Keyboard";
    platform::DeviceEvent removal;
    removal.kind = DeviceEventKind::InterfaceRemoval;
    removal.path = keyboard.path;
    // A copy of the keyboard's event with another identity, so both devices use the same node path
    // in turn.
    platform::DeviceEvent mouse = keyboard;
    mouse.vendorId = mouseTable[0].vendorId;
    mouse.productId = mouseTable[0].productId;
    mouse.interfaceNumber = 2;

    // Not on the bus: neither opens, so only the identities decide.
    watcher.onInterfaceEvent(mouse);
    watcher.onInterfaceEvent(removal);
    watcher.onInterfaceEvent(keyboard);
    watcher.onInterfaceEvent(removal);
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 2u);  // the scan's and the mouse's removal
    expectReport(reports[1], worker, 0, 0, 0, 0);
    EXPECT_TRUE(watcher.trackedInterfaces.empty());
}

TEST_F(WatcherTest, PumpOnceDispatchesAtMostOneEvent) {
    IAPThread& worker = startedWorker(Mouse);
    plug(rowSpec(mouseTable[0], 0x0100));
    plug(rowSpec(mouseTable[4], 0x0404));
    // Two arrivals are waiting. Handling one per call lets the worker's loop look at its other
    // work between events, so the second mouse must still be missing after the first call.
    worker.pumpOnce();
    EXPECT_EQ(worker.foundDeviceCount(), 1u);
    worker.pumpOnce();
    EXPECT_EQ(worker.foundDeviceCount(), 2u);
    // False means that the queue is empty, so the two calls took exactly two events.
    EXPECT_FALSE(worker.watcher->dispatchOne());
}

TEST_F(WatcherTest, DescriptionFailureAsksTheDialogAndTheArrivalGoesOn) {
    for (UpdateTarget target : {Mouse, Dongle}) {
        SCOPED_TRACE(target == Mouse ? "mouse" : "dongle");
        clearBus();
        RecordingReceiver local;
        IAPThread worker(local.window(), target);
        worker.scanDevices();
        startWatcher(worker);
        // Row 0 is of family 1 in both tables, which is why one expected report serves both
        // targets.
        emu::InterfaceSpec spec = rowSpec(target == Mouse ? mouseTable[0] : dongleTable[0], 0x0123);
        spec.noDescription = true;
        const std::string path = plug(spec);
        drain(worker);

        auto messages = local.messages();
        // The scan's report, the failure message and the arrival's report, in that order. The
        // failed description must neither stop the arrival nor be announced after it.
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[1].message, WM_DESCRIPTION_FAILED);
        EXPECT_EQ(messages[1].wParam, static_cast<uintptr_t>(target));
        EXPECT_EQ(messages[2].message, WM_THREAD_COMM);
        expectReport(local.reports().back(), worker, 1, 0, 0x0123, 1);
        EXPECT_EQ(worker.foundDeviceCount(), 1u);
        ASSERT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
        // The description stays empty, and the interface is still tracked with an open handle.
        EXPECT_EQ(worker.watcher->trackedInterfaces.front().description, "");
        EXPECT_GE(worker.watcher->trackedInterfaces.front().interfaceHandle, 0);
    }
}

TEST_F(WatcherTest, PermissionDeniedArrivalAsksForTheBoxOncePerRun) {
    IAPThread& mouse = startedWorker(Mouse);
    IAPThread& dongle = startedWorker(Dongle);
    // Neither of these two would have been listed if it could be opened: one is unsupported, the
    // other is the wrong interface of a supported mouse. A refusal on them is no reason to bother
    // the user.
    plug(denied(keyboardSpec()));
    plug(denied(rowSpec(mouseTable[0], 0x0100, 0)));  // not the matching interface
    drain(mouse);
    drain(dongle);
    EXPECT_EQ(receiver.count(WM_ACCESS_DENIED), 0u);

    plug(denied(rowSpec(mouseTable[0], 0x0100)));
    plug(denied(rowSpec(mouseTable[4], 0x0404)));
    drain(mouse);
    drain(dongle);
    // Two supported mice were refused but the message came once, and only from the mouse worker,
    // although the dongle worker saw the same arrivals.
    EXPECT_EQ(receiver.wParams(WM_ACCESS_DENIED), std::vector<uintptr_t>{Mouse});
    EXPECT_EQ(mouse.foundDeviceCount(), 0u);
    EXPECT_EQ(receiver.count(WM_THREAD_COMM), 2u);  // the two scans' reports only
    // Tracked all the same, without a handle of their own.
    ASSERT_EQ(mouse.watcher->trackedInterfaces.size(), 4u);
    for (const auto& tracked : mouse.watcher->trackedInterfaces) {
        // -1 marks a handle that isn't open and 0 a registration that wasn't made; the two go
        // together when the open fails.
        EXPECT_EQ(tracked.interfaceHandle, -1);
        EXPECT_EQ(tracked.handleNotification, 0);
    }
}

TEST_F(WatcherTest, OverlongPathIsTrackedButNeverMatched) {
    IAPThread& worker = startedWorker(Mouse);
    platform::DeviceEvent event;
    event.kind = DeviceEventKind::InterfaceArrival;
    // The "/dev/" prefix takes five characters, so the whole path is five longer than
    // kMaxInterfacePath. The identity is a supported mouse on its matching interface, which leaves
    // the length as the only thing that can keep it off the list.
    event.path = "/dev/" + std::string(DeviceWatcher::kMaxInterfacePath, 'x');
    event.hasIdentity = true;
    event.vendorId = mouseTable[0].vendorId;
    event.productId = mouseTable[0].productId;
    event.interfaceNumber = 2;
    event.description = "long";
    EXPECT_TRUE(worker.watcher->onInterfaceEvent(event));

    EXPECT_EQ(worker.foundDeviceCount(), 0u);
    // The scan's report is the only message; the arrival posts neither a report nor a request
    // about permissions.
    EXPECT_EQ(receiver.messages().size(), 1u);
    ASSERT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
    EXPECT_EQ(worker.watcher->trackedInterfaces.front().interfaceHandle, -1);
    EXPECT_EQ(worker.watcher->trackedInterfaces.front().handleNotification, 0);
}

// ---- Handle events ----

struct HandleCase {
    const char* name;
    std::vector<DeviceEventKind> events;
    bool failReopen;  // the node refuses the watcher's handle from the first event on
    bool keptTracked;
    int handlesAfter;  // the watcher's open handles on the node
};

void PrintTo(const HandleCase& c, std::ostream* os) {
    *os << c.name;
}

class HandleEventTest : public WatcherTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(HandleEventTest, DrivesTheTrackedRecord) {
    const HandleCase& c = GetParam();
    IAPThread& worker = startedWorker(Mouse);
    const std::string path =
        plug(keyboardSpec());  // no listed device: every handle is the watcher's
    drain(worker);
    // Refers to the list and not to a record, so it stays valid when the record is dropped.
    auto& tracked = worker.watcher->trackedInterfaces;
    ASSERT_EQ(tracked.size(), 1u);
    ASSERT_EQ(bus().openHandles(path), 1);
    const intptr_t first = tracked.front().handleNotification;
    ASSERT_NE(first, 0);
    // Set after the arrival was handled, so the first handle opens normally and only a reopen is
    // refused.
    if (c.failReopen) bus().failInterfaceHandleOpen(path);

    for (DeviceEventKind kind : c.events) {
        ASSERT_FALSE(tracked.empty());
        // The registration is read afresh for each event, because a reopen replaces it. The
        // injection must find it live, which also shows that the watcher hasn't dropped it too
        // early.
        ASSERT_TRUE(bus().injectHandleEvent(tracked.front().handleNotification, kind));
        EXPECT_EQ(drain(worker), 1);
    }

    EXPECT_EQ(bus().openHandles(path), c.handlesAfter);
    ASSERT_EQ(tracked.size(), c.keptTracked ? 1u : 0u);
    if (c.keptTracked) {
        const TrackedInterface& record = tracked.front();
        // The record and the bus must agree: a stale number left in the record after closing would
        // fail here even with the right handle count.
        EXPECT_EQ(record.interfaceHandle >= 0, c.handlesAfter == 1);
        // A kept record has exactly one registration, even while its handle is closed. One left
        // over from before a reopen would appear as a second entry.
        EXPECT_EQ(bus().handleRegistrations(path),
                  std::vector<intptr_t>{record.handleNotification});
    } else {
        // Dropping the record must also end its registration, not just close the handle.
        EXPECT_TRUE(bus().handleRegistrations(path).empty());
    }
    EXPECT_EQ(receiver.messages().size(), 1u);  // handle events post nothing
}

// Every case starts with one open handle. A query-remove takes it to 0 and a failed query-remove
// brings it back to 1. When the failed query-remove comes alone, the old handle has to be closed
// on the way, or the count would be 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleEventTest,
    ::testing::Values(
        // The handle is given up; the registration waits for the outcome.
        HandleCase{"QueryRemoveClosesAndKeepsRegistration",
                   {DeviceEventKind::HandleQueryRemove},
                   false,
                   true,
                   0},
        HandleCase{"QueryRemoveFailedReopens",
                   {DeviceEventKind::HandleQueryRemove, DeviceEventKind::HandleQueryRemoveFailed},
                   false,
                   true,
                   1},
        // Without a query-remove first the old handle must not be left open.
        HandleCase{"QueryRemoveFailedAloneDoesNotLeakTheOldHandle",
                   {DeviceEventKind::HandleQueryRemoveFailed},
                   false,
                   true,
                   1},
        HandleCase{"QueryRemoveFailedDropsWhenReopenFails",
                   {DeviceEventKind::HandleQueryRemove, DeviceEventKind::HandleQueryRemoveFailed},
                   true,
                   false,
                   0},
        HandleCase{"RemovePendingAfterQueryRemoveDrops",
                   {DeviceEventKind::HandleQueryRemove, DeviceEventKind::HandleRemovePending},
                   false,
                   false,
                   0},
        HandleCase{"RemovePendingAloneDropsAndCloses",
                   {DeviceEventKind::HandleRemovePending},
                   false,
                   false,
                   0},
        HandleCase{"RemoveCompleteDrops", {DeviceEventKind::HandleRemoveComplete}, false, false, 0},
        HandleCase{"RemoveCompleteAfterQueryRemoveDrops",
                   {DeviceEventKind::HandleQueryRemove, DeviceEventKind::HandleRemoveComplete},
                   false,
                   false,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatcherTest, ReopenAfterQueryRemoveFailedRegistersAnew) {
    IAPThread& worker = startedWorker(Mouse);
    const std::string path = plug(keyboardSpec());
    drain(worker);
    // A reference into the list, valid only while the record stays there. It must not be used
    // after the unplug below has been drained.
    auto& record = worker.watcher->trackedInterfaces.front();
    const intptr_t first = record.handleNotification;
    bus().injectHandleEvent(first, DeviceEventKind::HandleQueryRemove);
    drain(worker);
    // Unchanged although the handle is closed: the outcome of the query, failed or complete, is
    // delivered to this same registration.
    EXPECT_EQ(record.handleNotification, first);
    bus().injectHandleEvent(first, DeviceEventKind::HandleQueryRemoveFailed);
    drain(worker);
    EXPECT_NE(record.handleNotification, first);
    // Only the new registration is left on the node, so the old one was given up and not merely
    // forgotten.
    EXPECT_EQ(bus().handleRegistrations(path), std::vector<intptr_t>{record.handleNotification});

    // The new registration is the live one: the node's removal drops the record.
    bus().unplug(path);
    drain(worker);
    EXPECT_TRUE(worker.watcher->trackedInterfaces.empty());
}

TEST_F(WatcherTest, HandleEventOfUnknownRegistrationIsIgnored) {
    IAPThread& worker = startedWorker(Mouse);
    const std::string path = plug(keyboardSpec());
    drain(worker);
    platform::DeviceEvent event;
    event.kind = DeviceEventKind::HandleRemoveComplete;
    event.path = path;
    // Differs from the tracked number while the path is the right one, so the event must be
    // matched by registration and not by path.
    event.registration = worker.watcher->trackedInterfaces.front().handleNotification + 1000;
    // False says that no tracked record belonged to the event; the record and its open handle stay
    // as they were.
    EXPECT_FALSE(worker.watcher->onHandleEvent(event));
    EXPECT_EQ(worker.watcher->trackedInterfaces.size(), 1u);
    EXPECT_EQ(bus().openHandles(path), 1);
}

// A worker whose update procedure waits for the test; it outlives nothing of
// the test, since its own thread destroys it.
class GatedWorker : public IAPThread {
public:
    GatedWorker(NotifyWindow window, std::atomic<bool>& entered, std::shared_future<void> gate)
        : IAPThread(std::move(window), Mouse), entered_(entered), gate_(std::move(gate)) {}

protected:
    void runUpdateProcedure() override {
        // Set before the wait, so the test can tell that the worker is inside the procedure and no
        // longer in its loop.
        entered_ = true;
        gate_.wait();
    }

private:
    std::atomic<bool>& entered_;
    std::shared_future<void> gate_;
};

TEST_F(WatcherTest, EventsDuringARunningRequestWaitUntilItReturns) {
    std::atomic<bool> entered{false};
    std::promise<void> release;
    auto* worker = new GatedWorker(receiver.window(), entered, release.get_future().share());
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    // Waits for the scan to be over, so that the mouse plugged later can only come in as an event.
    ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 1));  // the scan's report

    // From here on the worker must be released and stopped whatever fails.
    worker->queueUpdate();
    // EXPECT and not ASSERT from here to the stop request: returning early would leave the worker
    // waiting at the gate while it still refers to locals of this test.
    EXPECT_TRUE(eventually([&] { return entered.load(); }));
    const std::string path = plug(rowSpec(mouseTable[0], 0x0123));
    // That nothing happens can't be waited for, so this gives the worker some time in which it
    // could wrongly handle the arrival.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(receiver.count(WM_THREAD_COMM), 1u);
    EXPECT_EQ(worker->foundDeviceCount(), 0u);

    // Lets the procedure return; the worker goes back to its loop and finds the arrival still
    // queued, which brings the second report.
    release.set_value();
    EXPECT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 2));
    auto reports = receiver.reports();
    EXPECT_EQ(reports.size(), 2u);
    // A plain condition guards the index, since an ASSERT would leave before the worker is
    // stopped.
    if (reports.size() == 2) {
        EXPECT_EQ(reports[1].present, 1);
        EXPECT_EQ(reports[1].firmwareVersion, 0x0123);
    }

    // The last use of the pointer: once the loop sees the request, the worker's thread ends and
    // destroys the object.
    worker->stopRequested = 1;
    // Joins from another thread so that the wait can be limited to ten seconds.
    auto joined = std::async(std::launch::async, [&] { return thread.wait(); });
    ASSERT_EQ(joined.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(joined.get());
    // Read after the join, when both the record's device and the watcher's handle must have been
    // closed.
    EXPECT_EQ(bus().openHandles(path), 0);  // the worker closed its device on the way out
}

}  // namespace
}  // namespace discovery_test
