// Debian's unmodified fwupd daemon as its users meet it: on a system bus of
// the test's own (a dbus-daemon with the system bus policy on a private
// socket, no activation), with private state, configuration and cache
// folders, this build's plugin and quirks, the cabinets as a directory
// remote, and python3-dbusmock's polkitd for a caller who is not root. The
// test process's network namespace is its own (tests/fwupd/private_network.cpp)
// and so is its mount namespace (tests/support/); the daemon runs in them, over
// the test's umockdev testbed. It is driven with fwupdmgr.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fwupd/umockdev/fwupd_fixture.h"

namespace {

using namespace fwupd_test;

constexpr const char* kHotplugAction = "org.freedesktop.fwupd.update-hotplug-trusted";

class FwupdDaemonTest : public FwupdTest {
protected:
    void SetUp() override {
        FwupdTest::SetUp();
        if (HasFatalFailure()) return;
        bus_ = "unix:path=" + state_ + "/system_bus_socket";
        {
            std::ofstream remote(state_ + "/etc/fwupd/remotes.d/vendor-directory.conf");
            remote << "[fwupd Remote]\nEnabled=true\nTitle=Vendor (Automatic)\nKind=directory\n"
                      "MetadataURI=file://"
                   << ZORVIK_FWUPD_CAB_DIR << "\nApprovalRequired=false\n";
        }
        // The system bus's own policy, listening on our socket, as root,
        // activating nothing; with the rules of polkit's package, which is
        // not installed, for its stand-in.
        ASSERT_EQ(
            std::system(("sed -e '/<user>/d' -e '/<fork\\/>/d' -e '/<pidfile>/d' "
                         "-e '/<syslog\\/>/d' -e '/<servicehelper>/d' "
                         "-e '/<standard_system_servicedirs\\/>/d' "
                         "-e 's|<includedir>system.d<|<includedir>/usr/share/dbus-1/system.d<|' "
                         "-e 's|<listen>.*</listen>|<listen>" +
                         bus_ +
                         "</listen>|' -e 's|</busconfig>|<policy user=\"root\"><allow "
                         "own=\"org.freedesktop.PolicyKit1\"/></policy><policy "
                         "context=\"default\"><allow "
                         "send_destination=\"org.freedesktop.PolicyKit1\"/></policy>"
                         "</busconfig>|' /usr/share/dbus-1/system.conf > " +
                         state_ + "/system.conf")
                            .c_str()),
            0);
        dbus_ = startHelper({"/usr/bin/dbus-daemon", "--nofork", "--nopidfile",
                             "--config-file=" + state_ + "/system.conf"},
                            "dbus");
        ASSERT_TRUE(waitUntil(
            [&] { return ::access((state_ + "/system_bus_socket").c_str(), F_OK) == 0; }, 20s));
        polkit_ = startHelper(
            {"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "polkitd"}, "polkit");
        ASSERT_TRUE(waitUntil([&] { return hasOwner("org.freedesktop.PolicyKit1"); }, 30s));
        // Only the action a user's hot-plug update needs: a caller asking
        // for another is refused.
        ASSERT_EQ(busCall({"--dest", "org.freedesktop.PolicyKit1", "--object-path",
                           "/org/freedesktop/PolicyKit1/Authority", "--method",
                           "org.freedesktop.DBus.Mock.SetAllowed",
                           std::string("['") + kHotplugAction + "']"})
                      .code,
                  0);

        spawn_test::Spawn daemon({ZORVIK_FWUPD_DAEMON, "-v"});
        // Descriptor numbers of its own, as for fwupdtool (umockdev's
        // uevent sockets are named after them).
        daemon.writeTo(1, state_ + "/daemon.log").dup(1, 2).padTo(19);
        fwupdEnvironment(daemon);
        daemon.env("DBUS_SYSTEM_BUS_ADDRESS=" + bus_);
        daemon_ = daemon.start();
        ASSERT_GT(daemon_, 0);
        ASSERT_TRUE(waitUntil([&] { return hasOwner("org.freedesktop.fwupd"); }, 90s))
            << readAll(state_ + "/daemon.log");
    }

    void TearDown() override {
        for (pid_t* pid : {&daemon_, &polkit_, &dbus_}) {
            if (*pid <= 0) continue;
            ::kill(*pid, SIGTERM);
            if (reap(*pid, 20s) == -1 && std::getenv("ZORVIK_FWUPD_VERBOSE"))
                std::fprintf(stderr, "a helper did not end on SIGTERM\n");
            *pid = -1;
        }
        if (HasFailure()) {
            for (const char* log : {"dbus", "polkit", "daemon"})
                std::fprintf(stderr, "--- %s\n%s", log,
                             readAll(state_ + "/" + log + ".log").c_str());
        }
        FwupdTest::TearDown();
    }

    // A program beside the daemon, outside umockdev (it has no use for it).
    pid_t startHelper(std::vector<std::string> argv, const std::string& log) {
        spawn_test::Spawn child(std::move(argv));
        child.writeTo(1, state_ + "/" + log + ".log").dup(1, 2).padTo(80);
        child.env("LD_PRELOAD=").env("DBUS_SYSTEM_BUS_ADDRESS=" + bus_);
        const pid_t pid = child.start();
        EXPECT_GT(pid, 0) << log << " did not start";
        return pid;
    }

    // A program on the private bus to its end, as root or as `uid`.
    ChildRun client(std::vector<std::string> argv, uid_t uid = 0,
                    std::chrono::seconds limit = 120s) {
        if (uid != 0) {
            const std::string id = std::to_string(uid);
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                       "--clear-groups", "--"});
        }
        const std::string out = state_ + "/client.out";
        spawn_test::Spawn child(std::move(argv));
        child.writeTo(1, out).dup(1, 2).padTo(80);
        child.env("LD_PRELOAD=").env("DBUS_SYSTEM_BUS_ADDRESS=" + bus_);
        if (uid != 0)
            child.env("HOME=" + state_ + "/home").env("XDG_CACHE_HOME=" + state_ + "/home");
        ChildRun run;
        run.code = reap(child.start(), limit);
        run.output = readAll(out);
        return run;
    }

    ChildRun busCall(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/gdbus", "call", "--system"});
        return client(std::move(args), 0, 30s);
    }
    bool hasOwner(const std::string& name) {
        const ChildRun run =
            busCall({"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                     "--method", "org.freedesktop.DBus.NameHasOwner", name});
        if (run.code == 0 && run.output.find("true") != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);  // a gdbus a millisecond would only add load
        return false;
    }

    ChildRun fwupdmgr(std::vector<std::string> args, uid_t uid = 0) {
        args.insert(args.begin(), {ZORVIK_FWUPDMGR, "--no-unreported-check", "--no-metadata-check",
                                   "--no-reboot-check", "--no-remote-check", "--no-safety-check"});
        return client(std::move(args), uid);
    }

    // Whether the daemon lists a device at `version` ("1010") within the wait.
    bool listedAt(const std::string& version) {
        return waitUntil(
            [&] {
                return fwupdmgr({"get-devices", "--json"})
                           .output.find("\"Version\" : \"" + version + "\"") != std::string::npos;
            },
            30s);
    }

    std::string bus_;
    pid_t dbus_ = -1;
    pid_t polkit_ = -1;
    pid_t daemon_ = -1;
};

// Listed, offered and updated as a user of the daemon meets it, with both
// updates in the daemon's history.
TEST_F(FwupdDaemonTest, ListsOffersUpdatesBothDevicesAndRecordsThem) {
    emu::EmulatedDevice& mouse =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    emu::EmulatedDevice& dongle =
        plug(emu::firstNormalRow(Dongle, 0), 0x0120, updatingTo(0x0125, Dongle, 0));
    ASSERT_TRUE(waitUntil(
        [&] {
            const ChildRun listed = fwupdmgr({"get-devices", "--json"});
            return listed.output.find("\"Version\" : \"1010\"") != std::string::npos &&
                   listed.output.find("\"Version\" : \"0120\"") != std::string::npos;
        },
        30s));

    const ChildRun offered = fwupdmgr({"get-updates", "--json"});
    EXPECT_EQ(offered.code, 0) << offered.output;
    for (const char* version : {"1016", "0125"})
        EXPECT_NE(offered.output.find(std::string("\"Version\" : \"") + version + "\""),
                  std::string::npos)
            << offered.output;

    const ChildRun updated = fwupdmgr({"update", "-y"});
    EXPECT_EQ(updated.code, 0) << updated.output;
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_TRUE(dongle.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
    EXPECT_EQ(dongle.firmwareVersion(), 0x0125);
    EXPECT_EQ(mouse.recording().firmwareUpdates, 1u);
    EXPECT_EQ(dongle.recording().firmwareUpdates, 1u);

    const ChildRun history = fwupdmgr({"get-history", "--json"});
    EXPECT_EQ(history.code, 0) << history.output;
    // FWUPD_UPDATE_STATE_SUCCESS, as the JSON writes it.
    const std::string success = "\"UpdateState\" : 2,";
    size_t successes = 0;
    for (size_t at = history.output.find(success); at != std::string::npos;
         at = history.output.find(success, at + 1))
        ++successes;
    EXPECT_EQ(successes, 2u) << history.output;
}

// A user who is not root is asked for the hot-plug update action (the only
// one the polkit stand-in allows) and gets the update.
TEST_F(FwupdDaemonTest, AUserWhoIsNotRootUpdatesThroughPolkit) {
    ASSERT_EQ(::mkdir((state_ + "/home").c_str(), 0700), 0);
    ASSERT_EQ(::chown((state_ + "/home").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(state_.c_str(), 0755), 0);
    emu::EmulatedDevice& mouse =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    ASSERT_TRUE(listedAt("1010"));
    const ChildRun updated = fwupdmgr({"update", "-y"}, 65534);
    EXPECT_EQ(updated.code, 0) << updated.output;
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
}

// The daemon meets the other programs as fwupdtool does: a holder of the
// node's flock stops it, named by its pid; anyone bound to the claim's old
// abstract name stops nothing.
TEST_F(FwupdDaemonTest, OnlyAHolderOfTheNodesFlockStopsIt) {
    const OldNameSquatter squatter("mouse");
    ASSERT_TRUE(squatter.bound());
    emu::EmulatedDevice& mouse =
        plug(emu::firstNormalRow(Mouse, 1), 0x1010, updatingTo(0x1016, Mouse, 1));
    ASSERT_TRUE(listedAt("1010"));
    {
        const FlockHolder holder(mouse.mainPath(), state_ + "/held");
        ASSERT_TRUE(holder.held());
        const ChildRun refused = fwupdmgr({"update", "-y"});
        EXPECT_NE(refused.code, 0) << refused.output;
        EXPECT_NE(refused.output.find("the mouse is being updated by another program (pid " +
                                      std::to_string(holder.pid()) + ")"),
                  std::string::npos)
            << refused.output;
        EXPECT_TRUE(mouse.recording().frames.empty());
    }
    const ChildRun updated = fwupdmgr({"update", "-y"});
    EXPECT_EQ(updated.code, 0) << updated.output;
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
    EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
}

// fwupd's own emulation data of an update of each family (fwupd/tests/,
// plugins/zorvik/tests/ in fwupd's tree), recorded by the daemon's recorder
// over the emulated devices and replayed as fwupd replays it.
struct Recording {
    const char* name;  // fwupd/tests/zorvik-<name>-<phase>.json
    UpdateTarget target;
    uint8_t family;
    uint16_t from, to;
    const char* cabinet;
    const char* version;  // as fwupd lists the new firmware
};

void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.name;
}

class FwupdEmulationTest : public FwupdDaemonTest {
protected:
    // Emulation is asked of polkit even for root.
    void SetUp() override {
        FwupdDaemonTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(busCall({"--dest", "org.freedesktop.PolicyKit1", "--object-path",
                           "/org/freedesktop/PolicyKit1/Authority", "--method",
                           "org.freedesktop.DBus.Mock.SetAllowed",
                           std::string("['") + kHotplugAction +
                               "', 'org.freedesktop.fwupd.emulation-tag', "
                               "'org.freedesktop.fwupd.emulation-load', "
                               "'org.freedesktop.fwupd.emulation-save']"})
                      .code,
                  0);
    }
};

// A recording in which the 100th frame the plugin writes is another: the
// replayed install fails at that frame, the plugin's words followed by
// fwupd's own.
TEST_F(FwupdEmulationTest, AFrameUnlikeTheRecordingFailsThereInFwupdsWords) {
    const std::string altered = state_ + "/altered.zip";
    // The plugin's writes are the events with an ID alone, each seen once.
    const std::string script = R"(import collections, json, sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
out = zipfile.ZipFile(sys.argv[2], 'w')
for name in src.namelist():
    phase = json.loads(src.read(name))
    if name == 'install.json':
        events = phase['UsbDevices'][0]['Events']
        seen = collections.Counter(e['Id'] for e in events)
        writes = [e for e in events if set(e) == {'Id'} and seen[e['Id']] == 1]
        writes[99]['Id'] = '#00000000'
    out.writestr(name, json.dumps(phase))
out.close()
)";
    ASSERT_EQ(std::system(("python3 - '" + std::string(ZORVIK_FWUPD_EMULATION_DIR) +
                           "/mouse-dcdu.zip' '" + altered + "' <<'EOF'\n" + script + "EOF")
                              .c_str()),
              0);
    const ChildRun loaded = fwupdmgr({"emulation-load", altered});
    ASSERT_EQ(loaded.code, 0) << loaded.output;
    const ChildRun failed = fwupdmgr({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    EXPECT_NE(failed.code, 0) << failed.output;
    // Start and the length command come before the frames.
    EXPECT_NE(failed.output.find("data frame 98 of 1875: the device is gone: no event with ID"),
              std::string::npos)
        << failed.output;
}

const Recording kRecordings[] = {
    {"mouse-dcdu", Mouse, 1, 0x1010, 0x1016, "zorvik-mouse-dcdu-1016.cab", "1016"},
    {"dongle-23dg", Dongle, 0, 0x0120, 0x0125, "zorvik-dongle-23dg-0125.cab", "0125"},
};

std::string recordingName(const ::testing::TestParamInfo<Recording>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class FwupdReplayTest : public FwupdEmulationTest,
                        public ::testing::WithParamInterface<Recording> {};

// Without a daemon unless asked for.
class FwupdRecordingTest : public FwupdEmulationTest,
                           public ::testing::WithParamInterface<Recording> {
protected:
    void SetUp() override {
        if (std::getenv("ZORVIK_FWUPD_RECORD_DIR") == nullptr)
            GTEST_SKIP() << "records only with ZORVIK_FWUPD_RECORD_DIR set";
        FwupdEmulationTest::SetUp();
    }
};

// fwupd's device test in the form fwupd installs it (fwupd/tests/zorvik.json,
// its setup phases as enumeration data): each family's device is listed
// with its GUID at the recorded version.
TEST_F(FwupdEmulationTest, DeviceTestListsEachFamilyAsRecorded) {
    const ChildRun emulated = fwupdmgr(
        {"device-emulate", std::string(ZORVIK_FWUPD_EMULATION_DIR) + "/zorvik.json", "--json"});
    EXPECT_EQ(emulated.code, 0) << emulated.output;
    size_t successes = 0;
    for (size_t at = emulated.output.find("\"success\" : true"); at != std::string::npos;
         at = emulated.output.find("\"success\" : true", at + 1))
        ++successes;
    EXPECT_EQ(successes, 2u) << emulated.output;
}

// Run on request only (scripts/fwupd-record-emulation.sh): it writes the
// recording to $ZORVIK_FWUPD_RECORD_DIR/<name>.zip.
TEST_P(FwupdRecordingTest, Record) {
    const char* out = std::getenv("ZORVIK_FWUPD_RECORD_DIR");
    const Recording& r = GetParam();
    emu::EmulatedDevice& device =
        plug(emu::firstNormalRow(r.target, r.family), r.from, updatingTo(r.to, r.target, r.family));
    char from[5];
    std::snprintf(from, sizeof from, "%04X", r.from);
    ASSERT_TRUE(listedAt(from));
    const ChildRun tagged = fwupdmgr({"emulation-tag"});
    ASSERT_EQ(tagged.code, 0) << tagged.output;
    // Setup is recorded from the next plug on.
    device.disconnect();
    device.connect();
    ASSERT_TRUE(listedAt(from));
    const ChildRun updated = fwupdmgr({"install", cabinet(r.cabinet), "-y"});
    ASSERT_EQ(updated.code, 0) << updated.output;
    EXPECT_EQ(device.firmwareVersion(), r.to);
    const ChildRun saved = fwupdmgr({"emulation-save", std::string(out) + "/" + r.name + ".zip"});
    EXPECT_EQ(saved.code, 0) << saved.output;
}

// The recording loaded into the daemon with no device present: the same
// cabinet installs over it, every frame the plugin sends answered as
// recorded, and the device is listed at the new version.
TEST_P(FwupdReplayTest, ReplaysTheRecordedUpdate) {
    const Recording& r = GetParam();
    const ChildRun loaded = fwupdmgr(
        {"emulation-load", std::string(ZORVIK_FWUPD_EMULATION_DIR) + "/" + r.name + ".zip"});
    ASSERT_EQ(loaded.code, 0) << loaded.output;
    const ChildRun updated =
        fwupdmgr({"install", cabinet(r.cabinet), "-y", "--allow-reinstall", "--allow-older"});
    EXPECT_EQ(updated.code, 0) << updated.output;
    const ChildRun listed = fwupdmgr({"get-devices", "--json"});
    EXPECT_NE(listed.output.find(std::string("\"Version\" : \"") + r.version + "\""),
              std::string::npos)
        << listed.output;
}

INSTANTIATE_TEST_SUITE_P(Families, FwupdRecordingTest, ::testing::ValuesIn(kRecordings),
                         recordingName);
INSTANTIATE_TEST_SUITE_P(Families, FwupdReplayTest, ::testing::ValuesIn(kRecordings),
                         recordingName);

// However fwupd's update ends, the daemon keeps nothing of the device: the
// product, started at once, is not told that another program updates it,
// and updates it where the device is there to be updated.
struct FailureCase {
    const char* name;
    void (*spoil)(emu::Scenario&);
    const char* expected;  // in fwupdmgr's output
    bool productUpdates;   // the device is back for the product at once
};

class FwupdDaemonFailureTest : public FwupdDaemonTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FwupdDaemonFailureTest, LeavesTheDeviceFreeForTheProduct) {
    const FailureCase& c = GetParam();
    const emu::Scenario clean = updatingTo(0x1016, Mouse, 1);
    emu::Scenario faulty = clean;
    c.spoil(faulty);
    emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, faulty);
    ASSERT_TRUE(listedAt("1010"));

    const ChildRun failed = fwupdmgr({"install", cabinet("zorvik-mouse-dcdu-1016.cab"), "-y"});
    EXPECT_NE(failed.code, 0) << failed.output;
    EXPECT_NE(failed.output.find(c.expected), std::string::npos) << failed.output;

    // At once: the daemon is still running, and the restart of the last
    // case is still under way.
    mouse.setScenario(clean);
    if (mouse.mode() == emu::Mode::Off) mouse.connect();  // the bootloader that never came
    const ChildRun product = runProduct("mouse");
    EXPECT_NE(product.code, 8) << product.output;
    EXPECT_EQ(product.output.find("being updated by"), std::string::npos) << product.output;
    if (c.productUpdates) {
        EXPECT_EQ(product.code, 0) << product.output;
        EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 5s));
        EXPECT_EQ(mouse.firmwareVersion(), 0x1016);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FwupdDaemonFailureTest,
    ::testing::Values(
        // A write failure: fwupd attaches and cleans up.
        FailureCase{"Checksum",
                    [](emu::Scenario& s) {
                        s.faults = {emu::Fault{emu::FaultKind::SwapChecksum, emu::onCommand(0x0300),
                                               0, -1}};
                    },
                    "the device's checksum", true},
        // The images differ from what the bootloader insists on, byte for
        // byte: it comes back in its bootloader and the reload fails.
        FailureCase{"ImageRejected", [](emu::Scenario& s) { s.expectedImages[0][100] ^= 0xFF; },
                    "came back in its bootloader", true},
        // The bootloader never appears: detach's wait for it fails.
        FailureCase{"BootloaderNeverAppears",
                    [](emu::Scenario& s) { s.bootloaderNeverAppears = true; }, "failed to", true},
        // The new firmware takes longer than fwupd's 15 s to come back:
        // attach's wait fails while the device is still away.
        FailureCase{"RestartAfter15s", [](emu::Scenario& s) { s.restartDelayMs = 16000; },
                    "failed to", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
