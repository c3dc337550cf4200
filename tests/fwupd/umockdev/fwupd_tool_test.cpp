// Debian's unmodified fwupdtool over emulated devices: it loads this build's
// plugin (FWUPD_LIBDIR_PKG) and quirks (FWUPD_DATADIR_QUIRKS), and runs as a
// child of the test process, which made the testbed and serves the devices.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_device.h"
#include "platform/device_claim.h"
#include "tests/support/spawn.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/image_store.h"

namespace {

using namespace umockdev_test;
using namespace std::chrono_literals;

struct ToolRun {
    int code = -1;
    std::string output;  // stdout and stderr
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string cabinet(const std::string& name) {
    return std::string(ZORVIK_FWUPD_CAB_DIR) + "/" + name;
}

// The images the product carries, which the emulated bootloader insists on.
std::vector<std::vector<uint8_t>> productImages(UpdateTarget target, uint8_t dcduFamily) {
    std::vector<std::vector<uint8_t>> images;
    for (int n = 1; n <= (dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(target, dcduFamily, n);
        images.emplace_back(image.data, image.data + image.length);
    }
    return images;
}

class FwupdToolTest : public UmockdevTest {
protected:
    void SetUp() override {
        UmockdevTest::SetUp();
        char dir[] = "/tmp/zorvik-fwupd-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        state_ = dir;
        for (const char* sub : {"/var", "/etc", "/cache", "/lock"})
            ASSERT_EQ(::mkdir((state_ + sub).c_str(), 0700), 0);
        // fwupd's own configuration, without the remotes a test has no use for.
        ASSERT_EQ(std::system(("cp -r /etc/fwupd " + state_ + "/etc/ && rm -f " + state_ +
                               "/etc/fwupd/remotes.d/*")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        devices_.clear();
        if (!state_.empty()) [[maybe_unused]] int rc = std::system(("rm -rf " + state_).c_str());
    }

    emu::EmulatedDevice& plug(const SupportedDevice& row, uint16_t version, emu::Scenario scenario) {
        devices_.push_back(
            std::make_unique<emu::EmulatedDevice>(attachment(), row, version, std::move(scenario)));
        devices_.back()->connect();
        return *devices_.back();
    }

    // fwupdtool with `args`; its output, and its exit status (-1 when it had
    // to be killed).
    ToolRun tool(std::vector<std::string> args, std::chrono::seconds limit = 120s) {
        return finish(start(std::move(args)), limit);
    }

    // fwupdtool started with `args`, its output going to state_/output.
    pid_t start(std::vector<std::string> args) {
        const std::string out = state_ + "/output";
        args.insert(args.begin(), {ZORVIK_FWUPDTOOL, "--plugins", "zorvik", "--no-reboot-check"});
        // fwupd's own debug log, when a failure needs it.
        if (std::getenv("ZORVIK_FWUPD_VERBOSE")) args.insert(args.begin() + 1, "-vv");
        // Descriptor numbers of its own: umockdev names each process's
        // uevent socket after the descriptor's number.
        spawn_test::Spawn child(std::move(args));
        child.writeTo(1, out).dup(1, 2).padTo(19);
        child.env(std::string("FWUPD_LIBDIR_PKG=") + ZORVIK_FWUPD_PLUGIN_DIR)
            .env(std::string("FWUPD_DATADIR_QUIRKS=") + ZORVIK_FWUPD_QUIRK_DIR)
            .env("FWUPD_LOCALSTATEDIR=" + state_ + "/var")
            .env("FWUPD_SYSCONFDIR=" + state_ + "/etc")
            .env("FWUPD_CACHEDIR=" + state_ + "/cache")
            .env("FWUPD_LOCKDIR=" + state_ + "/lock");
        const pid_t pid = child.start();
        EXPECT_GT(pid, 0) << "fwupdtool did not start";
        return pid;
    }

    ToolRun finish(pid_t pid, std::chrono::seconds limit = 120s) {
        const std::string out = state_ + "/output";
        ToolRun run;
        if (pid <= 0) return run;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                run.output = readAll(out);
                return run;
            }
            std::this_thread::sleep_for(20ms);
        }
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = readAll(out);
        return run;
    }

    std::string state_;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices_;
};

TEST_F(FwupdToolTest, GetDevicesListsVersionsGuidsAndABootloader) {
    plug(emu::firstNormalRow(Mouse, 1), 0x1010, {});
    plug(emu::bootloaderRowOf(Dongle, 0), 0x0100, {});
    const ToolRun run = tool({"get-devices", "--json"}, 60s);
    ASSERT_EQ(run.code, 0) << run.output;
    // The mouse at 1010 with the GUID of HIDRAW\VEN_3A1F&DEV_1001, and the
    // 23DG dongle's bootloader (HIDRAW\VEN_3A20&DEV_B001).
    EXPECT_NE(run.output.find("\"Version\" : \"1010\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("HIDRAW\\\\VEN_3A1F&DEV_1001"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("HIDRAW\\\\VEN_3A20&DEV_B001"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("is-bootloader"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"VersionFormat\" : \"plain\""), std::string::npos) << run.output;
}

struct InstallCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    bool inBootloader;
    uint16_t from;
    uint16_t to;
    const char* cab;
};

class FwupdInstallTest : public FwupdToolTest,
                         public ::testing::WithParamInterface<InstallCase> {};

TEST_P(FwupdInstallTest, EndsAtTheNewVersionWithItsImagesWrittenOnce) {
    const InstallCase& c = GetParam();
    emu::Scenario scenario;
    scenario.newFirmwareVersion = c.to;
    scenario.expectedImages = productImages(c.target, c.dcduFamily);
    const SupportedDevice& row = c.inBootloader ? emu::bootloaderRowOf(c.target, c.dcduFamily)
                                                : emu::firstNormalRow(c.target, c.dcduFamily);
    emu::EmulatedDevice& device = plug(row, c.from, scenario);
    const ToolRun run = tool({"install", cabinet(c.cab), "-y"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(device.firmwareVersion(), c.to);
    const emu::Recording recording = device.recording();
    EXPECT_EQ(recording.firmwareUpdates, 1u);
    EXPECT_TRUE(recording.protocolErrors.empty());
    EXPECT_EQ(recording.bootloaderEntries, c.inBootloader ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cabinets, FwupdInstallTest,
    ::testing::Values(
        InstallCase{"MouseDcdu", Mouse, 1, false, 0x1010, 0x1016, "zorvik-mouse-dcdu-1016.cab"},
        InstallCase{"Dongle23dg", Dongle, 0, false, 0x0120, 0x0125, "zorvik-dongle-23dg-0125.cab"},
        InstallCase{"Mouse23dg", Mouse, 0, false, 0x0101, 0x0125, "zorvik-mouse-23dg-0125.cab"},
        InstallCase{"DongleDcdu", Dongle, 1, false, 0x4001, 0x4016, "zorvik-dongle-dcdu-4016.cab"},
        InstallCase{"MouseDcduInBootloader", Mouse, 1, true, 0x1010, 0x1016,
                    "zorvik-mouse-dcdu-1016.cab"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    emu::Fault fault;
    bool neverAppears;
    const char* expected;  // in fwupdtool's output
    const char* cab;
    const char* orExpected = nullptr;  // fwupd's other words for the same end
};

class FwupdFaultTest : public FwupdToolTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FwupdFaultTest, FailsNamingTheStepAndALaterInstallSucceeds) {
    const FaultCase& c = GetParam();
    const uint16_t to = c.dcduFamily ? 0x1016 : 0x0125;
    emu::Scenario faulty;
    faulty.newFirmwareVersion = to;
    faulty.expectedImages = productImages(c.target, c.dcduFamily);
    faulty.bootloaderNeverAppears = c.neverAppears;
    if (!c.neverAppears) faulty.faults = {c.fault};
    emu::EmulatedDevice& device = plug(emu::firstNormalRow(c.target, c.dcduFamily), 0x0101, faulty);
    const ToolRun failed = tool({"install", cabinet(c.cab), "-y"});
    EXPECT_NE(failed.code, 0) << failed.output;
    EXPECT_TRUE(failed.output.find(c.expected) != std::string::npos ||
                (c.orExpected && failed.output.find(c.orExpected) != std::string::npos))
        << failed.output;
    EXPECT_EQ(device.recording().firmwareUpdates, 0u);

    // Replugged, and without the fault, the next install goes through.
    emu::Scenario clean = faulty;
    clean.faults.clear();
    clean.bootloaderNeverAppears = false;
    device.disconnect();
    device.setScenario(clean);
    device.connect();
    const ToolRun again = tool({"install", cabinet(c.cab), "-y"});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(device.firmwareVersion(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FwupdFaultTest,
    ::testing::Values(
        FaultCase{"WrongAck", Dongle, 0,
                  emu::Fault{emu::FaultKind::WrongAck, emu::onDataFrame(40, 1), 0, -1}, false,
                  "data frame 40 of 861 (image 1): acknowledgement for frame 39, expected 40",
                  "zorvik-dongle-23dg-0125.cab"},
        FaultCase{"UnplugMidImage", Mouse, 1,
                  emu::Fault{emu::FaultKind::DropOff, emu::onDataFrame(100, 1), 0, -1}, false,
                  "failed to write-firmware: data frame ", "zorvik-mouse-dcdu-1016.cab"},
        FaultCase{"ChecksumDisputed", Mouse, 1,
                  emu::Fault{emu::FaultKind::SwapChecksum, emu::onCommand(0x0300), 0, -1}, false,
                  "image end: the device's checksum", "zorvik-mouse-dcdu-1016.cab"},
        FaultCase{"ImageRejected", Dongle, 0,
                  emu::Fault{emu::FaultKind::StatusZero, emu::onCommand(0xFF05), 0, -1}, false,
                  "image 2 length: reply with status 0x00, expected 0x01",
                  "zorvik-dongle-23dg-0125.cab"},
        // fwupd's wait for the replug and its removal of the gone device both
        // end after the plugin's 2.2 s: whichever comes first words the end.
        FaultCase{"BootloaderNeverAppears", Mouse, 1, emu::Fault{}, true, "did not come back",
                  "zorvik-mouse-dcdu-1016.cab", "failed to get device before update"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cabinets as a directory remote, as the package installs them for the
// "Vendor (Automatic)" remote: get-updates offers the one of the device's
// family and update applies it.
TEST_F(FwupdToolTest, ADirectoryRemoteOffersAndAppliesTheCabinets) {
    {
        std::ofstream remote(state_ + "/etc/fwupd/remotes.d/zorvik-test.conf");
        remote << "[fwupd Remote]\nEnabled=true\nTitle=Zorvik cabinets\nKind=directory\n"
                  "MetadataURI=file://"
               << ZORVIK_FWUPD_CAB_DIR << "\nApprovalRequired=false\n";
    }
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    scenario.expectedImages = productImages(Mouse, 1);
    emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);

    const ToolRun offered = tool({"get-updates", "--json"}, 60s);
    ASSERT_EQ(offered.code, 0) << offered.output;
    EXPECT_NE(offered.output.find("\"Version\" : \"1016\""), std::string::npos) << offered.output;
    // Not the 23DG mouse's image, nor a dongle's.
    for (const char* other : {"0125", "4016"})
        EXPECT_EQ(offered.output.find(std::string("\"Version\" : \"") + other + "\""),
                  std::string::npos)
            << offered.output;
    EXPECT_EQ(mouse.recording().bootloaderEntries, 0u);

    const ToolRun updated = tool({"update", "-y"});
    EXPECT_EQ(updated.code, 0) << updated.output;
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
    EXPECT_EQ(mouse.recording().firmwareUpdates, 1u);
}

// fwupd writing shuts zorvik-updater out: it exits 8 naming fwupdtool, and
// fwupd's update goes on to the end, the only one the device saw.
TEST_F(FwupdToolTest, ZorvikUpdaterIsShutOutWhileFwupdWrites) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    scenario.expectedImages = productImages(Mouse, 1);
    scenario.timingModel = true;  // a report a millisecond: time to come in mid-image
    emu::EmulatedDevice& device = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
    const pid_t fwupd = start({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    ASSERT_TRUE(waitUntil(
        [&] {
            const emu::Recording recording = device.recording();
            return std::count_if(recording.frames.begin(), recording.frames.end(),
                                 [](const emu::ReceivedFrame& f) {
                                     return f.mode == emu::Mode::Bootloader;
                                 }) > 300;
        },
        60s));

    const std::string err = state_ + "/product-err";
    // Descriptor numbers other than fwupdtool's (umockdev's socket names).
    spawn_test::Spawn productRun({ZORVIK_PRODUCT, "--update", "mouse"});
    productRun.writeTo(2, err).writeTo(1, "/dev/null").padTo(40);
    const pid_t product = productRun.start();
    ASSERT_GT(product, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(product, &status, 0), product);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 8) << readAll(err);
    EXPECT_NE(readAll(err).find("(pid " + std::to_string(fwupd) + ")"), std::string::npos)
        << readAll(err);

    const ToolRun run = finish(fwupd);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(device.firmwareVersion(), 0x1016);
    EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    EXPECT_TRUE(device.recording().protocolErrors.empty());
}

TEST_F(FwupdToolTest, TwoMiceAreRefused) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    emu::EmulatedDevice& first = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
    emu::EmulatedDevice& second = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
    const ToolRun run = tool({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("2 devices listed, expected 1"), std::string::npos) << run.output;
    EXPECT_EQ(first.recording().bootloaderEntries + second.recording().bootloaderEntries, 0u);
}

TEST_F(FwupdToolTest, AClaimHeldElsewhereIsRefusedNamingItsHolder) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0125;
    scenario.expectedImages = productImages(Dongle, 0);
    emu::EmulatedDevice& device = plug(emu::firstNormalRow(Dongle, 0), 0x0120, scenario);
    {
        // The product's own claim: the plugin must meet it under the same name.
        const platform::DeviceClaim claim = platform::DeviceClaim::take("dongle");
        ASSERT_TRUE(claim.held()) << claim.error();
        const ToolRun run = tool({"install", cabinet("zorvik-dongle-23dg-0125.cab"), "-y"});
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("the dongle is being updated by another program (pid " +
                                  std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(device.recording().bootloaderEntries, 0u);
    }
    // fwupd holds nothing once it has refused.
    EXPECT_TRUE(platform::DeviceClaim::take("dongle").held());
}

}  // namespace
