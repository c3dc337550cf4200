// The in-process bus through both seams it provides: the HID backend
// (hidbackend::*) and the device-event sources.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "emulator/emu_bus.h"
#include "hid/hid_backend.h"
#include "platform/device_events.h"

namespace {

using platform::DeviceEventKind;

// Records what reaches an interface.
struct RecordingHandler : emu::InterfaceHandler {
    // Copies the bytes under the lock, because the stall tests write from a std::async thread
    // while the test thread calls count(). The copy also lets a test inspect a report after the
    // writer's buffer is gone.
    void onOutputReport(const uint8_t* data, size_t length) override {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(data, data + length);
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.size();
    }
    std::mutex mutex;
    // An entry keeps the leading report number, so a 65-byte write is stored as 65 bytes. A test
    // that reads this without the lock must do so after the write has returned.
    std::vector<std::vector<uint8_t>> reports;
};

// Builds an interface that can be opened and has both texts. The name and the product differ so
// that a test can tell which of them became an event's description. Tests that need a refusal,
// pacing or a missing text change the returned spec before plugging it, since plug() is what hands
// it to the bus.
emu::InterfaceSpec spec(uint16_t vid, uint16_t pid, int interfaceNumber,
                        uint16_t release = 0x0101) {
    emu::InterfaceSpec s;
    s.vendorId = vid;
    s.productId = pid;
    s.interfaceNumber = interfaceNumber;
    s.releaseNumber = release;
    s.name = "Test HID";
    s.product = "Test product";
    return s;
}

// Closes what the test opened, whatever happens.
struct Opened {
    hidbackend::Device* device = nullptr;
    int handle = -1;
    // Starts at -1, a value that is neither EACCES nor ENOENT, so a test that expects one of these
    // shows that open() stored it.
    int error = -1;
    // Does not assert on failure, because the failure tests need the null device. Tests that go on
    // to use the device check it first.
    explicit Opened(const std::string& path) {
        device = hidbackend::open(path.c_str(), &handle, &error);
    }
    // Also runs after a failed open, with a null device, as in the test of the open errors.
    ~Opened() { hidbackend::close(device); }
};

// The bus is one instance shared by the whole process. Resetting it on both sides of a test starts
// the numbering at /dev/hidraw0 and keeps plugged interfaces and stalls from reaching the next
// test. Objects local to a test body are destroyed before TearDown, so its devices are closed by
// the time of the last reset.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override { bus.reset(); }
    void TearDown() override { bus.reset(); }

    // Takes events until the source is empty and does not wait for more. It fits these tests
    // because the events they expect are already queued when the bus call returns.
    std::vector<platform::DeviceEvent> drain(platform::DeviceEventSource& source) {
        std::vector<platform::DeviceEvent> events;
        while (auto e = source.next()) events.push_back(*e);
        return events;
    }

    emu::Bus& bus = emu::Bus::instance();
};

TEST_F(BusTest, EnumerationFiltersByIdentityAndKeepsPlugOrder) {
    auto h = std::make_shared<RecordingHandler>();
    // The three identities overlap on purpose: a and b share the vendor, a and c the product. A
    // filter that looked at one of the two numbers alone would give a wrong list for at least one
    // case below.
    const std::string a = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    const std::string b = bus.plug(spec(0x3A1F, 0x2001, 0), h);
    const std::string c = bus.plug(spec(0x1234, 0x1001, 1), h);
    EXPECT_EQ(a, "/dev/hidraw0");
    EXPECT_EQ(b, "/dev/hidraw1");
    EXPECT_EQ(c, "/dev/hidraw2");

    struct Case {
        uint16_t vid, pid;
        std::vector<std::string> paths;
    };
    // Zero matches any value in its position. {0, 0x1001} therefore yields a and c and skips b,
    // whose product is 0x2001, while {0x3A1F, 0x9999} has a known vendor and still yields nothing.
    const Case cases[] = {
        {0, 0, {a, b, c}},     {0x3A1F, 0, {a, b}},  {0, 0x1001, {a, c}},
        {0x3A1F, 0x2001, {b}}, {0x3A1F, 0x9999, {}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> got;
        for (const auto& e : hidbackend::enumerate(k.vid, k.pid)) got.push_back(e.path);
        EXPECT_EQ(got, k.paths) << std::hex << k.vid << ":" << k.pid;
    }
    const auto entries = hidbackend::enumerate(0x3A1F, 0x1001);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].releaseNumber, 0x0101);
    EXPECT_EQ(entries[0].interfaceNumber, 2);
    // spec() sets no usage page, so this is the value an interface has when its spec leaves it
    // alone.
    EXPECT_EQ(entries[0].usagePage, 0xFF00);

    bus.unplug(b);
    EXPECT_EQ(hidbackend::enumerate(0x3A1F, 0x2001).size(), 0u);
    // Numbers are not reused: a stale path can never name a newer interface.
    EXPECT_EQ(bus.plug(spec(0x3A1F, 0x2001, 0), h), "/dev/hidraw3");
}

TEST_F(BusTest, OpenFailsWithTheErrnoOfTheCause) {
    emu::InterfaceSpec locked = spec(0x3A1F, 0x1001, 2);
    // The interface is plugged and has a path, so the open below fails on permission and not on
    // absence. That is what separates EACCES here from ENOENT for a path that was never handed
    // out.
    locked.permissionDenied = true;
    const std::string path = bus.plug(locked, std::make_shared<RecordingHandler>());
    {
        Opened denied(path);
        EXPECT_EQ(denied.device, nullptr);
        EXPECT_EQ(denied.error, EACCES);
        EXPECT_EQ(denied.handle, -1);
    }
    Opened missing("/dev/hidraw99");
    EXPECT_EQ(missing.device, nullptr);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(BusTest, WriteReachesTheHandlerAndReadsFollowReadyTimes) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    Opened dev(path);
    ASSERT_NE(dev.device, nullptr);

    // Byte 0 is the report number, followed by a 64-byte frame. The seven initializers cover the
    // number, the tag and the command word, and the rest is zero. The returned 65 counts the
    // report number too.
    uint8_t out[65] = {0x00, 'D', 'C', 'D', 'U', 0x00, 0x01};
    EXPECT_EQ(hidbackend::write(dev.device, out, sizeof out), 65);
    ASSERT_EQ(h->count(), 1u);
    EXPECT_EQ(h->reports[0], std::vector<uint8_t>(out, out + 65));

    uint8_t in[64] = {};
    // A timeout of 0 polls. It gives 0 when there is nothing to read, which callers must keep
    // apart from the -1 of a failed device.
    EXPECT_EQ(hidbackend::readTimeout(dev.device, in, sizeof in, 0), 0) << "nothing queued";

    // Pushed first but held back for 60 s, far longer than the test runs, so a read in plain queue
    // order would either return 0xAA or find nothing.
    const uint8_t late[64] = {0xAA};
    const uint8_t now[64] = {0xBB};
    bus.pushInput(path, late, sizeof late, 60000);
    EXPECT_EQ(hidbackend::readTimeout(dev.device, in, sizeof in, 0), 0) << "not ready yet";
    // A report counts as queued from the moment it is pushed, even while it is not yet readable.
    EXPECT_EQ(bus.queuedInput(path), 1u);
    // A report pushed later but ready sooner is read first.
    bus.pushInput(path, now, sizeof now, 0);
    ASSERT_EQ(hidbackend::readTimeout(dev.device, in, sizeof in, 0), 64);
    EXPECT_EQ(in[0], 0xBB);
    EXPECT_EQ(bus.queuedInput(path), 1u);
}

TEST_F(BusTest, BlockingReadWakesOnInputAndFailsOnUnplug) {
    const std::string path =
        bus.plug(spec(0x3A1F, 0x1001, 2), std::make_shared<RecordingHandler>());
    Opened dev(path);
    ASSERT_NE(dev.device, nullptr);

    // A timeout of -1 waits without limit. The test does not depend on whether the read or the
    // push comes first, since a report queued before the read starts is returned just the same.
    auto reader = std::async(std::launch::async, [&] {
        uint8_t in[64] = {};
        int n = hidbackend::readTimeout(dev.device, in, sizeof in, -1);
        // Folds both outcomes into one int: a full report gives its first byte, 0x42 here, while a
        // failed read of -1 gives 1 and an empty one gives 0. Neither can be mistaken for the
        // expected byte.
        return n == 64 ? in[0] : -n;
    });
    const uint8_t report[64] = {0x42};
    bus.pushInput(path, report, sizeof report);
    // The bounded wait comes before get(), which would itself wait without limit if the push did
    // not wake the reader.
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0x42);

    auto blocked = std::async(std::launch::async, [&] {
        uint8_t in[64] = {};
        return hidbackend::readTimeout(dev.device, in, sizeof in, -1);
    });
    // May run before the other thread has entered its read. The result is -1 either way, as a read
    // on an interface that is already gone fails too.
    bus.unplug(path);
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(blocked.get(), -1);
}

TEST_F(BusTest, AnUnpluggedInterfaceFailsEveryCallAndDropsItsInput) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    Opened dev(path);
    ASSERT_NE(dev.device, nullptr);
    const uint8_t report[64] = {0x01};
    bus.pushInput(path, report, sizeof report);
    uint16_t vid = 0, pid = 0, rel = 0;
    // Succeeds while the interface is present, so the false result for the same handle below can
    // be put down to the unplugging.
    EXPECT_TRUE(hidbackend::releaseInfo(dev.handle, &vid, &pid, &rel));

    bus.unplug(path);
    uint8_t buf[65] = {};
    // The device is still open here. Unplugging does not close it, but the calls on it fail, and
    // the handler count below confirms that the write was not delivered.
    EXPECT_EQ(hidbackend::write(dev.device, buf, sizeof buf), -1);
    EXPECT_EQ(hidbackend::readTimeout(dev.device, buf, 64, 0), -1) << "queued input is gone too";
    EXPECT_FALSE(hidbackend::releaseInfo(dev.handle, &vid, &pid, &rel));
    EXPECT_EQ(h->count(), 0u);
    bus.pushInput(path, report, sizeof report);  // dropped, no crash
    EXPECT_EQ(bus.queuedInput(path), 0u);
}

TEST_F(BusTest, ReleaseInfoAnswersByTheHandleOfEachOpenDevice) {
    auto h = std::make_shared<RecordingHandler>();
    // The releases differ, 0x0105 and 0x0100, so an answer taken from the wrong interface would
    // show in the release as well as in the ids.
    const std::string a = bus.plug(spec(0x3A1F, 0x1001, 2, 0x0105), h);
    const std::string b = bus.plug(spec(0x3A20, 0xB002, 0, 0x0100), h);
    // The third open names the same path as the first. It must get a handle of its own, and
    // openHandles(a) then counts 2 without the handle on b.
    Opened first(a), second(b), again(a);
    ASSERT_TRUE(first.device && second.device && again.device);
    EXPECT_NE(first.handle, second.handle);
    EXPECT_NE(first.handle, again.handle) << "each open gets its own handle";
    EXPECT_EQ(bus.openHandles(a), 2);

    uint16_t vid = 0, pid = 0, rel = 0;
    ASSERT_TRUE(hidbackend::releaseInfo(second.handle, &vid, &pid, &rel));
    EXPECT_EQ(vid, 0x3A20);
    EXPECT_EQ(pid, 0xB002);
    EXPECT_EQ(rel, 0x0100);
    ASSERT_TRUE(hidbackend::releaseInfo(again.handle, &vid, &pid, &rel));
    EXPECT_EQ(pid, 0x1001);
    EXPECT_EQ(rel, 0x0105);
    EXPECT_FALSE(hidbackend::releaseInfo(-1, &vid, &pid, &rel));
}

TEST_F(BusTest, AStalledWriteIsHeldUntilReleasedOrUnplugged) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    Opened dev(path);
    ASSERT_NE(dev.device, nullptr);
    uint8_t out[65] = {};

    // Polls up to 10000 times, 1 ms apart, so it gives up after roughly ten seconds or a little
    // more. It returns the count instead of asserting, because the ASSERT at the call site is what
    // ends the test.
    auto waitForStall = [&] {
        for (int i = 0; i < 10000 && bus.writesInStall(path) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return bus.writesInStall(path);
    };

    // Ten minutes, far beyond the 10 s waits below. A write that returns in time was therefore let
    // go by stallWrites(path, 0) or by the unplugging, not by the stall running out.
    bus.stallWrites(path, 600000);
    auto released =
        std::async(std::launch::async, [&] { return hidbackend::write(dev.device, out, 65); });
    // The count of delivered reports means something only once the write is known to be held.
    // Without this wait, zero could simply mean that the other thread had not started.
    ASSERT_EQ(waitForStall(), 1u);
    EXPECT_EQ(h->count(), 0u) << "a stalled write has not reached the device";
    // A duration of 0 ends the stall for a write that is already held, which then completes and is
    // delivered.
    bus.stallWrites(path, 0);
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(released.get(), 65);
    EXPECT_EQ(h->count(), 1u);

    bus.stallWrites(path, 600000);
    auto lost =
        std::async(std::launch::async, [&] { return hidbackend::write(dev.device, out, 65); });
    ASSERT_EQ(waitForStall(), 1u);
    bus.unplug(path);
    ASSERT_EQ(lost.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(lost.get(), -1);
    // Still 1, from the released write. The one cut off by unplugging failed and did not reach the
    // handler.
    EXPECT_EQ(h->count(), 1u);
}

TEST_F(BusTest, ShortStallEndsByItself) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    Opened dev(path);
    // Nobody releases this stall, so the write on the same thread can return only because the 20
    // ms run out. The report is then delivered as usual, and the duration itself is not checked.
    bus.stallWrites(path, 20);
    uint8_t out[65] = {};
    EXPECT_EQ(hidbackend::write(dev.device, out, 65), 65);
    EXPECT_EQ(h->count(), 1u);
}

TEST_F(BusTest, SourcesSeeArrivalsAndRemovalsFromTheirCreationOn) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string before = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    auto source = platform::createDeviceEventSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->next().has_value()) << "the earlier arrival is not replayed";

    emu::InterfaceSpec named = spec(0x3A1F, 0x2001, 2, 0x0203);
    emu::InterfaceSpec productOnly = spec(0x3A1F, 0x5001, 2);
    productOnly.name.clear();
    emu::InterfaceSpec nameless = spec(0x3A1F, 0x6001, 2);
    // The name and product set by spec() are still there. The flag alone makes the event arrive
    // without a description.
    nameless.noDescription = true;
    const std::string p1 = bus.plug(named, h);
    // Created between the first and second arrivals, so it misses p1 but sees p2, p3 and the
    // removal: three events against the four of the first source.
    auto second = platform::createDeviceEventSource();
    const std::string p2 = bus.plug(productOnly, h);
    const std::string p3 = bus.plug(nameless, h);
    bus.unplug(before);

    const auto events = drain(*source);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, DeviceEventKind::InterfaceArrival);
    EXPECT_EQ(events[0].path, p1);
    EXPECT_TRUE(events[0].hasIdentity);
    EXPECT_EQ(events[0].vendorId, 0x3A1F);
    EXPECT_EQ(events[0].productId, 0x2001);
    EXPECT_EQ(events[0].releaseNumber, 0x0203);
    EXPECT_EQ(events[0].interfaceNumber, 2);
    // The description is the name if there is one, the product if the name is empty, and absent if
    // the spec asks for none.
    EXPECT_EQ(events[0].description, std::optional<std::string>("Test HID"));
    EXPECT_EQ(events[1].path, p2);
    EXPECT_EQ(events[1].description, std::optional<std::string>("Test product"));
    EXPECT_EQ(events[2].path, p3);
    EXPECT_EQ(events[2].description, std::nullopt);
    EXPECT_EQ(events[3].kind, DeviceEventKind::InterfaceRemoval);
    EXPECT_EQ(events[3].path, before);
    // A removal carries no vendor or product, so a consumer has to match it to the earlier arrival
    // by path.
    EXPECT_FALSE(events[3].hasIdentity);

    const auto later = drain(*second);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[0].path, p2);
    EXPECT_EQ(later[2].kind, DeviceEventKind::InterfaceRemoval);
}

// An idle worker sleeps on a source's ready handle, so it must poll readable
// exactly while next() has something.
TEST_F(BusTest, SourceReadyHandleIsReadableExactlyWhileEventsWait) {
    auto source = platform::createDeviceEventSource();
    ASSERT_NE(source, nullptr);
    const int fd = source->readyHandle();
    ASSERT_GE(fd, 0);
    // Polls with a timeout of 0, so it reports the state of the handle at this moment and takes
    // nothing from the source.
    const auto readable = [fd] {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    EXPECT_FALSE(readable());

    auto h = std::make_shared<RecordingHandler>();
    const std::string first = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    EXPECT_TRUE(readable());
    bus.plug(spec(0x3A1F, 0x1001, 1), h);
    // Two events wait at this point. Taking one must leave the handle readable and taking the
    // second must clear it. A handle cleared on every next() would leave the second event asleep.
    ASSERT_TRUE(source->next().has_value());
    EXPECT_TRUE(readable()) << "one event still waits";
    ASSERT_TRUE(source->next().has_value());
    EXPECT_FALSE(readable());
    EXPECT_FALSE(source->next().has_value());

    bus.unplug(first);
    EXPECT_TRUE(readable());
    // False although an event is waiting and the handle is readable, so holdsEvents() must not be
    // used as a test for a pending event.
    EXPECT_FALSE(source->holdsEvents());
    EXPECT_EQ(drain(*source).size(), 1u);
    EXPECT_FALSE(readable());
}

TEST_F(BusTest, HandleRegistrationsGetRemovalAndInjectedEvents) {
    auto h = std::make_shared<RecordingHandler>();
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    auto watcher = platform::createDeviceEventSource();
    auto other = platform::createDeviceEventSource();

    // The handle belongs to the source that opened it and counts in openHandles() like one opened
    // through the HID backend.
    const int handle = watcher->openInterfaceHandle(path);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(bus.openHandles(path), 1);
    // Registration answers 0 when it refuses. It needs both the path the handle was opened on and
    // the source that opened it, and these two calls get one of the two wrong each.
    EXPECT_EQ(watcher->registerHandle(handle, "/dev/hidraw77"), 0) << "wrong path";
    EXPECT_EQ(other->registerHandle(handle, path), 0) << "not its handle";
    const intptr_t reg = watcher->registerHandle(handle, path);
    ASSERT_NE(reg, 0);
    EXPECT_EQ(bus.handleRegistrations(path), std::vector<intptr_t>{reg});

    for (DeviceEventKind kind :
         {DeviceEventKind::HandleQueryRemove, DeviceEventKind::HandleQueryRemoveFailed,
          DeviceEventKind::HandleRemovePending}) {
        ASSERT_TRUE(bus.injectHandleEvent(reg, kind));
        auto e = watcher->next();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, kind);
        EXPECT_EQ(e->registration, reg);
        EXPECT_EQ(e->path, path);
    }
    EXPECT_FALSE(other->next().has_value()) << "handle events go to their registrant only";

    // Closing the handle (as on query-remove) keeps the registration.
    watcher->closeInterfaceHandle(handle);
    EXPECT_EQ(bus.openHandles(path), 0);
    bus.unplug(path);
    // Both events come from the one unplug: the general removal first, then the completion for the
    // registration, which still arrives although its handle was closed before. The other source
    // holds no registration and gets the removal alone.
    const auto events = drain(*watcher);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, DeviceEventKind::InterfaceRemoval);
    EXPECT_EQ(events[1].kind, DeviceEventKind::HandleRemoveComplete);
    EXPECT_EQ(events[1].registration, reg);
    ASSERT_EQ(drain(*other).size(), 1u);

    EXPECT_FALSE(bus.injectHandleEvent(reg, DeviceEventKind::InterfaceRemoval))
        << "interface events come only from unplugging";
    // Ends the registration. HandleQueryRemove was accepted for the same number in the loop above
    // and is now refused.
    watcher->unregisterHandle(reg);
    EXPECT_FALSE(bus.injectHandleEvent(reg, DeviceEventKind::HandleQueryRemove));
}

TEST_F(BusTest, InterfaceHandleOpenFailsWhenArmedOrRefused) {
    auto h = std::make_shared<RecordingHandler>();
    auto source = platform::createDeviceEventSource();
    // Asks for the path before it is handed out, so that the failure is armed before the interface
    // arrives. The ASSERT on plug() checks that the prediction held, as the rest would otherwise
    // test a different path.
    const std::string armed = bus.nextPath();
    bus.failInterfaceHandleOpen(armed);
    ASSERT_EQ(bus.plug(spec(0x3A1F, 0x1001, 2), h), armed);
    EXPECT_EQ(source->openInterfaceHandle(armed), -1);
    // Disarms the failure. The same path then opens, which shows that the refusal came from the
    // arming and not from the interface.
    bus.failInterfaceHandleOpen(armed, false);
    const int handle = source->openInterfaceHandle(armed);
    EXPECT_GE(handle, 0);
    source->closeInterfaceHandle(handle);

    emu::InterfaceSpec locked = spec(0x3A1F, 0x1002, 2);
    locked.permissionDenied = true;
    EXPECT_EQ(source->openInterfaceHandle(bus.plug(locked, h)), -1);
    EXPECT_EQ(source->openInterfaceHandle("/dev/hidraw99"), -1);
}

TEST_F(BusTest, ADestroyedSourceReleasesItsHandles) {
    const std::string path =
        bus.plug(spec(0x3A1F, 0x1001, 2), std::make_shared<RecordingHandler>());
    {
        auto source = platform::createDeviceEventSource();
        const int handle = source->openInterfaceHandle(path);
        ASSERT_GE(handle, 0);
        // The handle and the registration are left open on purpose. The end of this block destroys
        // the source, which has to give up both.
        ASSERT_NE(source->registerHandle(handle, path), 0);
    }
    EXPECT_EQ(bus.openHandles(path), 0);
    EXPECT_TRUE(bus.handleRegistrations(path).empty());
}

TEST_F(BusTest, ResetUnplugsEverythingAndNumbersAfresh) {
    auto h = std::make_shared<RecordingHandler>();
    bus.plug(spec(0x3A1F, 0x1001, 2), h);
    bus.plug(spec(0x3A1F, 0x1002, 2), h);
    auto source = platform::createDeviceEventSource();
    // Armed on the path that the first interface gets again after the reset. If the stall
    // survived, the write at the end would be held for ten minutes.
    bus.stallWrites("/dev/hidraw0", 600000);
    bus.reset();
    EXPECT_TRUE(bus.presentPaths().empty());
    // The source outlives the reset and sees it as two ordinary removals, one for each interface
    // that was plugged.
    EXPECT_EQ(drain(*source).size(), 2u);
    const std::string path = bus.plug(spec(0x3A1F, 0x1001, 2), h);
    EXPECT_EQ(path, "/dev/hidraw0");
    Opened dev(path);
    uint8_t out[65] = {};
    EXPECT_EQ(hidbackend::write(dev.device, out, 65), 65) << "faults are cleared";
}

TEST_F(BusTest, PacedWritesTakeOneSlotEach) {
    auto h = std::make_shared<RecordingHandler>();
    emu::InterfaceSpec paced = spec(0x3A1F, 0x1001, 2);
    paced.fullSpeedPacing = true;
    Opened dev(bus.plug(paced, h));
    uint8_t out[65] = {};
    // 20 writes need 20 slots: the last is accepted at least 19 ms after the
    // first, however the threads are scheduled.
    const auto begin = std::chrono::steady_clock::now();
    // Twenty writes have 19 gaps of 1 ms between them, hence the 19 ms. There is no upper bound,
    // since a busy machine may stretch the loop as far as it likes.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(hidbackend::write(dev.device, out, 65), 65);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(19));
    EXPECT_EQ(h->count(), 20u);
}

}  // namespace
