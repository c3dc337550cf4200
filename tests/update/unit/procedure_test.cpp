// Both update procedures on emulated devices: what the device received, the
// progress posted, and exactly one result on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "devices/watcher.h"
#include "platform/device_events.h"
#include "tests/update/unit/update_fixture.h"
#include "update/procedure.h"

namespace update_test {
namespace {

using emu::Fault;
using emu::FaultKind;

struct ImageShape {
    uint32_t length;
    uint32_t frames;
    uint32_t bytesInFinalFrame;
};

struct UpdateCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    std::vector<ImageShape> images;
    // 23DG: first-image frames that post 1, second-image frames that post 78.
    size_t framesPostingOne = 0;
    size_t framesPostingSeventyEight = 0;
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

const UpdateCase kUpdates[] = {
    {"DcduMouse", Mouse, 1, {{119952, 1875, 16}}},
    {"DcduDongle", Dongle, 1, {{59016, 923, 8}}},
    {"Dg23Mouse", Mouse, 0, {{155676, 2433, 28}, {40844, 639, 12}}, 32, 30},
    {"Dg23Dongle", Dongle, 0, {{55076, 861, 36}, {39808, 622, 64}}, 11, 29},
};

void expectNonDecreasing(const std::vector<intptr_t>& values) {
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The progress of a whole DCDU run: 2, 4, one value per frame, 98, 99, 100.
void checkDcduProgress(const std::vector<intptr_t>& p, const UpdateCase& c) {
    const uint32_t frames = c.images[0].frames;
    ASSERT_EQ(p.size(), 2 + frames + 3);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 4);
    EXPECT_EQ(p[2 + frames - 1], 98);  // the last data frame
    EXPECT_EQ(std::vector<intptr_t>(p.end() - 3, p.end()), (std::vector<intptr_t>{98, 99, 100}));
    expectNonDecreasing(p);
}

// 1, the first image's frames (1 to 76), 77, 78, the second's (78 to 99), 100.
void checkDg23Progress(const std::vector<intptr_t>& p, const UpdateCase& c) {
    const uint32_t first = c.images[0].frames, second = c.images[1].frames;
    ASSERT_EQ(p.size(), 1 + first + 2 + second + 1);
    EXPECT_EQ(p[0], 1);
    const auto firstBegin = p.begin() + 1, firstEnd = firstBegin + first;
    EXPECT_EQ(static_cast<size_t>(std::count(firstBegin, firstEnd, 1)), c.framesPostingOne);
    EXPECT_EQ(*(firstEnd - 1), 76);
    EXPECT_EQ(*firstEnd, 77);
    EXPECT_EQ(*(firstEnd + 1), 78);
    const auto secondBegin = firstEnd + 2, secondEnd = secondBegin + second;
    EXPECT_EQ(static_cast<size_t>(std::count(secondBegin, secondEnd, 78)),
              c.framesPostingSeventyEight);
    EXPECT_EQ(*(secondEnd - 1), 99);
    EXPECT_EQ(p.back(), 100);
    expectNonDecreasing(p);
}

class FullUpdateTest : public UpdateTest, public ::testing::WithParamInterface<UpdateCase> {};

// From normal mode: entry, the watcher's replacement of the record, both
// directions of the frames, and the device back with its new version.
TEST_P(FullUpdateTest, DeviceReceivesTheImagesWholeAndComesBackUpdated) {
    const UpdateCase& c = GetParam();
    constexpr uint16_t kNewVersion = 0x0207;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = kNewVersion;
    scenario.expectedImages = storeImages(c.target, c.dcduFamily);
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, false, scenario, 0x0101);
    IAPThread& w = startWorker(c.target);

    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(device.waitForMode(emu::Mode::Normal, 10s));
    ASSERT_TRUE(waitForReportedVersion(kNewVersion));
    stopWorker();

    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateSucceeded});
    for (uintptr_t t : receiver.wParams(WM_UPDATE_PROGRESS)) EXPECT_EQ(t, c.target);
    for (intptr_t t : receiver.values(WM_UPDATE_RESULT)) EXPECT_EQ(t, c.target);
    if (c.dcduFamily)
        checkDcduProgress(progress(), c);
    else
        checkDg23Progress(progress(), c);

    // What the device took in, by its own reckoning.
    const emu::Recording rec = device.recording();
    EXPECT_TRUE(rec.protocolErrors.empty()) << rec.protocolErrors.front();
    EXPECT_EQ(rec.bootloaderEntries, 1u);
    EXPECT_EQ(rec.finishes, 1u);
    EXPECT_EQ(rec.firmwareUpdates, 1u);  // images equal to the store's, byte for byte
    ASSERT_EQ(rec.images.size(), c.images.size());
    for (size_t i = 0; i < c.images.size(); ++i) {
        const ImageShape& shape = c.images[i];
        const emu::ImageRecord& got = rec.images[i];
        const std::vector<uint8_t>& image = scenario.expectedImages[i];
        SCOPED_TRACE("image " + std::to_string(i + 1));
        EXPECT_EQ(got.announcedLength, shape.length);
        EXPECT_EQ(got.framesReceived, shape.frames);
        EXPECT_EQ(got.data, image);
        EXPECT_TRUE(got.ended);
        // The final frame's bytes behind the image: image bytes L-64 .. L-n-1.
        const uint32_t n = shape.bytesInFinalFrame;
        EXPECT_EQ(got.trailing.size(), 64 - n);
        if (n < 64) {
            EXPECT_EQ(got.trailing, std::vector<uint8_t>(image.end() - 64, image.end() - n));
        }
        EXPECT_EQ(got.checksum, emu::frameRuleChecksum(image));
    }

    // The worker saw the device leave, its bootloader come and go, and the
    // device return with the new version.
    const auto reports = receiver.reports();
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [](const DeviceReport& r) { return r.present && r.inBootloader; }));
    EXPECT_EQ(reports.back().dcduFamily, c.dcduFamily);
}

INSTANTIATE_TEST_SUITE_P(Updates, FullUpdateTest, ::testing::ValuesIn(kUpdates),
                         [](const auto& info) { return std::string(info.param.name); });

// The DCDU mouse's first frames, where the formula's steps show.
TEST_F(UpdateTest, DcduMouseProgressSteps) {
    plugDevice(Mouse, 1, true);
    IAPThread& w = startWorker(Mouse);
    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    stopWorker();
    const auto p = progress();
    ASSERT_EQ(p.size(), 2u + 1875u + 3u);
    for (int frame = 1; frame <= 19; ++frame) EXPECT_EQ(p[1 + frame], 4) << "frame " << frame;
    EXPECT_EQ(p[1 + 20], 5);
    EXPECT_EQ(p[1 + 1875], 98);
}

struct FailureCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    std::vector<Fault> faults;
    // The progress posted before the failure: checked by the function.
    void (*checkProgress)(const std::vector<intptr_t>&);
    // Data frames the device took in for its latest image; -1: not checked.
    int framesReceived;
    int reads = -1;  // hid_read calls of the whole run; -1: not checked
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

Fault onCommand(FaultKind kind, uint16_t word) {
    return Fault{kind, emu::onCommand(word)};
}
Fault dropOffAt(unsigned frame) {
    return Fault{FaultKind::DropOff, emu::onDataFrame(frame)};
}

template <intptr_t... values>
void exactly(const std::vector<intptr_t>& p) {
    EXPECT_EQ(p, std::vector<intptr_t>{values...});
}

const FailureCase kFailures[] = {
    {"DcduStartNeverAnswered",
     Mouse,
     1,
     {onCommand(FaultKind::NoReply, 0x0100)},
     exactly<>,
     -1,
     5000},
    {"Dg23StartNeverAnswered",
     Dongle,
     0,
     {onCommand(FaultKind::NoReply, 0xFF01)},
     exactly<1>,
     -1,
     5000},
    {"DcduStartStatusZero", Mouse, 1, {onCommand(FaultKind::StatusZero, 0x0100)}, exactly<>, -1},
    {"DcduLengthStatusZero", Dongle, 1, {onCommand(FaultKind::StatusZero, 0x0200)}, exactly<2>, 0},
    {"Dg23LengthStatusZero", Mouse, 0, {onCommand(FaultKind::StatusZero, 0xFF02)}, exactly<1>, 0},
    {"DcduWrongTag", Mouse, 1, {onCommand(FaultKind::WrongTag, 0x0100)}, exactly<>, -1},
    {"Dg23WrongCommandWord",
     Dongle,
     0,
     {onCommand(FaultKind::WrongCommandWord, 0xFF01)},
     exactly<1>,
     -1},
    {"DcduChecksumSwapped",
     Mouse,
     1,
     {onCommand(FaultKind::SwapChecksum, 0x0300)},
     [](const std::vector<intptr_t>& p) {
         ASSERT_EQ(p.size(), 2u + 1875u);
         EXPECT_EQ(p.back(), 98);
     },
     1875},
    {"Dg23ChecksumSwapped",
     Dongle,
     0,
     {onCommand(FaultKind::SwapChecksum, 0xFF03)},
     [](const std::vector<intptr_t>& p) {
         ASSERT_EQ(p.size(), 1u + 861u);
         EXPECT_EQ(p.back(), 76);
     },
     861},
    {"Dg23AckNumberedTwoForTheFirstFrame", Mouse, 0, {wrongAck(1, 1, +1)}, exactly<1>, 1},
    {"Dg23RepeatedAck", Mouse, 0, {wrongAck(2, 1, -1)}, exactly<1, 1>, 2},
    // The second image counts from 1 again; a bootloader that goes on from
    // the first image's last number fails the update.
    {"Dg23SecondImageAckNotRestarted",
     Dongle,
     0,
     {wrongAck(1, 2, 861)},
     [](const std::vector<intptr_t>& p) {
         ASSERT_EQ(p.size(), 1u + 861u + 2u);
         EXPECT_EQ(p.back(), 78);
     },
     1},
    {"Dg23DropsOffMidData",
     Mouse,
     0,
     {dropOffAt(100)},
     [](const std::vector<intptr_t>& p) {
         ASSERT_EQ(p.size(), 1u + 99u);  // no acknowledgement for frame 100
         EXPECT_EQ(p.back(), 4);         // 99 * 64 * 75 / 155676 + 1
     },
     99},
    // DCDU frames get no reply: the writes fail once the node is gone, a
    // few frames after the one that was lost.
    {"DcduDropsOffMidData",
     Mouse,
     1,
     {dropOffAt(100)},
     [](const std::vector<intptr_t>& p) {
         ASSERT_GE(p.size(), 2u + 99u);
         EXPECT_LT(p.size(), 2u + 1875u);
         EXPECT_LT(p.back(), 98);
     },
     99},
};

class FailureTest : public UpdateTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, OneFailureResultWithTheProgressSoFar) {
    const FailureCase& c = GetParam();
    emu::Scenario scenario;
    scenario.faults = c.faults;
    emu::EmulatedDevice& device = plugDevice(c.target, c.dcduFamily, true, scenario);
    // The swapped-checksum cases mean something only if the bytes differ.
    for (const auto& image : storeImages(c.target, c.dcduFamily)) {
        const uint16_t sum = emu::frameRuleChecksum(image);
        ASSERT_NE(sum & 0xFF, sum >> 8);
    }
    IAPThread& w = startWorker(c.target);
    HidCalls::reset();

    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    stopWorker();

    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateFailed});
    c.checkProgress(progress());
    const emu::Recording rec = device.recording();
    EXPECT_EQ(rec.finishes, 0u);  // nothing is sent after the first failure
    if (c.framesReceived >= 0) {
        ASSERT_FALSE(rec.images.empty());
        EXPECT_EQ(rec.images.back().framesReceived, static_cast<uint32_t>(c.framesReceived));
    }
    if (c.reads >= 0) {
        EXPECT_EQ(HidCalls::reads(), c.reads);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A bootloader that answers 23DG commands but closes an image with the DCDU
// layout: status 0x01 in byte 6, the checksum in bytes 7 and 8.
class Dg23WithDcduEndLayout : public emu::InterfaceHandler {
public:
    void onOutputReport(const uint8_t* data, size_t length) override {
        if (length != 65) return;
        const uint8_t* frame = data + 1;
        std::array<uint8_t, 64> reply{};
        std::lock_guard<std::mutex> lock(mutex_);
        if (remaining_ > 0) {
            ++sequence_;
            for (int i = 0; i < 64; ++i) sum_ = static_cast<uint16_t>(sum_ + frame[i]);
            remaining_ -= std::min<uint32_t>(remaining_, 64);
            reply[0] = static_cast<uint8_t>(sequence_);
            reply[1] = static_cast<uint8_t>(sequence_ >> 8);
        } else {
            const uint16_t word = static_cast<uint16_t>(frame[4] | frame[5] << 8);
            std::copy(frame, frame + 6, reply.begin());
            reply[6] = 0x01;
            if (word == 0xFF02 || word == 0xFF05) {
                remaining_ = frame[6] | frame[7] << 8 | frame[8] << 16 | uint32_t{frame[9]} << 24;
                sequence_ = 0;
                sum_ = 0;
            } else if (word == 0xFF03 || word == 0xFF06) {
                reply[7] = static_cast<uint8_t>(sum_);
                reply[8] = static_cast<uint8_t>(sum_ >> 8);
                ++ends;
            } else if (word == 0xFF07) {
                ++finishes;
                return;
            }
        }
        emu::Bus::instance().pushInput(path, reply.data(), reply.size());
    }

    std::string path;
    std::atomic<int> ends{0};
    std::atomic<int> finishes{0};

private:
    std::mutex mutex_;
    uint32_t remaining_ = 0;
    uint16_t sequence_ = 0;
    uint16_t sum_ = 0;
};

TEST_F(UpdateTest, Dg23EndReplyLaidOutLikeDcduFails) {
    const auto images = storeImages(Mouse, 0);
    ASSERT_NE(emu::frameRuleChecksum(images[0]), 0x0101);
    auto bootloader = std::make_shared<Dg23WithDcduEndLayout>();
    const SupportedDevice& row = rowFor(Mouse, 0, true);
    emu::InterfaceSpec spec;
    spec.vendorId = row.vendorId;
    spec.productId = row.productId;
    spec.interfaceNumber = 0;
    spec.name = "Lookalike bootloader";
    bootloader->path = bus().nextPath();
    ASSERT_EQ(bus().plug(spec, bootloader), bootloader->path);

    IAPThread& w = startWorker(Mouse);
    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    stopWorker();

    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateFailed});
    const auto p = progress();
    ASSERT_EQ(p.size(), 1u + 2433u);  // every frame of the first image went out
    EXPECT_EQ(p.back(), 76);
    EXPECT_EQ(bootloader->ends, 1);
    EXPECT_EQ(bootloader->finishes, 0);
}

// Finish is not answered and its write is not examined: a bootloader gone at
// once still means success.
class FinishDropOffTest : public UpdateTest, public ::testing::WithParamInterface<int> {};

TEST_P(FinishDropOffTest, BootloaderDroppingOffAtFinishIsStillSuccess) {
    const auto family = static_cast<uint8_t>(GetParam());
    emu::Scenario scenario;
    scenario.faults = {onCommand(FaultKind::DropOff, family ? 0x0400 : 0xFF07)};
    emu::EmulatedDevice& device = plugDevice(Dongle, family, true, scenario);
    IAPThread& w = startWorker(Dongle);
    ASSERT_TRUE(w.EnterBootloader());
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(device.waitForMode(emu::Mode::Off, 10s));
    stopWorker();

    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateSucceeded});
    ASSERT_FALSE(progress().empty());
    EXPECT_EQ(progress().back(), 100);
    const emu::Recording rec = device.recording();
    EXPECT_EQ(rec.finishes, 0u);  // the Finish frame was lost with the device
    ASSERT_EQ(rec.images.size(), family ? 1u : 2u);
    EXPECT_TRUE(rec.images.back().ended);
}

INSTANTIATE_TEST_SUITE_P(Families, FinishDropOffTest, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Dcdu" : "Dg23"; });

// The bootloader never gets listed: after 10 s one failure result, and the
// request is not queued again. The wait sleeps per pass instead of spinning.
TEST_F(UpdateTest, WaitForAnUnlistedBootloaderIsBounded) {
    plugDevice(Mouse, 1, false);  // stays in normal mode: never a bootloader record
    IAPThread& w = startWorker(Mouse);
    w.dcduFamily = 1;  // as EnterBootloader leaves it; the queue's lock hands it over
    const auto queued = std::chrono::steady_clock::now();
    w.queueUpdate();

    ASSERT_TRUE(waitForResult(30s));
    const auto waited = std::chrono::steady_clock::now() - queued;
    const int runsAtResult = procedureRuns->load();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(procedureRuns->load(), runsAtResult);  // no further requests
    {
        std::lock_guard<std::mutex> lock(w.requestsLock);
        EXPECT_TRUE(std::none_of(w.requests.begin(), w.requests.end(),
                                 [](const auto& r) { return r->code == RunUpdate; }));
    }
    const std::optional<WorkerFailure> outcome = w.lastFailure();
    stopWorker();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->text, "waiting for the bootloader: not listed within 10 s");
    EXPECT_GE(waited, 10s);
    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateFailed});
    EXPECT_TRUE(progress().empty());
    // Each pass of the wait sleeps 1 ms at least.
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    EXPECT_GT(runsAtResult, 1);
    EXPECT_LE(runsAtResult, waitedMs + 1);
}

// A gap between two tries that is longer than the whole bound, as when the
// process is stopped (Ctrl-Z, a debugger) meanwhile, does not end the wait.
// The tries are made on the test thread, which fixes the gap.
TEST_F(UpdateTest, AGapLongerThanTheWaitBoundDoesNotEndTheWait) {
    plugDevice(Mouse, 1, false);  // no bootloader is listed
    CountingWorker w(receiver.window(), Mouse, procedureRuns);
    w.scanDevices();

    EXPECT_EQ(update::takeBootloaderDevice(w), nullptr);
    std::this_thread::sleep_for(update::kBootloaderWaitBound + 1s);
    EXPECT_EQ(update::takeBootloaderDevice(w), nullptr);

    EXPECT_FALSE(w.lastFailure().has_value());
    EXPECT_EQ(receiver.count(WM_UPDATE_RESULT), 0u);
    std::lock_guard<std::mutex> lock(w.requestsLock);
    EXPECT_EQ(std::count_if(w.requests.begin(), w.requests.end(),
                            [](const auto& r) { return r->code == RunUpdate; }),
              2);  // queued again after each try
}

// A device in its bootloader is unplugged after EnterBootloader pointed
// activeDevice at it but before the worker took the request: the watcher has
// closed that device, so the procedure must not use it. The worker is driven
// on the test thread to fix that order.
TEST_F(UpdateTest, UnpluggedActiveDeviceIsNotUsed) {
    emu::EmulatedDevice& device = plugDevice(Mouse, 1, true);
    CountingWorker w(receiver.window(), Mouse, procedureRuns);
    w.scanDevices();
    w.watcher = std::make_unique<DeviceWatcher>(w.watched(), platform::createDeviceEventSource());
    ASSERT_TRUE(w.EnterBootloader());
    device.disconnect();

    for (int pass = 0; pass < 100 && procedureRuns->load() == 0; ++pass) w.pumpOnce();
    ASSERT_EQ(procedureRuns->load(), 1);
    EXPECT_EQ(w.foundDeviceCount(), 0u);
    {
        std::lock_guard<std::mutex> lock(w.foundDevicesLock);
        EXPECT_EQ(w.activeDevice, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(w.requestsLock);
        ASSERT_EQ(w.requests.size(), 1u);  // waiting for a bootloader again
        EXPECT_EQ(w.requests.front()->code, RunUpdate);
    }
    EXPECT_EQ(receiver.count(WM_UPDATE_RESULT), 0u);
    EXPECT_EQ(receiver.count(WM_UPDATE_PROGRESS), 0u);
}

}  // namespace
}  // namespace update_test

namespace update_test {
namespace {

// Another mouse, already in its bootloader, on another port.
std::unique_ptr<emu::EmulatedDevice> otherBootloader() {
    return std::make_unique<emu::EmulatedDevice>(emu::Bus::instance(),
                                                 emu::bootloaderRowOf(Mouse, 1), 0x0101);
}

// The mouse switched to its bootloader does not come back on its port while
// another mouse in its bootloader appears on another: that one is never
// written, and the entry fails as for a bootloader that never appeared, also
// when the mouse comes back after the search has given up.
class WrongMouseTest : public UpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WrongMouseTest, OnlyTheBootloaderOnTheSwitchedPortIsWritten) {
    const bool backLate = GetParam();
    emu::Scenario scenario;
    scenario.bootloaderNeverAppears = true;
    emu::EmulatedDevice& mouse = plugDevice(Mouse, 1, false, scenario);
    IAPThread& w = startWorker(Mouse);
    std::unique_ptr<emu::EmulatedDevice> other = otherBootloader();
    std::thread plugger([&] {
        if (mouse.waitForMode(emu::Mode::Off, 10s)) other->connect();
    });

    EXPECT_FALSE(w.EnterBootloader());
    plugger.join();
    ASSERT_NE(other->portPath(), mouse.portPath());
    ASSERT_TRUE(other->waitForMode(emu::Mode::Bootloader, 10s));
    if (backLate) mouse.connect();
    const std::optional<WorkerFailure> failure = w.lastFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text.rfind("bootloader entry: the bootloader did not appear after", 0), 0u)
        << failure->text;
    // Time for a queued update to have run, were there one.
    std::this_thread::sleep_for(300ms);
    stopWorker();
    EXPECT_TRUE(other->recording().frames.empty());
    EXPECT_EQ(mouse.recording().frames.size(), 1u);  // the switch frame only
    EXPECT_TRUE(results().empty());
}

INSTANTIATE_TEST_SUITE_P(Mice, WrongMouseTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "BackAfterTheSearch" : "NeverBack";
});

// The update is queued with the switched mouse's bootloader, which leaves
// before the worker takes it; another mouse's bootloader is listed
// meanwhile: the procedure waits for its own and never writes the other.
TEST_F(UpdateTest, ABootloaderListedOnAnotherPortIsNotTakenByTheProcedure) {
    emu::EmulatedDevice& mouse = plugDevice(Mouse, 1, false);
    CountingWorker w(receiver.window(), Mouse, procedureRuns);
    w.scanDevices();
    w.watcher = std::make_unique<DeviceWatcher>(w.watched(), platform::createDeviceEventSource());
    ASSERT_TRUE(w.EnterBootloader());
    EXPECT_EQ(w.updatedPort(), mouse.portPath());
    mouse.disconnect();
    std::unique_ptr<emu::EmulatedDevice> other = otherBootloader();
    other->connect();

    // Pumped only while a request waits, so that a pass never blocks.
    const auto queued = [&w] {
        std::lock_guard<std::mutex> lock(w.requestsLock);
        return !w.requests.empty();
    };
    for (int pass = 0; pass < 200 && procedureRuns->load() < 20 && queued(); ++pass) w.pumpOnce();
    ASSERT_GE(procedureRuns->load(), 20) << "the update stopped waiting for its bootloader";
    EXPECT_EQ(w.foundDeviceCount(), 1u);  // the other one, listed
    EXPECT_TRUE(other->recording().frames.empty());
    EXPECT_EQ(receiver.count(WM_UPDATE_RESULT), 0u);
    EXPECT_EQ(w.updatedPort(), mouse.portPath());  // never re-assigned
    other.reset();
}

}  // namespace
}  // namespace update_test
