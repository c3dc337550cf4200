// The product's libudev event source (platform/udev_event_source.cpp) on
// emulated hidraw nodes: real uevents through a real libudev monitor.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

using namespace umockdev_test;
using platform::DeviceEvent;
using platform::DeviceEventKind;

// Every test gets a fixture object of its own, and with it a new source on a new testbed. Events
// are consumed as they are checked, so a test has to expect them in exactly the order they were
// raised; one left unread turns up in the next expectEvent() or drainEvents().
class UdevEventSourceTest : public UmockdevTest {
protected:
    void SetUp() override {
        UmockdevTest::SetUp();
        // After the testbed: a monitor made before it never sees its events.
        source = platform::createDeviceEventSource();
        ASSERT_NE(source, nullptr);
    }

    // The predicate accepts anything, so the next event is the one judged: a stray event ahead of
    // the expected one fails the kind or path check instead of being skipped.
    DeviceEvent expectEvent(DeviceEventKind kind, const std::string& path) {
        auto event = waitForEvent(*source, [](const DeviceEvent&) { return true; });
        EXPECT_TRUE(event.has_value()) << "no event for " << path;
        // EXPECT_TRUE lets the test run on, so an empty optional must not be dereferenced. The
        // caller then gets a default event, and its own checks run against that.
        if (!event) return {};
        EXPECT_EQ(event->kind, kind);
        EXPECT_EQ(event->path, path);
        return *event;
    }

    std::unique_ptr<platform::DeviceEventSource> source;
};

TEST_F(UdevEventSourceTest, ArrivalCarriesTheIdentityFromTheParents) {
    EXPECT_FALSE(source->next().has_value());  // nothing yet, and no blocking

    std::string path = plugRecorded(spec(0x3A1F, 0x2003, 0x0A1B, 2, "Zorvik 23DG Mouse"));
    DeviceEvent event = expectEvent(DeviceEventKind::InterfaceArrival, path);
    EXPECT_TRUE(event.hasIdentity);
    EXPECT_EQ(event.vendorId, 0x3A1F);
    EXPECT_EQ(event.productId, 0x2003);
    EXPECT_EQ(event.releaseNumber, 0x0A1B);
    EXPECT_EQ(event.interfaceNumber, 2);
    EXPECT_EQ(event.description, std::optional<std::string>("Zorvik 23DG Mouse"));

    // The usb and hid parents' own uevents are not hidraw events.
    EXPECT_TRUE(drainEvents(*source).empty());
}

TEST_F(UdevEventSourceTest, DescriptionIsHidNameElseUsbProductElseNone) {
    struct Case {
        const char* label;
        std::string name;
        std::string product;
        bool noDescription;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"both", "HID Name", "USB Product", false, "HID Name"},
        {"product only", "", "USB Product", false, "USB Product"},
        {"neither given", "", "", false, std::nullopt},
        {"no description fault", "HID Name", "USB Product", true, std::nullopt},
    };
    // The nodes of earlier rows stay plugged in while later ones arrive, so each row reads its
    // arrival before the next plug. The ids are the same in every row; only the description can
    // differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        emu::InterfaceSpec s = spec(0x3A1F, 0x5001, 0x0200, 2, c.name, c.product);
        // This row still passes both a name and a product, so its nullopt comes from the fault and
        // not from absent strings.
        s.noDescription = c.noDescription;
        std::string path = plugRecorded(s);
        DeviceEvent event = expectEvent(DeviceEventKind::InterfaceArrival, path);
        EXPECT_EQ(event.description, c.expected);
        EXPECT_TRUE(event.hasIdentity);  // the description fault leaves the identity
    }
}

TEST_F(UdevEventSourceTest, RemovalCarriesOnlyThePathInOrder) {
    std::string first = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    std::string second = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 0));
    expectEvent(DeviceEventKind::InterfaceArrival, first);
    expectEvent(DeviceEventKind::InterfaceArrival, second);

    // Unplugged in the reverse of the plug order, so a source that reported removals in arrival
    // order would fail here.
    attachment().unplug(second);
    attachment().unplug(first);
    DeviceEvent gone = expectEvent(DeviceEventKind::InterfaceRemoval, second);
    // With no identity on a removal, a consumer can recognise the device only by the path it kept
    // from the arrival.
    EXPECT_FALSE(gone.hasIdentity);
    EXPECT_FALSE(gone.description.has_value());
    expectEvent(DeviceEventKind::InterfaceRemoval, first);
    EXPECT_TRUE(drainEvents(*source).empty());
}

// A monitor's socket holds about ten unread events. More plugs than that
// while its reader is busy wait for the reader instead of being lost or
// ending the process.
TEST_F(UdevEventSourceTest, BurstOfEventsWaitsForALaggingReader) {
    // More than twice what the socket holds, so the plugs overrun it while the reader sleeps.
    constexpr size_t kNodes = 25;
    std::vector<DeviceEvent> seen;
    // Until the join, only this thread touches the source and `seen`; the main thread only plugs
    // nodes and fills `paths`.
    std::thread reader([&] {
        std::this_thread::sleep_for(300ms);  // busy, as a worker in a request
        waitUntil([&] {
            for (auto& event : drainEvents(*source)) seen.push_back(std::move(event));
            // Reaching or passing the count ends the wait. If 24 events were followed by a batch
            // of 2, the wait would end at 26 and the exact size check below would catch the
            // surplus.
            return seen.size() >= kNodes;
        });
    });
    std::vector<std::string> paths;
    for (size_t i = 0; i < kNodes; ++i)
        paths.push_back(plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2)));
    reader.join();

    // Fatal, because the loop below indexes `seen` up to kNodes.
    ASSERT_EQ(seen.size(), kNodes);
    for (size_t i = 0; i < kNodes; ++i) {
        EXPECT_EQ(seen[i].kind, DeviceEventKind::InterfaceArrival);
        EXPECT_EQ(seen[i].path, paths[i]);
    }
}

TEST_F(UdevEventSourceTest, RegisteredHandleGetsRemoveCompleteOnce) {
    std::string kept = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 0));
    std::string watched = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    std::string withdrawn = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 1));
    for (const auto& path : {kept, watched, withdrawn})
        expectEvent(DeviceEventKind::InterfaceArrival, path);

    int keptHandle = source->openInterfaceHandle(kept);
    int watchedHandle = source->openInterfaceHandle(watched);
    int withdrawnHandle = source->openInterfaceHandle(withdrawn);
    ASSERT_GE(keptHandle, 0);
    ASSERT_GE(watchedHandle, 0);
    ASSERT_GE(withdrawnHandle, 0);
    intptr_t keptReg = source->registerHandle(keptHandle, kept);
    intptr_t watchedReg = source->registerHandle(watchedHandle, watched);
    intptr_t withdrawnReg = source->registerHandle(withdrawnHandle, withdrawn);
    EXPECT_NE(keptReg, 0);
    EXPECT_NE(watchedReg, 0);
    EXPECT_NE(watchedReg, keptReg);
    // Withdrawn while its node is still present. The node's own removal must still be reported;
    // only the handle event goes away.
    source->unregisterHandle(withdrawnReg);

    // Both nodes go before anything is read, which pins the interleaving: removal of `watched`,
    // its handle event, then removal of `withdrawn`. Handle events must not be put off until all
    // removals are out.
    attachment().unplug(watched);
    attachment().unplug(withdrawn);
    expectEvent(DeviceEventKind::InterfaceRemoval, watched);
    DeviceEvent complete = expectEvent(DeviceEventKind::HandleRemoveComplete, watched);
    EXPECT_EQ(complete.registration, watchedReg);
    expectEvent(DeviceEventKind::InterfaceRemoval, withdrawn);
    EXPECT_TRUE(drainEvents(*source).empty());  // nothing for the withdrawn one

    // The registration ended with its node: withdrawing it now is harmless.
    // The other one is still in force.
    source->unregisterHandle(watchedReg);
    attachment().unplug(kept);
    expectEvent(DeviceEventKind::InterfaceRemoval, kept);
    complete = expectEvent(DeviceEventKind::HandleRemoveComplete, kept);
    EXPECT_EQ(complete.registration, keptReg);
    EXPECT_TRUE(drainEvents(*source).empty());

    // A registration does not own its handle: all three descriptors are still the test's to close,
    // whether the registration was withdrawn or ended with the node.
    for (int handle : {keptHandle, watchedHandle, withdrawnHandle})
        source->closeInterfaceHandle(handle);
}

// An idle worker sleeps on the monitor's descriptor. The handle events that
// follow a removal are already read from it, so the source must own up to
// holding them.
TEST_F(UdevEventSourceTest, ReadyHandleWakesAWaiterAndHeldEventsAreOwnedUpTo) {
    const int fd = source->readyHandle();
    ASSERT_GE(fd, 0);
    const auto waitReadable = [fd](int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        // A timeout (0) and an error (-1) both count as not readable.
        return ::poll(&p, 1, timeoutMs) == 1;
    };
    EXPECT_FALSE(waitReadable(0));

    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    // count() drops the unit and poll() takes milliseconds, so kWaitLimit has to be in
    // milliseconds.
    ASSERT_TRUE(waitReadable(static_cast<int>(kWaitLimit.count())));
    expectEvent(DeviceEventKind::InterfaceArrival, path);
    // Leftovers here could satisfy the next wait before the unplug is seen.
    drainEvents(*source);
    EXPECT_FALSE(source->holdsEvents());

    int handle = source->openInterfaceHandle(path);
    ASSERT_GE(handle, 0);
    intptr_t registration = source->registerHandle(handle, path);
    attachment().unplug(path);
    ASSERT_TRUE(waitReadable(static_cast<int>(kWaitLimit.count())));
    expectEvent(DeviceEventKind::InterfaceRemoval, path);
    // One removal yields two events, and the second no longer shows on the descriptor. A waiter
    // has to ask holdsEvents() before it polls, or it may sleep on an event already there.
    EXPECT_TRUE(source->holdsEvents());
    DeviceEvent complete = expectEvent(DeviceEventKind::HandleRemoveComplete, path);
    EXPECT_EQ(complete.registration, registration);
    EXPECT_FALSE(source->holdsEvents());
    source->closeInterfaceHandle(handle);
}

TEST_F(UdevEventSourceTest, InterfaceHandleOpensReadWriteOrFailsHarmlessly) {
    std::shared_ptr<RecordingHandler> handler;
    std::string open = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), &handler);
    emu::InterfaceSpec refused = spec(0x3A1F, 0x1001, 0x0105, 0);
    refused.permissionDenied = true;
    std::string closed = plugRecorded(refused);

    int handle = source->openInterfaceHandle(open);
    ASSERT_GE(handle, 0);
    // hidraw takes the report number as the first byte, 0 when reports are unnumbered. So 65 bytes
    // are that byte plus 64 of payload, which starts with 7.
    uint8_t frame[65] = {0, 7};
    EXPECT_EQ(::write(handle, frame, sizeof frame), 65);  // opened for writing
    EXPECT_EQ(handler->count(), 1u);
    source->closeInterfaceHandle(handle);

    // Cleared so that a value left by an earlier call cannot pass for the EACCES expected from the
    // open.
    errno = 0;
    EXPECT_EQ(source->openInterfaceHandle(closed), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(source->registerHandle(-1, closed), 0);  // nothing to register
    // A caller may pass on the -1 of a failed open without checking it first.
    source->closeInterfaceHandle(-1);
}

}  // namespace
