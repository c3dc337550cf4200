// EnterBootloader on the test thread (as the dialog calls it), with the worker
// scanned but not running, so its queue and fields can be read as they are
// left.
#include <gtest/gtest.h>

#include "tests/update/unit/update_fixture.h"
#include "update/frames.h"

namespace update_test {
namespace {

class EntryTest : public UpdateTest {
protected:
    void TearDown() override {
        idle.reset();
        UpdateTest::TearDown();
    }
    // A worker after its scan; what the scan enumerated is forgotten.
    IAPThread& scannedWorker(UpdateTarget target) {
        idle = std::make_unique<CountingWorker>(receiver.window(), target, procedureRuns);
        idle->scanDevices();
        HidCalls::reset();
        return *idle;
    }
    size_t queuedUpdates() {
        std::lock_guard<std::mutex> lock(idle->requestsLock);
        return std::count_if(idle->requests.begin(), idle->requests.end(),
                             [](const auto& r) { return r->code == RunUpdate; });
    }
    hid_device* activeDevice() {
        std::lock_guard<std::mutex> lock(idle->foundDevicesLock);
        return idle->activeDevice;
    }
    hid_device* listedDevice() {
        std::lock_guard<std::mutex> lock(idle->foundDevicesLock);
        return idle->foundDevices.size() == 1 ? idle->foundDevices.front()->device : nullptr;
    }
    // The bootloader searches this thread made.
    static std::vector<HidCalls::Enumeration> searches() {
        return HidCalls::enumerationsBy(std::this_thread::get_id());
    }

    std::unique_ptr<CountingWorker> idle;
};

// The base of the four consecutive bootloader product identifiers.
uint16_t bootloaderBase() {
    return rowFor(Mouse, 0, true).productId;
}

TEST_F(EntryTest, AlreadyInItsBootloaderNothingIsWritten) {
    for (auto [target, family] : {std::pair{Mouse, uint8_t{1}}, std::pair{Dongle, uint8_t{0}}}) {
        SCOPED_TRACE(std::string(target == Mouse ? "mouse" : "dongle") +
                     (family ? " DCDU" : " 23DG"));
        emu::EmulatedDevice& device = plugDevice(target, family, true);
        IAPThread& w = scannedWorker(target);
        w.dcduFamily = 1 - family;

        ASSERT_TRUE(w.EnterBootloader());
        EXPECT_TRUE(device.recording().frames.empty());
        EXPECT_EQ(queuedUpdates(), 1u);
        EXPECT_NE(activeDevice(), nullptr);
        EXPECT_EQ(activeDevice(), listedDevice());  // the record's reopened device
        EXPECT_EQ(w.dcduFamily, family);
        EXPECT_TRUE(searches().empty());

        idle.reset();
        devices.clear();
        bus().reset();
    }
}

struct SwitchCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    std::vector<uint8_t> frameHead;  // the rest of the 64 bytes is zero
    uint16_t productOffset;          // bootloader identity: base + offset
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

const SwitchCase kSwitches[] = {
    {"DcduMouse", Mouse, 1, {0x44, 0x43, 0x44, 0x55, 0x00, 0xFF}, 2},
    {"Dg23Dongle",
     Dongle,
     0,
     {0x32, 0x33, 0x44, 0x47, 0x22, 0x00, static_cast<uint8_t>(dg23EntryCode),
      static_cast<uint8_t>(dg23EntryCode >> 8)},
     1},
    {"Dg23Mouse",
     Mouse,
     0,
     {0x32, 0x33, 0x44, 0x47, 0x22, 0x00, static_cast<uint8_t>(dg23EntryCode),
      static_cast<uint8_t>(dg23EntryCode >> 8)},
     0},
    {"DcduDongle", Dongle, 1, {0x44, 0x43, 0x44, 0x55, 0x00, 0xFF}, 3},
};

class SwitchTest : public EntryTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, WritesTheSwitchFrameAndFindsTheFamilysBootloader) {
    const SwitchCase& c = GetParam();
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, false);
    IAPThread& w = scannedWorker(c.target);

    ASSERT_TRUE(w.EnterBootloader());
    const emu::Recording rec = device.recording();
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].mode, emu::Mode::Normal);
    ASSERT_EQ(rec.frames[0].report.size(), 65u);
    EXPECT_EQ(rec.frames[0].report[0], 0x00);  // report ID
    std::vector<uint8_t> expected(64, 0);
    std::copy(c.frameHead.begin(), c.frameHead.end(), expected.begin());
    EXPECT_EQ(rec.frames[0].frame(), expected);
    EXPECT_EQ(rec.bootloaderEntries, 1u);

    const auto looked = searches();
    ASSERT_FALSE(looked.empty());
    for (const auto& e : looked) {
        EXPECT_EQ(e.vendorId, rowFor(c.target, c.dcduFamily, true).vendorId);
        EXPECT_EQ(e.productId, bootloaderBase() + c.productOffset);
    }
    EXPECT_EQ(activeDevice(), nullptr);  // the procedure takes the watcher's record
    EXPECT_EQ(queuedUpdates(), 1u);
    EXPECT_EQ(w.dcduFamily, c.dcduFamily);
}

INSTANTIATE_TEST_SUITE_P(Families, SwitchTest, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// The device switches but stays away until a given enumeration of the search
// plugs its bootloader in, so the attempts are counted, not timed.
TEST_F(EntryTest, BootloaderAppearingLateIsWaitedFor) {
    constexpr size_t kFoundAt = 12;
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    emu::EmulatedDevice& device = plugDevice(Mouse, 1, false, scenario);
    IAPThread& w = scannedWorker(Mouse);
    HidCalls::onEnumeration([&](size_t number) {
        if (number != kFoundAt) return;
        ASSERT_TRUE(device.waitForMode(emu::Mode::Off, 10s));
        device.connect();
    });

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(w.EnterBootloader());
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - before)
                            .count();
    EXPECT_EQ(device.mode(), emu::Mode::Bootloader);
    const auto attempts = static_cast<long>(searches().size());
    EXPECT_EQ(attempts, static_cast<long>(kFoundAt))
        << "the first attempt that can open it ends the search";
    // A pause of at least 1 ms follows each attempt that found nothing.
    EXPECT_GE(tookMs, attempts - 1);
    EXPECT_EQ(activeDevice(), nullptr);
    EXPECT_EQ(queuedUpdates(), 1u);
}

// One attempt that lasts longer than the whole time bound, as when the process
// is stopped (Ctrl-Z, a debugger) in the middle of it, does not end the
// search: the bootloader that comes later is still found.
TEST_F(EntryTest, AnAttemptLongerThanTheBoundDoesNotEndTheSearch) {
    constexpr size_t kStoppedAt = 3;
    constexpr size_t kFoundAt = 12;
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    emu::EmulatedDevice& device = plugDevice(Dongle, 0, false, scenario);
    IAPThread& w = scannedWorker(Dongle);
    HidCalls::onEnumeration([&](size_t number) {
        if (number == kStoppedAt) std::this_thread::sleep_for(2500ms);
        if (number != kFoundAt) return;
        ASSERT_TRUE(device.waitForMode(emu::Mode::Off, 10s));
        device.connect();
    });

    ASSERT_TRUE(w.EnterBootloader());
    EXPECT_EQ(device.mode(), emu::Mode::Bootloader);
    EXPECT_EQ(searches().size(), kFoundAt);
    EXPECT_EQ(queuedUpdates(), 1u);
}

// The search ends at 2000 attempts or after 2.2 s, whichever comes first; how
// fast this machine is decides which.
TEST_F(EntryTest, BootloaderNeverAppearingGivesUpAfter2000AttemptsOr2200Ms) {
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    emu::EmulatedDevice& device = plugDevice(Dongle, 1, false, scenario);
    IAPThread& w = scannedWorker(Dongle);

    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.EnterBootloader());
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(device.recording().bootloaderEntries, 1u);
    const auto looked = searches();
    EXPECT_LE(looked.size(), 2000u);
    EXPECT_TRUE(looked.size() == 2000u || took >= 2200ms)
        << looked.size() << " attempts in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    for (const auto& e : looked) EXPECT_EQ(e.productId, bootloaderBase() + 3);
    EXPECT_EQ(activeDevice(), nullptr);
    EXPECT_EQ(queuedUpdates(), 0u);
}

// With enumerations slowed to 40 ms, 2000 attempts would take 80 s; the time
// bound must end the search long before. Slower still under load only means
// fewer attempts.
TEST_F(EntryTest, SlowEnumerationsDoNotStretchTheSearchPastItsTimeBound) {
    constexpr auto kEnumerationCost = 40ms;
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    plugDevice(Mouse, 0, false, scenario);
    IAPThread& w = scannedWorker(Mouse);
    HidCalls::onEnumeration([&](size_t) { std::this_thread::sleep_for(kEnumerationCost); });

    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.EnterBootloader());
    const auto took = std::chrono::steady_clock::now() - before;
    const size_t attempts = searches().size();
    EXPECT_GE(attempts, 1u);
    EXPECT_LE(attempts, static_cast<size_t>(2200ms / kEnumerationCost) + 1);
    EXPECT_GE(took, 2200ms) << "the search gives up only once its time is spent";
    EXPECT_EQ(queuedUpdates(), 0u);
}

TEST_F(EntryTest, NoneOrTwoDevicesListedIsRefusedAtOnce) {
    scannedWorker(Mouse);
    EXPECT_FALSE(idle->EnterBootloader());
    EXPECT_EQ(queuedUpdates(), 0u);
    EXPECT_TRUE(searches().empty());
    idle.reset();

    emu::EmulatedDevice& first = plugDevice(Mouse, 1, false);
    emu::EmulatedDevice& second = plugDevice(Mouse, 0, false);
    IAPThread& w = scannedWorker(Mouse);
    ASSERT_EQ(w.foundDeviceCount(), 2u);
    EXPECT_FALSE(w.EnterBootloader());
    EXPECT_TRUE(first.recording().frames.empty());
    EXPECT_TRUE(second.recording().frames.empty());
    EXPECT_EQ(queuedUpdates(), 0u);
    EXPECT_TRUE(searches().empty());
    EXPECT_EQ(first.mode(), emu::Mode::Normal);
}

}  // namespace
}  // namespace update_test
