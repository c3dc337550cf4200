// Debian's unmodified fwupdtool over emulated devices: it loads this build's
// plugin (FWUPD_LIBDIR_PKG) and quirks (FWUPD_DATADIR_QUIRKS), and runs as a
// child of the test process, which made the testbed and serves the devices.

#include <algorithm>

#include "tests/fwupd/umockdev/fwupd_fixture.h"

namespace {

using namespace fwupd_test;

using ToolRun = ChildRun;

class FwupdToolTest : public FwupdTest {
protected:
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
        fwupdEnvironment(child);
        const pid_t pid = child.start();
        EXPECT_GT(pid, 0) << "fwupdtool did not start";
        return pid;
    }

    ToolRun finish(pid_t pid, std::chrono::seconds limit = 120s) {
        ToolRun run;
        run.code = reap(pid, limit);
        run.output = readAll(state_ + "/output");
        return run;
    }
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

// Every key of the quirk file is needed: a section without one of them is a
// device the plugin refuses at probe, saying which key, instead of guessing.
TEST_F(FwupdToolTest, AQuirkSectionMissingAKeyIsRefusedAtProbe) {
    struct KeyCase {
        const char* key;
        UpdateTarget target;
        uint8_t dcduFamily;
        uint16_t version;
    };
    const KeyCase cases[] = {
        {"ZorvikTarget", Mouse, 1, 0x1010},
        {"ZorvikFamily", Mouse, 1, 0x1010},
        {"ZorvikUpdateInterface", Mouse, 1, 0x1010},
        {"ZorvikEntryCode", Dongle, 0, 0x0120},
    };
    std::ifstream in(std::string(ZORVIK_FWUPD_QUIRK_DIR) + "/zorvik.quirk");
    const std::string quirk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(quirk.empty());
    quirkDir_ = state_ + "/quirks";
    ASSERT_EQ(::mkdir(quirkDir_.c_str(), 0700), 0);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        devices_.clear();
        // The key's lines dropped from every section.
        std::istringstream lines(quirk);
        std::string line, edited;
        while (std::getline(lines, line))
            if (line.rfind(std::string(c.key) + " =", 0) != 0) edited += line + "\n";
        ASSERT_NE(edited, quirk);
        std::ofstream(quirkDir_ + "/zorvik.quirk") << edited;
        plug(emu::firstNormalRow(c.target, c.dcduFamily), c.version, {});
        const ToolRun run = tool({"-vv", "get-devices", "--json"}, 60s);
        char version[8];
        std::snprintf(version, sizeof version, "%04X", c.version);
        EXPECT_EQ(run.output.find(std::string("\"Version\" : \"") + version + "\""),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(std::string("no ") + c.key + " quirk"), std::string::npos)
            << run.output;
    }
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

class FwupdInstallTest : public FwupdToolTest, public ::testing::WithParamInterface<InstallCase> {};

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
        // end after fwupd's re-enumeration bound: whichever comes first words
        // the end.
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

    const ChildRun product = runProduct("mouse");
    EXPECT_EQ(product.code, 8) << product.output;
    EXPECT_NE(product.output.find("(pid " + std::to_string(fwupd) + ")"), std::string::npos)
        << product.output;

    const ToolRun run = finish(fwupd);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(device.firmwareVersion(), 0x1016);
    EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    EXPECT_TRUE(device.recording().protocolErrors.empty());
}

// Two mice of a kind, on two ports: each is switched, written and restarted on
// its own port, one after the other.
TEST_F(FwupdToolTest, TwoMiceOfAKindAreEachUpdatedOnTheirOwnPort) {
    emu::EmulatedDevice& first =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    emu::EmulatedDevice& second =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    ASSERT_NE(first.portPath(), second.portPath());
    const ToolRun run = tool({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    EXPECT_EQ(run.code, 0) << run.output;
    for (emu::EmulatedDevice* mouse : {&first, &second}) {
        EXPECT_TRUE(mouse->waitForMode(emu::Mode::Normal, 5s));
        EXPECT_EQ(mouse->firmwareVersion(), 0x1016);
        const emu::Recording recording = mouse->recording();
        EXPECT_EQ(recording.bootloaderEntries, 1u);
        EXPECT_EQ(recording.firmwareUpdates, 1u);
        EXPECT_TRUE(recording.protocolErrors.empty());
    }
}

// The switched mouse never comes back on its port, while another mouse in its
// bootloader turns up on another: that one is not the switched one and is
// never written; the update fails.
TEST_F(FwupdToolTest, ABootloaderOnAnotherPortIsNeverWritten) {
    emu::Scenario lost = updatingTo(0x1016, Mouse, 1);
    lost.bootloaderNeverAppears = true;
    emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, lost);
    const pid_t fwupd = start({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    ASSERT_TRUE(waitUntil([&] { return mouse.recording().bootloaderEntries == 1; }, 60s));
    emu::EmulatedDevice& other =
        plug(emu::bootloaderRowOf(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    ASSERT_NE(other.portPath(), mouse.portPath());
    const ToolRun run = finish(fwupd);
    EXPECT_NE(run.code, 0) << run.output;
    const emu::Recording recording = other.recording();
    EXPECT_TRUE(recording.frames.empty()) << recording.frames.size() << " frames\n" << run.output;
    EXPECT_EQ(recording.finishes, 0u);
    EXPECT_EQ(other.mode(), emu::Mode::Bootloader);
}

// Input the bootloader sends unasked before Start is dropped, up to 256
// reports; more than that and the update stops before Start is written.
struct StrayCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    unsigned pending;
    const char* cab;
    uint16_t to;
    bool succeeds;
};

class FwupdStrayInputTest : public FwupdToolTest,
                            public ::testing::WithParamInterface<StrayCase> {};

TEST_P(FwupdStrayInputTest, IsDrainedBeforeStart) {
    const StrayCase& c = GetParam();
    emu::Scenario scenario = updatingTo(c.to, c.target, c.dcduFamily);
    scenario.pendingAtBootloader = c.pending;
    emu::EmulatedDevice& device =
        plug(emu::firstNormalRow(c.target, c.dcduFamily), 0x0101, scenario);
    const ToolRun run = tool({"install", cabinet(c.cab), "-y"});
    const emu::Recording recording = device.recording();
    if (c.succeeds) {
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
        EXPECT_EQ(device.firmwareVersion(), c.to);
        EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    } else {
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(
            run.output.find("Start: the device kept sending input: 256 reports before the command"),
            std::string::npos)
            << run.output;
        EXPECT_EQ(std::count_if(
                      recording.frames.begin(), recording.frames.end(),
                      [](const emu::ReceivedFrame& f) { return f.mode == emu::Mode::Bootloader; }),
                  0);
    }
    EXPECT_TRUE(recording.protocolErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FwupdStrayInputTest,
    ::testing::Values(
        StrayCase{"OneDcdu", Mouse, 1, 1, "zorvik-mouse-dcdu-1016.cab", 0x1016, true},
        StrayCase{"One23dg", Dongle, 0, 1, "zorvik-dongle-23dg-0125.cab", 0x0125, true},
        StrayCase{"All256Dcdu", Mouse, 1, 256, "zorvik-mouse-dcdu-1016.cab", 0x1016, true},
        StrayCase{"FloodDcdu", Mouse, 1, 257, "zorvik-mouse-dcdu-1016.cab", 0x1016, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A well-formed payload whose image is shorter than the mouse's bootloader
// takes: refused before the mouse is switched, so nothing is written and no
// Finish is sent.
TEST_F(FwupdToolTest, AnImageOfTheWrongLengthIsRefusedBeforeDetach) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;  // any complete image would do
    emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
    // The payload's header (fu-zorvik-firmware.c): "ZVKF", format 1, the
    // mouse, DCDU, one image, version 1016, then its 64 bytes.
    std::vector<uint8_t> payload = {'Z', 'V', 'K', 'F', 1, 0, 1, 1, 0x16, 0x10,
                                    0,   0,   64,  0,   0, 0, 0, 0, 0,    0};
    for (uint8_t i = 0; i < 64; ++i) payload.push_back(i);
    const std::string path = state_ + "/short.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()),
               static_cast<std::streamsize>(payload.size()));
    // The GUID of HIDRAW\VEN_3A1F&DEV_1001.
    const ToolRun run = tool({"install-blob", path, "845fdec7-49c5-5bb4-a47a-2a160ce5d330"});
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("image 1 has 64 bytes, the mouse takes 119952"), std::string::npos)
        << run.output;
    const emu::Recording recording = mouse.recording();
    EXPECT_TRUE(recording.frames.empty()) << recording.frames.size() << " frames";
    EXPECT_EQ(recording.finishes, 0u);
    EXPECT_EQ(mouse.mode(), emu::Mode::Normal);
}

// Another program holding the node's flock (opened for reading and writing,
// as the product does) stops fwupd before it writes anything, and fwupd names
// the holder from the kernel's record of the lock. Once the holder is gone,
// fwupd holds nothing and the update goes through.
TEST_F(FwupdToolTest, AHolderOfTheNodesFlockIsRefusedByItsPid) {
    emu::EmulatedDevice& device =
        plug(emu::firstNormalRow(Dongle, 0), 0x0120, updatingTo(0x0125, Dongle, 0));
    {
        const FlockHolder holder(device.mainPath(), state_ + "/held");
        ASSERT_TRUE(holder.held());
        const ToolRun run = tool({"install", cabinet("zorvik-dongle-23dg-0125.cab"), "-y"});
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("bootloader entry: the dongle is being updated by another "
                                  "program (pid " +
                                  std::to_string(holder.pid()) + ")"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(device.recording().frames.empty());
    }
    const ToolRun again = tool({"install", cabinet("zorvik-dongle-23dg-0125.cab"), "-y"});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_TRUE(device.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(device.firmwareVersion(), 0x0125);
}

// Anyone may bind the abstract name the claim once used: it changes nothing.
TEST_F(FwupdToolTest, ASquatterOnTheOldClaimNameChangesNothing) {
    const OldNameSquatter squatter("mouse");
    ASSERT_TRUE(squatter.bound());
    emu::EmulatedDevice& mouse =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    const ToolRun run = tool({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
}

}  // namespace
