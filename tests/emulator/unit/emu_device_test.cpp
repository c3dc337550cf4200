// Emulated devices on the in-process bus, driven by a hand-written host
// script through the HID layer's hid_* calls.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/device_tables.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "hid/hid_api.h"
#include "platform/device_events.h"
#include "tests/emulator/unit/host_script.h"

namespace {

using namespace std::chrono_literals;
using emu::EmulatedDevice;
using emu::FaultKind;
using emu::Mode;
using platform::DeviceEvent;
using platform::DeviceEventKind;

// Reached only when a test is about to fail, because the waits that use it return as soon as the
// event or mode is there. Checks that nothing happens use short waits of their own, as they have
// to sit out the whole time.
constexpr auto kLong = 10s;  // bound for things that must happen

std::optional<DeviceEvent> nextEvent(platform::DeviceEventSource& source,
                                     std::chrono::milliseconds timeout = kLong) {
    // The source is asked before the clock is checked, so an event that is already waiting is
    // returned even if the deadline has passed.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto e = source.next()) return e;
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(1ms);
    }
}

// What an arrival is compared with. The release is part of it because it tells the old firmware
// from the new one, and the bootloader from both.
struct Identity {
    uint16_t vid, pid;
    int interfaceNumber;
    uint16_t release;
};

// Expects the next event to be the arrival of this identity; returns its path.
std::string expectArrival(platform::DeviceEventSource& source, const Identity& id) {
    auto e = nextEvent(source);
    if (!e) {
        // A function that returns a value cannot use ASSERT_*, so a missing arrival is recorded as
        // a failure and an empty path returned. The caller carries on and has to cope with that
        // path.
        ADD_FAILURE() << "no arrival";
        return {};
    }
    EXPECT_EQ(e->kind, DeviceEventKind::InterfaceArrival);
    EXPECT_TRUE(e->hasIdentity);
    EXPECT_EQ(e->vendorId, id.vid);
    EXPECT_EQ(e->productId, id.pid);
    EXPECT_EQ(e->interfaceNumber, id.interfaceNumber);
    EXPECT_EQ(e->releaseNumber, id.release);
    return e->path;
}

void expectRemoval(platform::DeviceEventSource& source, const std::string& path) {
    auto e = nextEvent(source);
    // Ends this helper only, as a gtest ASSERT returns from the function it stands in. The calling
    // test goes on after the failure.
    ASSERT_TRUE(e.has_value()) << "no removal of " << path;
    EXPECT_EQ(e->kind, DeviceEventKind::InterfaceRemoval);
    EXPECT_EQ(e->path, path);
}

struct Enumerated {
    std::string path;
    uint16_t release;
    int interfaceNumber;
    uint16_t usagePage, usage;
};

// Copies the fields out of the linked list so that the list can be freed here. The path must
// become a std::string, since the entry's own text goes away with the list.
std::vector<Enumerated> enumerate(uint16_t vid, uint16_t pid) {
    std::vector<Enumerated> list;
    hid_device_info* all = hid_enumerate(vid, pid);
    for (hid_device_info* e = all; e; e = e->next)
        list.push_back({e->path, e->release_number, e->interface_number, e->usage_page, e->usage});
    hid_free_enumeration(all);
    return list;
}

// A reply has the layout of a command: four bytes of tag, the word with its low byte first, then
// the tail from offset 6. With a tail of {0x01, lo, hi}, the status lands in byte 6 and the
// checksum in bytes 7 and 8. Tests compare whole frames, so stray bytes behind the tail count as
// errors.
host::Frame expectedReply(const uint8_t* tag, uint16_t word, std::initializer_list<uint8_t> tail) {
    host::Frame f = host::command(tag, word);
    size_t at = 6;
    for (uint8_t b : tail) f[at++] = b;
    return f;
}

class EmulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left before the HID layer starts. If hid_init() fails, the
        // ASSERT in SetUp keeps gtest from running the test body.
        bus.reset();
        ASSERT_EQ(hid_init(), 0);
    }
    void TearDown() override { bus.reset(); }

    emu::Bus& bus = emu::Bus::instance();
};

// ---- Host scripts, byte by byte --------------------------------------------

TEST_F(EmulatedDeviceTest, DcduBootloaderAnswersTheHostScriptByteForByte) {
    // 922 full frames hold 922 * 64 = 59008 bytes, which leaves 8 for frame 923. The short last
    // frame is what exercises the rule about the bytes behind the image.
    const auto image = host::randomImage(59016, 1);  // 923 frames, the last with 8 bytes
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0200;
    scenario.expectedImages = {image};
    EmulatedDevice dongle(bus, UpdateTarget::Dongle, 4, 0x0100, scenario);  // DCDU bootloader
    // A source does not replay earlier arrivals, so it has to exist before connect() for the
    // bootloader's arrival to be seen.
    auto source = platform::createDeviceEventSource();
    dongle.connect();
    ASSERT_EQ(dongle.mode(), Mode::Bootloader);
    const std::string bootPath = expectArrival(*source, {0x3A20, 0xB003, 0, 0x0100});
    host::Device dev(bootPath);
    ASSERT_TRUE(dev.ok());

    ASSERT_EQ(dev.send(host::command(host::kDcdu, 0x0100)), 65);
    EXPECT_EQ(dev.reply(1000), expectedReply(host::kDcdu, 0x0100, {0x01}));
    ASSERT_EQ(dev.send(host::command(host::kDcdu, 0x0200, 59016)), 65);
    EXPECT_EQ(dev.reply(1000), expectedReply(host::kDcdu, 0x0200, {0x01}));

    const auto frames = host::dataFrames(image);
    ASSERT_EQ(frames.size(), 923u);
    for (const auto& f : frames) ASSERT_EQ(dev.send(f), 65);
    // Placed before the Image end command, so that a stray report would be caught here and not be
    // taken for the answer to that command.
    EXPECT_EQ(dev.reply(1), std::nullopt) << "data frames get no reply";

    const uint16_t sum = host::checksum(frames);
    ASSERT_EQ(dev.send(host::command(host::kDcdu, 0x0300)), 65);
    // The status comes first and the checksum follows it, low byte first.
    EXPECT_EQ(dev.reply(1000),
              expectedReply(host::kDcdu, 0x0300,
                            {0x01, static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)}));

    // A copy, taken before Finish is sent. The counts below therefore cover the conversation up to
    // Image end and do not depend on how fast the device restarts.
    const emu::Recording rec = dongle.recording();
    ASSERT_EQ(rec.images.size(), 1u);
    const emu::ImageRecord& got = rec.images[0];
    EXPECT_EQ(got.announcedLength, 59016u);
    EXPECT_EQ(got.framesReceived, 923u);
    EXPECT_TRUE(got.data == image) << "the reassembled image equals what was sent";
    // The last frame's 56 bytes behind the image repeat the previous frame's.
    EXPECT_EQ(got.trailing, std::vector<uint8_t>(image.end() - 64, image.end() - 8));
    EXPECT_EQ(got.checksum, sum);
    EXPECT_EQ(got.checksum, emu::frameRuleChecksum(image));
    // Adds up the image bytes without the 56 behind them, wrapping at 16 bits. The comparison
    // below shows that a checksum taken over the image alone would be refused.
    uint16_t imageOnly = 0;
    for (uint8_t b : image) imageOnly = static_cast<uint16_t>(imageOnly + b);
    EXPECT_NE(got.checksum, imageOnly) << "the stale bytes count in the checksum";

    // Every frame was recorded as written, in order.
    ASSERT_EQ(rec.frames.size(), 2u + 923u + 1u);
    const host::Frame start = host::command(host::kDcdu, 0x0100);
    EXPECT_EQ(rec.frames[0].frame(), std::vector<uint8_t>(start.begin(), start.end()));
    for (size_t k = 0; k < frames.size(); ++k) {
        // Skips the two commands recorded ahead of the data. A recorded report keeps its report
        // number in byte 0, so the frame is compared from byte 1.
        const auto& report = rec.frames[2 + k].report;
        ASSERT_EQ(report.size(), 65u);
        EXPECT_EQ(report[0], 0x00);
        ASSERT_TRUE(std::equal(frames[k].begin(), frames[k].end(), report.begin() + 1)) << k;
    }
    EXPECT_TRUE(rec.protocolErrors.empty());

    // Finish: off the bus, back in normal mode with the new version.
    dev.send(host::command(host::kDcdu, 0x0400));
    expectRemoval(*source, bootPath);
    // The device comes back with the ids of its normal firmware, on interface 2 instead of the
    // bootloader's 0. Its release is the scenario's new version, not the 0x0100 it started with.
    expectArrival(*source, {0x3A1F, 0x5001, 2, 0x0200});
    EXPECT_TRUE(dongle.waitForMode(Mode::Normal, kLong));
    EXPECT_EQ(dongle.firmwareVersion(), 0x0200);
    EXPECT_EQ(dongle.recording().firmwareUpdates, 1u);
}

TEST_F(EmulatedDeviceTest, Dg23BootloaderAcknowledgesEveryFrameAndRestartsNumbering) {
    // 860 * 64 = 55040 leaves 36 bytes for the last frame, while 39808 is exactly 622 * 64. One
    // image thus has a partly filled frame and the other has none.
    const auto first = host::randomImage(55076, 2);   // 861 frames, the last with 36 bytes
    const auto second = host::randomImage(39808, 3);  // 622 full frames
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0301;
    scenario.expectedImages = {first, second};
    EmulatedDevice dongle(bus, UpdateTarget::Dongle, 3, 0x0102, scenario);  // 23DG bootloader
    auto source = platform::createDeviceEventSource();
    dongle.connect();
    // The bootloader reports a release of its own, 0x0100, and not the 0x0102 of the firmware the
    // device was created with.
    const std::string bootPath = expectArrival(*source, {0x3A20, 0xB001, 0, 0x0100});
    host::Device dev(bootPath);
    ASSERT_TRUE(dev.ok());

    ASSERT_EQ(dev.send(host::command(host::kDg23, 0xFF01)), 65);
    EXPECT_EQ(dev.reply(1000), expectedReply(host::kDg23, 0xFF01, {0x01}));

    const struct {
        // A reference to the vectors above, which avoids copying the images and is valid because
        // they outlive this table.
        const std::vector<uint8_t>& image;
        uint16_t lengthWord, endWord;
    } images[] = {{first, 0xFF02, 0xFF03}, {second, 0xFF05, 0xFF06}};
    for (const auto& img : images) {
        const auto length = static_cast<uint32_t>(img.image.size());
        ASSERT_EQ(dev.send(host::command(host::kDg23, img.lengthWord, length)), 65);
        EXPECT_EQ(dev.reply(1000), expectedReply(host::kDg23, img.lengthWord, {0x01}));
        const auto frames = host::dataFrames(img.image);
        for (size_t k = 0; k < frames.size(); ++k) {
            ASSERT_EQ(dev.send(frames[k]), 65);
            host::Frame ack{};
            // The number starts at 1 for each image and is sent low byte first: frame 861 is
            // 0x035D and is acknowledged with 5D 03. The second image begins at 01 00 again.
            ack[0] = static_cast<uint8_t>(k + 1);
            ack[1] = static_cast<uint8_t>((k + 1) >> 8);
            // The host waits for this acknowledgement before it sends the next frame, unlike with
            // DCDU, where the data goes out without a pause.
            ASSERT_EQ(dev.reply(1000), ack) << "frame " << k + 1;
        }
        const uint16_t sum = host::checksum(frames);
        ASSERT_EQ(dev.send(host::command(host::kDg23, img.endWord)), 65);
        // In contrast to DCDU there is no status byte, so the checksum itself begins at offset 6.
        EXPECT_EQ(dev.reply(1000),
                  expectedReply(host::kDg23, img.endWord,
                                {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)}));
    }

    const emu::Recording rec = dongle.recording();
    ASSERT_EQ(rec.images.size(), 2u);
    EXPECT_TRUE(rec.images[0].data == first);
    EXPECT_TRUE(rec.images[1].data == second);
    // The last frame carries 36 image bytes, so 64 - 36 = 28 bytes are left over from the frame
    // before it.
    EXPECT_EQ(rec.images[0].trailing, std::vector<uint8_t>(first.end() - 64, first.end() - 36));
    EXPECT_TRUE(rec.images[1].trailing.empty()) << "no partly filled frame";
    EXPECT_EQ(rec.images[0].checksum, emu::frameRuleChecksum(first));
    EXPECT_EQ(rec.images[1].checksum, emu::frameRuleChecksum(second));
    EXPECT_TRUE(rec.protocolErrors.empty());

    dev.send(host::command(host::kDg23, 0xFF07));
    expectRemoval(*source, bootPath);
    expectArrival(*source, {0x3A1F, 0x6001, 2, 0x0301});
}

// ---- The switch into the bootloader and back -------------------------------

struct SwitchCase {
    const char* name;
    UpdateTarget target;
    // Index into the mouse or dongle table, as chosen by target. The protocol family is read from
    // that row and not repeated here.
    uint8_t row;
    Identity boot;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class SwitchTest : public EmulatedDeviceTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, LeavesAsNormalReturnsAsBootloaderThenWithTheNewVersion) {
    const SwitchCase& c = GetParam();
    const SupportedDevice& row =
        (c.target == UpdateTarget::Mouse ? mouseTable : dongleTable)[c.row];
    const bool dcdu = row.dcduFamily != 0;
    // DCDU takes one image and 23DG two. 3000 bytes end in a frame with 56 bytes (46 * 64 = 2944),
    // while 1280 bytes are 20 full frames, so both kinds of ending occur.
    const std::vector<std::vector<uint8_t>> images =
        dcdu ? std::vector<std::vector<uint8_t>>{host::randomImage(3000, 4)}
             : std::vector<std::vector<uint8_t>>{host::randomImage(3000, 5),
                                                 host::randomImage(1280, 6)};
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0206;
    scenario.expectedImages = images;
    emu::DeviceOptions options;
    // The interfaces are expected to arrive in the order 0, 1, 2. The main path is therefore the
    // third, the one on the interface number that the table row asks for.
    options.extraInterfaces = {0, 1};  // pointer and keyboard beside the matching interface 2
    EmulatedDevice device(bus, row, 0x0105, scenario, options);
    auto source = platform::createDeviceEventSource();
    device.connect();
    std::vector<std::string> normalPaths;
    for (int number : {0, 1, 2})
        normalPaths.push_back(
            expectArrival(*source, {row.vendorId, row.productId, number, 0x0105}));
    EXPECT_EQ(device.paths(), normalPaths);
    EXPECT_EQ(device.mainPath(), normalPaths[2]);

    {
        host::Device dev(device.mainPath());
        ASSERT_TRUE(dev.ok());
        EXPECT_EQ(
            dev.send(dcdu ? host::command(host::kDcdu, 0xFF00) : host::dg23Switch(dg23EntryCode)),
            65);
        // The whole device leaves, so all three paths must go, in the order they came, although
        // the command went to one of them. Taking these events here also makes the next one the
        // bootloader's arrival.
        for (const auto& path : normalPaths) expectRemoval(*source, path);
    }
    const std::string bootPath = expectArrival(*source, c.boot);
    ASSERT_TRUE(device.waitForMode(Mode::Bootloader, kLong));
    const auto boot = enumerate(c.boot.vid, c.boot.pid);
    ASSERT_EQ(boot.size(), 1u);
    // The bootloader shows a single interface, numbered 0. The extra interfaces belong to the
    // normal firmware and are absent until it is back.
    EXPECT_EQ(boot[0].path, bootPath);
    EXPECT_EQ(boot[0].interfaceNumber, 0);
    EXPECT_TRUE(enumerate(row.vendorId, row.productId).empty());

    {
        host::Device dev(bootPath);
        ASSERT_TRUE(dev.ok());
        const host::Outcome outcome = host::runUpdate(dev, dcdu, images, 1000);
        EXPECT_TRUE(outcome.ok) << outcome.step << ": " << outcome.why;
    }
    expectRemoval(*source, bootPath);
    // The new version appears on every interface of the device, not just on the one that was
    // updated.
    for (int number : {0, 1, 2})
        expectArrival(*source, {row.vendorId, row.productId, number, 0x0206});
    ASSERT_TRUE(device.waitForMode(Mode::Normal, kLong));
    const auto normal = enumerate(row.vendorId, row.productId);
    ASSERT_EQ(normal.size(), 3u);
    EXPECT_EQ(normal[2].interfaceNumber, 2);
    EXPECT_EQ(normal[2].release, 0x0206);
    EXPECT_TRUE(enumerate(c.boot.vid, c.boot.pid).empty());
    const emu::Recording rec = device.recording();
    EXPECT_EQ(rec.bootloaderEntries, 1u);
    EXPECT_EQ(rec.firmwareUpdates, 1u);
}

// The bootloader identities: base..base+3 as Mouse-23DG, Dongle-23DG,
// Mouse-DCDU, Dongle-DCDU.
INSTANTIATE_TEST_SUITE_P(
    Families, SwitchTest,
    ::testing::Values(
        SwitchCase{"MouseDcdu", UpdateTarget::Mouse, 0, {0x3A20, 0xB002, 0, 0x0100}},
        SwitchCase{"MouseDg23", UpdateTarget::Mouse, 4, {0x3A20, 0xB000, 0, 0x0100}},
        SwitchCase{"DongleDcdu", UpdateTarget::Dongle, 1, {0x3A20, 0xB003, 0, 0x0100}},
        SwitchCase{"DongleDg23", UpdateTarget::Dongle, 2, {0x3A20, 0xB001, 0, 0x0100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmulatedDeviceTest, NormalFirmwareIgnoresEveryOtherFrame) {
    // The same code with its two bytes exchanged must be ignored too, which fixes the byte order
    // of the switch. Code + 1 checks that a near miss does not count either.
    const uint16_t code = dg23EntryCode;
    const host::Frame swappedCode =
        host::dg23Switch(static_cast<uint16_t>((code << 8) | (code >> 8)));
    host::Frame wrongTag = host::command(host::kDcdu, 0xFF00);
    // Spoils the last of the four tag bytes and leaves the command word right, so that a device
    // comparing just part of the tag would wrongly switch.
    wrongTag[3] = 'X';
    const struct {
        const char* name;
        uint8_t row;  // mouse table
        // Frames that must change nothing: the other family's switch, commands that belong to the
        // bootloader, and switches with a wrong tag, code or byte order.
        std::vector<host::Frame> ignored;
        host::Frame enter;
    } cases[] = {
        {"DCDU",
         0,
         {host::dg23Switch(code), host::command(host::kDcdu, 0x0100),
          host::command(host::kDcdu, 0x00FF), wrongTag},
         host::command(host::kDcdu, 0xFF00)},
        {"23DG",
         4,
         {host::dg23Switch(static_cast<uint16_t>(code + 1)), swappedCode,
          host::command(host::kDg23, 0x0022), host::command(host::kDcdu, 0xFF00),
          host::command(host::kDg23, 0xFF01)},
         host::dg23Switch(code)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice mouse(bus, UpdateTarget::Mouse, c.row, 0x0100);
        mouse.connect();
        // Created after connect(), so the arrival is not in this source. The removal expected
        // below must then be its first event, and any reaction to an ignored frame would show up
        // in its place.
        auto source = platform::createDeviceEventSource();
        const std::string path = mouse.mainPath();
        host::Device dev(path);
        for (const auto& frame : c.ignored) EXPECT_EQ(dev.send(frame), 65);
        EXPECT_EQ(dev.reply(1), std::nullopt);
        // The first thing that happens on the bus is what the real switch does.
        EXPECT_EQ(dev.send(c.enter), 65);
        expectRemoval(*source, path);
        EXPECT_EQ(mouse.recording().bootloaderEntries, 1u);
        // Ignored frames are recorded as well. The count is 4 + 1 = 5 for DCDU and 5 + 1 = 6 for
        // 23DG, with the real switch as the last one.
        EXPECT_EQ(mouse.recording().frames.size(), c.ignored.size() + 1);
    }
}

TEST_F(EmulatedDeviceTest, BootloaderThatAppearsLateOrNever) {
    {
        emu::Scenario late;
        late.switchDelayMs = 300;
        EmulatedDevice mouse(bus, UpdateTarget::Mouse, 0, 0x0100, late);
        mouse.connect();
        auto source = platform::createDeviceEventSource();
        const std::string path = mouse.mainPath();
        host::Device dev(path);
        // Taken before the send, so the time measured below includes the whole delay. Taken
        // afterwards, it could come out slightly short of 300 ms.
        const auto sent = std::chrono::steady_clock::now();
        dev.send(host::command(host::kDcdu, 0xFF00));
        expectRemoval(*source, path);
        expectArrival(*source, {0x3A20, 0xB002, 0, 0x0100});
        EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
    }
    bus.reset();
    {
        emu::Scenario never;
        never.bootloaderNeverAppears = true;
        EmulatedDevice mouse(bus, UpdateTarget::Mouse, 4, 0x0100, never);
        mouse.connect();
        auto source = platform::createDeviceEventSource();
        const std::string path = mouse.mainPath();
        host::Device dev(path);
        dev.send(host::dg23Switch(dg23EntryCode));
        expectRemoval(*source, path);
        ASSERT_TRUE(mouse.waitForMode(Mode::Off, kLong));
        // Absence can be checked for a limited time only. The earlier wait for Mode::Off already
        // shows that the device has settled and is not merely slow.
        EXPECT_EQ(nextEvent(*source, 300ms), std::nullopt);
        EXPECT_TRUE(enumerate(0x3A20, 0xB000).empty());
        // Plugged in again, it is found in its bootloader.
        mouse.connect();
        expectArrival(*source, {0x3A20, 0xB000, 0, 0x0100});
    }
}

TEST_F(EmulatedDeviceTest, DisconnectCancelsAPendingReturn) {
    emu::Scenario scenario;
    // Long enough for disconnect() to come while the device is off the bus and its return is still
    // pending.
    scenario.switchDelayMs = 200;
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 0, 0x0100, scenario);
    mouse.connect();
    auto source = platform::createDeviceEventSource();
    const std::string path = mouse.mainPath();
    {
        host::Device dev(path);
        dev.send(host::command(host::kDcdu, 0xFF00));
    }
    mouse.disconnect();
    EXPECT_EQ(mouse.mode(), Mode::Off);
    expectRemoval(*source, path);
    // Waits twice the switch delay, so a return that had not been cancelled would fall inside the
    // window.
    EXPECT_EQ(nextEvent(*source, 400ms), std::nullopt) << "the bootloader does not come back";
    mouse.connect();
    // The switch itself was not undone by the disconnect: the device comes up as a bootloader when
    // it is plugged in again.
    expectArrival(*source, {0x3A20, 0xB002, 0, 0x0100});
}

// ---- Finish: which firmware comes back --------------------------------------

TEST_F(EmulatedDeviceTest, FinishBootsTheNewFirmwareOnlyAfterAGoodImage) {
    const auto image = host::randomImage(1000, 7);  // 16 frames, the last with 40 bytes
    const auto frames = host::dataFrames(image);
    auto zeroFilled = frames;
    // The last frame holds 40 image bytes, and this clears the 24 behind them that would otherwise
    // repeat the previous frame. The image bytes stay right, yet the update must be refused, so a
    // matching image alone is not enough.
    std::fill(zeroFilled.back().begin() + 40, zeroFilled.back().end(), 0);
    const host::Frame start = host::command(host::kDcdu, 0x0100);
    const host::Frame length = host::command(host::kDcdu, 0x0200, 1000);
    const host::Frame end = host::command(host::kDcdu, 0x0300);
    const host::Frame finish = host::command(host::kDcdu, 0x0400);
    // Wraps the data in a full conversation. The length announced is 1000 whatever data is given,
    // so with the last frame missing the device has received 960 of the promised bytes.
    auto script = [&](const std::vector<host::Frame>& data) {
        std::vector<host::Frame> all{start, length};
        all.insert(all.end(), data.begin(), data.end());
        all.push_back(end);
        all.push_back(finish);
        return all;
    };
    const struct {
        const char* name;
        std::vector<host::Frame> sent;
        bool updates;
    } cases[] = {
        {"complete image", script(frames), true},
        {"Finish right after Start", {start, finish}, false},
        {"last frame missing", script({frames.begin(), frames.end() - 1}), false},
        {"final frame zero-filled", script(zeroFilled), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a bus of its own, with the paths counted from zero and nothing left over
        // from the previous device.
        bus.reset();
        emu::Scenario scenario;
        scenario.newFirmwareVersion = 0x0250;
        scenario.expectedImages = {image};
        // Row 11 is a bootloader row, so the device is in its bootloader as soon as it is
        // connected and needs no switch first.
        EmulatedDevice mouse(bus, UpdateTarget::Mouse, 11, 0x0120, scenario);
        mouse.connect();
        auto source = platform::createDeviceEventSource();
        const std::string bootPath = mouse.mainPath();
        {
            host::Device dev(bootPath);
            // The replies are left unread. The device does not wait for the host to fetch them, so
            // the whole script can be sent in one go.
            for (const auto& f : c.sent) EXPECT_EQ(dev.send(f), 65);
        }
        expectRemoval(*source, bootPath);
        if (c.updates) {
            expectArrival(*source, {0x3A1F, 0x1001, 2, 0x0250});
            EXPECT_EQ(mouse.firmwareVersion(), 0x0250);
        } else {
            // After a refused image the device restarts into its bootloader and keeps its old
            // version, 0x0120, so the host can try again.
            expectArrival(*source, {0x3A20, 0xB002, 0, 0x0100});
            EXPECT_EQ(mouse.firmwareVersion(), 0x0120);
        }
        EXPECT_TRUE(mouse.waitForMode(c.updates ? Mode::Normal : Mode::Bootloader, kLong));
        // Counts the Finish commands carried out, whether or not the new firmware boots. The
        // version and the mode tell the two outcomes apart.
        EXPECT_EQ(mouse.recording().finishes, 1u);
    }
}

// ---- Faults: the host sees each one -----------------------------------------

struct FaultCase {
    const char* name;
    bool dcdu;
    emu::Fault fault;
    // Named by the host script with image and frame counted from 1: "data 1.2" is the second frame
    // of the first image and "length 2" the length of the second image.
    const char* step;  // where the host script stops
    // The check that failed at that step. It has to match as well, because one step can fail in
    // several ways: "end 1" may stop on the status, the checksum, the tag or a missing reply.
    const char* why;
};

class FaultTest : public EmulatedDeviceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, HostScriptFailsAtTheFaultyStep) {
    const FaultCase& c = GetParam();
    emu::Scenario scenario;
    scenario.faults = {c.fault};
    // Mouse bootloader rows: 11 DCDU, 10 23DG.
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, c.dcdu ? 11 : 10, 0x0100, scenario);
    mouse.connect();
    // The images have 16, 11 and 5 frames. Each must stay longer than the highest frame number
    // that a fault below names, or the fault would not take place and the script would succeed.
    const std::vector<std::vector<uint8_t>> images =
        c.dcdu ? std::vector<std::vector<uint8_t>>{host::randomImage(1000, 8)}
               : std::vector<std::vector<uint8_t>>{host::randomImage(700, 9),
                                                   host::randomImage(300, 10)};
    host::Device dev(mouse.mainPath());
    ASSERT_TRUE(dev.ok());
    // The host waits 100 ms for a reply. The delayed replies below come after 1500 ms, so the
    // script sees them as missing.
    const host::Outcome outcome = host::runUpdate(dev, c.dcdu, images, 100);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.why, c.why);
}

// Fills in the fields that most cases leave alone. The offset matters to WrongAck: -1 acknowledges
// frame 2 as 1, and +1 acknowledges frame 1 as 2.
emu::Fault fault(FaultKind kind, emu::Step step, unsigned delayMs = 0, int ackOffset = -1) {
    return emu::Fault{kind, step, delayMs, ackOffset};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultTest,
    ::testing::Values(
        FaultCase{"DcduNoReplyToStart", true, fault(FaultKind::NoReply, emu::onCommand(0x0100)),
                  "Start", "no reply"},
        FaultCase{"DcduStatusZeroOnLength", true,
                  fault(FaultKind::StatusZero, emu::onCommand(0x0200)), "length 1", "status"},
        FaultCase{"DcduStatusZeroOnEnd", true, fault(FaultKind::StatusZero, emu::onCommand(0x0300)),
                  "end 1", "status"},
        FaultCase{"DcduWrongTag", true, fault(FaultKind::WrongTag, emu::onCommand(0x0100)), "Start",
                  "tag"},
        FaultCase{"DcduWrongCommandWord", true,
                  fault(FaultKind::WrongCommandWord, emu::onCommand(0x0200)), "length 1",
                  "command"},
        FaultCase{"DcduChecksumSwapped", true,
                  fault(FaultKind::SwapChecksum, emu::onCommand(0x0300)), "end 1", "checksum"},
        FaultCase{"DcduReplyTooLate", true,
                  fault(FaultKind::DelayReply, emu::onCommand(0x0300), 1500), "end 1", "no reply"},
        // A report during the data is read as the end reply.
        FaultCase{"DcduUnsolicitedDuringData", true,
                  fault(FaultKind::Unsolicited, emu::onDataFrame(3)), "end 1", "tag"},
        FaultCase{"Dg23NoReplyToStart", false, fault(FaultKind::NoReply, emu::onCommand(0xFF01)),
                  "Start", "no reply"},
        FaultCase{"Dg23NoAck", false, fault(FaultKind::NoReply, emu::onDataFrame(2)), "data 1.2",
                  "no reply"},
        FaultCase{"Dg23AckRepeatsThePrevious", false,
                  fault(FaultKind::WrongAck, emu::onDataFrame(2), 0, -1), "data 1.2", "ack"},
        FaultCase{"Dg23FirstAckNumberedTwo", false,
                  fault(FaultKind::WrongAck, emu::onDataFrame(1), 0, +1), "data 1.1", "ack"},
        FaultCase{"Dg23NoAckInSecondImage", false,
                  fault(FaultKind::NoReply, emu::onDataFrame(1, 2)), "data 2.1", "no reply"},
        FaultCase{"Dg23StatusZeroOnSecondLength", false,
                  fault(FaultKind::StatusZero, emu::onCommand(0xFF05)), "length 2", "status"},
        FaultCase{"Dg23WrongTagOnFirstEnd", false,
                  fault(FaultKind::WrongTag, emu::onCommand(0xFF03)), "end 1", "tag"},
        FaultCase{"Dg23WrongCommandWord", false,
                  fault(FaultKind::WrongCommandWord, emu::onCommand(0xFF01)), "Start", "command"},
        FaultCase{"Dg23ChecksumSwapped", false,
                  fault(FaultKind::SwapChecksum, emu::onCommand(0xFF06)), "end 2", "checksum"},
        FaultCase{"Dg23ReplyTooLate", false,
                  fault(FaultKind::DelayReply, emu::onCommand(0xFF02), 1500), "length 1",
                  "no reply"},
        FaultCase{"Dg23UnsolicitedBeforeAReply", false,
                  fault(FaultKind::Unsolicited, emu::onCommand(0xFF05)), "length 2", "tag"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmulatedDeviceTest, ADelayedReplyIsReadableOnlyAfterItsDelay) {
    emu::Scenario scenario;
    scenario.faults = {fault(FaultKind::DelayReply, emu::onCommand(0x0100), 300)};
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 11, 0x0100, scenario);
    mouse.connect();
    host::Device dev(mouse.mainPath());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(dev.send(host::command(host::kDcdu, 0x0100)), 65);
    // The read may wait 5 s, far more than the delay, so the reply is received. The check on the
    // elapsed time then shows that it was not readable early.
    EXPECT_EQ(dev.reply(5000), expectedReply(host::kDcdu, 0x0100, {0x01}));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
}

// Dropping off mid-data: the frames after it are lost and the host's next
// write or read fails; the device stays away until plugged in again.
TEST_F(EmulatedDeviceTest, DroppingOffInTheMiddleOfTheData) {
    const struct {
        const char* name;
        bool dcdu;
        // Left empty where the step depends on timing. With 23DG the step is fixed, because the
        // host waits for each acknowledgement and the one for frame 6 does not come.
        std::vector<std::string> steps;  // where the host may notice
    } cases[] = {
        // DCDU writes go on until the node is gone, so the host notices at a
        // later data frame's write or at Image end.
        {"DCDU", true, {}},
        {"23DG", false, {"data 1.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bus.reset();
        emu::Scenario scenario;
        scenario.faults = {fault(FaultKind::DropOff, emu::onDataFrame(6))};
        EmulatedDevice mouse(bus, UpdateTarget::Mouse, c.dcdu ? 11 : 10, 0x0100, scenario);
        mouse.connect();
        auto source = platform::createDeviceEventSource();
        const std::string path = mouse.mainPath();
        // 4000 bytes make 63 DCDU frames, which leaves many writes after the sixth for the host to
        // run into the missing device.
        const std::vector<std::vector<uint8_t>> images =
            c.dcdu ? std::vector<std::vector<uint8_t>>{host::randomImage(4000, 11)}
                   : std::vector<std::vector<uint8_t>>{host::randomImage(700, 12),
                                                       host::randomImage(300, 13)};
        host::Device dev(path);
        const host::Outcome outcome = host::runUpdate(dev, c.dcdu, images, 100);
        EXPECT_FALSE(outcome.ok);
        if (!c.steps.empty()) {
            EXPECT_EQ(outcome.step, c.steps[0]);
        }
        // Which of the three it is depends on when the node disappears: before a write, during a
        // read, or late enough that the read merely times out.
        EXPECT_TRUE(outcome.why == "write" || outcome.why == "read" || outcome.why == "no reply")
            << outcome.step << ": " << outcome.why;
        expectRemoval(*source, path);
        ASSERT_TRUE(mouse.waitForMode(Mode::Off, kLong));
        const emu::Recording rec = mouse.recording();
        ASSERT_EQ(rec.images.size(), 1u);
        // The sixth frame triggers the drop and is not counted as received. The unfinished image
        // is still in the recording, with the five frames before it.
        EXPECT_EQ(rec.images[0].framesReceived, 5u);
        EXPECT_EQ(nextEvent(*source, 200ms), std::nullopt) << "it stays away";
        mouse.connect();
        // Plugged in again, the device is still in its bootloader. The cast is needed because a
        // conditional on a run-time value has type int, and narrowing it to uint16_t inside braces
        // would not compile.
        expectArrival(*source,
                      {0x3A20, static_cast<uint16_t>(c.dcdu ? 0xB002 : 0xB000), 0, 0x0100});
    }
}

TEST_F(EmulatedDeviceTest, DroppingOffAtFinishNeverBootsTheNewFirmware) {
    const auto image = host::randomImage(1000, 14);
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0300;
    scenario.faults = {fault(FaultKind::DropOff, emu::onCommand(0x0400))};
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 11, 0x0100, scenario);
    mouse.connect();
    auto source = platform::createDeviceEventSource();
    const std::string path = mouse.mainPath();
    {
        host::Device dev(path);
        const host::Outcome outcome = host::runUpdate(dev, true, {image}, 100);
        // Finish has no answer, so the host cannot tell this run from a good one. What went wrong
        // shows only on the bus, where the device stays away.
        EXPECT_TRUE(outcome.ok) << "the drop comes after the last reply";
    }
    expectRemoval(*source, path);
    ASSERT_TRUE(mouse.waitForMode(Mode::Off, kLong));
    EXPECT_EQ(nextEvent(*source, 200ms), std::nullopt);
    EXPECT_EQ(mouse.firmwareVersion(), 0x0100);
    // The drop takes the place of the command: the Finish is not counted, and the version stays as
    // it was although the whole image had arrived.
    EXPECT_EQ(mouse.recording().finishes, 0u);
}

// ---- Interfaces, unsolicited reports, timing ----------------------------------

TEST_F(EmulatedDeviceTest, TwoCollectionsOnTheMatchingInterfaceBesidePointerAndKeyboard) {
    emu::DeviceOptions options;
    options.matchingNodes = 2;
    // Given in reverse on purpose. The entries below still come as interfaces 0, 1, 2, 2, so the
    // order on the bus follows the interface numbers and not this list.
    options.extraInterfaces = {1, 0};
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 2, 0x0111, {}, options);
    mouse.connect();
    const SupportedDevice& row = mouseTable[2];
    const auto entries = enumerate(row.vendorId, row.productId);
    ASSERT_EQ(entries.size(), 4u);
    // Usage page 0x0001 is the HID Generic Desktop page, where usage 0x0002 is a mouse and 0x0006
    // a keyboard. The two collections of interface 2 share a vendor-defined page and differ in
    // their usage.
    const struct {
        int interfaceNumber;
        uint16_t usagePage, usage;
    } expected[] = {
        {0, 0x0001, 0x0002}, {1, 0x0001, 0x0006}, {2, 0xFF00, 0x0001}, {2, 0xFF00, 0x0002}};
    int matching = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].interfaceNumber, expected[i].interfaceNumber) << i;
        EXPECT_EQ(entries[i].usagePage, expected[i].usagePage) << i;
        EXPECT_EQ(entries[i].usage, expected[i].usage) << i;
        EXPECT_EQ(entries[i].release, 0x0111);
        matching += matchesRow(row, row.vendorId, row.productId, entries[i].interfaceNumber);
    }
    EXPECT_EQ(matching, 2) << "both collections match the row";
    // With two matching collections the main path is the first of them, at index 2 behind the two
    // extra interfaces.
    EXPECT_EQ(mouse.mainPath(), entries[2].path);
}

TEST_F(EmulatedDeviceTest, PermissionDeniedAndNamelessNodes) {
    emu::DeviceOptions options;
    options.permissionDenied = true;
    options.noDescription = true;
    EmulatedDevice dongle(bus, UpdateTarget::Dongle, 0, 0x0100, {}, options);
    auto source = platform::createDeviceEventSource();
    dongle.connect();
    // The arrival is announced although the node cannot be opened. A host thus learns of the
    // device and meets the refusal only when it opens the path.
    auto e = nextEvent(*source);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->description, std::nullopt);
    EXPECT_EQ(hid_open_path(e->path.c_str()), nullptr);
}

TEST_F(EmulatedDeviceTest, UnsolicitedReportReachesTheHost) {
    EmulatedDevice dongle(bus, UpdateTarget::Dongle, 2, 0x0100);
    dongle.connect();
    host::Device dev(dongle.mainPath());
    // Shows that nothing was queued beforehand, so the report read below comes from
    // sendUnsolicited().
    EXPECT_EQ(dev.reply(1), std::nullopt);
    dongle.sendUnsolicited();
    const auto report = dev.reply(1000);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(
        std::equal(report->begin(), report->end(), EmulatedDevice::unsolicitedReport().begin()));
}

TEST_F(EmulatedDeviceTest, TimingModelPacesWritesAndDelaysReplies) {
    emu::Scenario scenario;
    scenario.timingModel = true;
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 11, 0x0100, scenario);
    mouse.connect();
    // The scenario's flag has to reach the bus as the interface's pacing setting, because it is
    // the bus that spaces out the writes. A device that kept the flag to itself would delay its
    // replies but accept writes at once.
    ASSERT_TRUE(bus.specOf(mouse.mainPath())->fullSpeedPacing);
    host::Device dev(mouse.mainPath());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(dev.send(host::command(host::kDcdu, 0x0100)), 65);
    EXPECT_EQ(dev.reply(1000), expectedReply(host::kDcdu, 0x0100, {0x01}));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 1ms) << "readable 1 ms after acceptance";
    // The timing model changes timing only: a whole update still succeeds.
    const host::Outcome outcome = host::runUpdate(dev, true, {host::randomImage(640, 15)}, 1000);
    EXPECT_TRUE(outcome.ok) << outcome.step << ": " << outcome.why;
}

TEST_F(EmulatedDeviceTest, OutOfOrderCommandsAreRefusedWithStatusZero) {
    EmulatedDevice mouse(bus, UpdateTarget::Mouse, 10, 0x0100);  // 23DG bootloader
    mouse.connect();
    host::Device dev(mouse.mainPath());
    // The order of the rows matters, as the device carries its state from one to the next. The
    // second row is in order and makes the third a question of the missing first image, not of a
    // missing Start.
    const struct {
        uint16_t word;
        uint8_t status;
    } script[] = {
        {0xFF02, 0x00},  // length before Start
        {0xFF01, 0x01},  // Start
        {0xFF05, 0x00},  // second image before the first
        {0xFF04, 0x00},  // no such command
    };
    for (const auto& s : script) {
        // Every command carries the length 640, including those that have no use for one, so the
        // order of the commands alone decides the status.
        ASSERT_EQ(dev.send(host::command(host::kDg23, s.word, 640)), 65);
        // A refusal repeats the tag and the command word it answers, even for a word that is no
        // command. The host can therefore tell which command was turned down.
        EXPECT_EQ(dev.reply(1000), expectedReply(host::kDg23, s.word, {s.status}))
            << std::hex << s.word;
    }
    // One entry for each answer with status 0. The accepted Start adds none.
    EXPECT_EQ(mouse.recording().protocolErrors.size(), 3u);
}

}  // namespace
