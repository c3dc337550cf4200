// GNOME Software as Debian 12 ships it, on a machine with no network route,
// updating the emulated mouse through Debian's unmodified fwupd daemon:
// - the daemon runs on a stand-in for the system bus, over the umockdev
//   testbed of this process, with this build's plugin and quirks, and sees
//   the files of the zorvik-updater-fwupd package (`cmake --install
//   --component fwupd` into a folder of the test's own) where the package
//   puts them, through a private mount namespace;
// - GNOME Software runs in a desktop session of the test's own (Xvfb, its
//   own session and accessibility buses), in a network namespace with only
//   loopback and a mount namespace that shows it the package's files;
// - the test clicks the mouse's Update button as a user does (AT-SPI) and
//   checks what the device was given.
// ZORVIK_GS_SCREENSHOTS=<folder> keeps the Updates page before and after the
// click as PNG files there (docs/screenshots/fwupd/ holds them).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_device.h"
#include "tests/support/desktop/x_session.h"
#include "tests/support/spawn.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/image_store.h"

namespace {

using namespace umockdev_test;
using namespace std::chrono_literals;
using test_support::SessionChild;
using test_support::XSession;

constexpr const char* kGnomeSoftware = "/usr/bin/gnome-software";
constexpr const char* kFwupd = "/usr/libexec/fwupd/fwupd";
constexpr const char* kPython = "/usr/bin/python3";  // where python3-pyatspi is
// The row GNOME Software makes of the mouse's release ("%s Device Update").
constexpr const char* kRow = "Zorvik Mouse";

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int shell(const std::string& command) {
    return std::system(command.c_str());
}

// A child of this test ended (SIGTERM, then SIGKILL) with its owner.
class OwnChild {
public:
    ~OwnChild() { stop(); }
    void adopt(pid_t pid) { pid_ = pid; }
    bool running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 10s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

class GnomeSoftwareTest : public UmockdevTest {
protected:
    void SetUp() override {
        if (!exists(kGnomeSoftware)) GTEST_SKIP() << "gnome-software is not installed";
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: fwupd's daemon and private mounts";
        UmockdevTest::SetUp();
        std::string why;
        if (!session_.start(why)) GTEST_SKIP() << why;
        char dir[] = "/tmp/zorvik-gs-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        state_ = dir;
        for (const char* sub : {"/var", "/etc", "/cache", "/lock", "/stage", "/home"})
            ASSERT_EQ(::mkdir((state_ + sub).c_str(), 0700), 0);
        // What the package installs, from this build's install rules.
        ASSERT_EQ(shell("DESTDIR='" + state_ +
                        "/stage' '" ZORVIK_CMAKE "' --install '" ZORVIK_BINARY_DIR
                        "' --component fwupd --prefix /usr > '" +
                        state_ + "/install.log' 2>&1"),
                  0)
            << readAll(state_ + "/install.log");
        // Folders the mounts below show, whether the package fills them or not.
        ASSERT_EQ(
            shell("mkdir -p '" + state_ + "/stage/var/cache' '" + state_ + "/stage/usr/share' '" +
                  state_ + "/stage" ZORVIK_FWUPD_SYSTEM_PLUGIN_DIR "'"),
            0);
        // fwupd's own configuration with only the remote the package feeds
        // (the LVFS ones would need a network).
        ASSERT_EQ(
            shell("cp -r /etc/fwupd '" + state_ + "/etc/' && find '" + state_ +
                  "/etc/fwupd/remotes.d' -name '*.conf' ! -name vendor-directory.conf -delete"),
            0);
        // A user who has seen GNOME Software's welcome already.
        const std::string settings = state_ + "/home/.config/glib-2.0/settings";
        ASSERT_EQ(shell("mkdir -p '" + settings + "'"), 0);
        std::ofstream(settings + "/keyfile")
            << "[org/gnome/software]\nfirst-run=false\ndownload-updates=false\n"
               "download-updates-notify=false\nallow-updates=true\n";
        bus_ = state_ + "/system_bus_socket";
    }

    void TearDown() override {
        gnomeSoftware_.stop();
        fwupd_.stop();
        bus_daemon_.stop();
        devices_.clear();
        if (!state_.empty()) [[maybe_unused]]
            int rc = shell("rm -rf '" + state_ + "'");
    }

    emu::EmulatedDevice& plug(const SupportedDevice& row, uint16_t version,
                              emu::Scenario scenario) {
        devices_.push_back(
            std::make_unique<emu::EmulatedDevice>(attachment(), row, version, std::move(scenario)));
        devices_.back()->connect();
        return *devices_.back();
    }

    // A stand-in for the system bus, on a socket of the test's own, open to
    // every caller and with no service to start: what is not running answers
    // at once that it is not there (GNOME Software's PackageKit plugin).
    bool startBus() {
        const std::string config = state_ + "/system-bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << bus_
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        if (!bus_daemon_.start(
                {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, {}))
            return false;
        return waitUntil([&] { return exists(bus_); }, 20s);
    }

    // Mounts that show the package's files where it installs them, over
    // the system's, in a mount namespace of the caller's own.
    std::string packageMounts(const std::vector<std::string>& folders) const {
        std::string mounts;
        for (const std::string& folder : folders)
            mounts += "mount -t overlay overlay -o 'lowerdir=" + state_ + "/stage" + folder + ":" +
                      folder + "' '" + folder + "' && ";
        return mounts;
    }

    // Debian's fwupd daemon over the testbed (the preload comes with this
    // process's environment), with the package's plugin, quirks and cabinets.
    bool startFwupd() {
        const std::string script = packageMounts({"/usr/share", ZORVIK_FWUPD_SYSTEM_PLUGIN_DIR}) +
                                   "exec " + kFwupd + " -v";
        spawn_test::Spawn child({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script});
        child.writeTo(1, state_ + "/fwupd.log").dup(1, 2).padTo(19);
        child.env("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus_)
            .env("FWUPD_LOCALSTATEDIR=" + state_ + "/var")
            .env("FWUPD_SYSCONFDIR=" + state_ + "/etc")
            .env("FWUPD_CACHEDIR=" + state_ + "/cache")
            .env("FWUPD_LOCKDIR=" + state_ + "/lock");
        const pid_t pid = child.start();
        if (pid <= 0) return false;
        fwupd_.adopt(pid);
        // Up once its name is on the bus.
        return waitUntil(
            [&] {
                return fwupd_.running() &&
                       shell("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus_ +
                             " gdbus call --system --dest org.freedesktop.DBus --object-path "
                             "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner "
                             "org.freedesktop.fwupd 2>/dev/null | grep -q true") == 0;
            },
            60s);
    }

    // GNOME Software's Updates page, with no route to anywhere and GNOME
    // Software's folders as the package leaves them.
    bool startGnomeSoftware() {
        const std::string script = "ip link set lo up && " +
                                   packageMounts({"/usr/share", "/var/cache"}) + "exec " +
                                   kGnomeSoftware + " --mode=updates --verbose";
        // GTK's cairo renderer: with software OpenGL the "Installing"
        // animation can take the whole main thread of a loaded machine, and
        // the page then never gets to the end of the update.
        std::vector<std::string> env = session_.environment();
        for (const std::string& e :
             {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus_, "HOME=" + state_ + "/home",
              "XDG_CONFIG_HOME=" + state_ + "/home/.config",
              "XDG_CACHE_HOME=" + state_ + "/home/.cache",
              "XDG_DATA_HOME=" + state_ + "/home/.local/share",
              std::string("GSETTINGS_BACKEND=keyfile"), std::string("LANG=C.UTF-8"),
              std::string("LANGUAGE=en"), std::string("GTK_A11Y=atspi"),
              std::string("GSK_RENDERER=cairo")})
            env.push_back(e);
        return gnomeSoftware_.start({"unshare", "-m", "-n", "sh", "-c", script}, env,
                                    state_ + "/gnome-software.log");
    }

    // The driver's verdict (its exit status) and what it printed.
    bool drive(const std::vector<std::string>& arguments, std::string& output) {
        std::vector<std::string> argv = {kPython, ZORVIK_GS_DRIVER};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string out = state_ + "/driver.out";
        spawn_test::Spawn driver(argv);
        driver.writeTo(1, out).dup(1, 2).env("LD_PRELOAD=");
        for (const std::string& e : session_.environment()) driver.env(e);
        const pid_t pid = driver.start();
        if (pid <= 0) return false;
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 300s)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        output = readAll(out);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void screenshot(const std::string& name) {
        const char* folder = std::getenv("ZORVIK_GS_SCREENSHOTS");
        if (!folder) return;
        std::string output;
        EXPECT_TRUE(drive({"shot", std::string(folder) + "/" + name}, output)) << output;
    }

    std::string logs() {
        return "--- fwupd:\n" + readAll(state_ + "/fwupd.log") + "\n--- gnome-software:\n" +
               readAll(state_ + "/gnome-software.log");
    }

    XSession session_;
    std::string state_;
    std::string bus_;
    SessionChild bus_daemon_;
    OwnChild fwupd_;
    SessionChild gnomeSoftware_;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices_;
};

std::vector<std::vector<uint8_t>> productImages(UpdateTarget target, uint8_t dcduFamily) {
    std::vector<std::vector<uint8_t>> images;
    for (int n = 1; n <= (dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(target, dcduFamily, n);
        images.emplace_back(image.data, image.data + image.length);
    }
    return images;
}

TEST_F(GnomeSoftwareTest, UpdateButtonInstallsTheMouseFirmwareWithNoNetworkRoute) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x1016;
    scenario.expectedImages = productImages(Mouse, 1);
    emu::EmulatedDevice& mouse = plug(emu::firstNormalRow(Mouse, 1), 0x1010, scenario);
    ASSERT_TRUE(startBus());
    ASSERT_TRUE(startFwupd()) << logs();
    ASSERT_TRUE(startGnomeSoftware()) << logs();

    std::string output;
    ASSERT_TRUE(drive({"wait", kRow, "120"}, output)) << output << logs();
    // The release as the page lists it: its name and both versions.
    EXPECT_NE(output.find("Zorvik Mouse Device Update"), std::string::npos) << output;
    EXPECT_NE(output.find("1010"), std::string::npos) << output;
    EXPECT_NE(output.find("1016"), std::string::npos) << output;
    screenshot("gnome-software-updates-before.png");

    ASSERT_TRUE(drive({"click", kRow, "Update", "60"}, output)) << output << logs();
    EXPECT_TRUE(waitUntil([&] { return mouse.firmwareVersion() == 0x1016; }, 90s)) << logs();
    EXPECT_TRUE(mouse.waitForMode(emu::Mode::Normal, 30s));
    // fwupd's own view of it.
    const std::string devices = state_ + "/devices.json";
    EXPECT_EQ(shell("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus_ +
                    " HOME='" + state_ + "/home' LD_PRELOAD= fwupdmgr get-devices --json > '" + devices +
                        "' 2>&1"),
              0)
        << readAll(devices);
    EXPECT_NE(readAll(devices).find("\"Version\" : \"1016\""), std::string::npos)
        << readAll(devices);
    const emu::Recording recording = mouse.recording();
    EXPECT_EQ(recording.firmwareUpdates, 1u);
    EXPECT_TRUE(recording.protocolErrors.empty());
    // GNOME Software takes the row away once fwupd has no update left.
    EXPECT_TRUE(waitUntil(
        [&] {
            std::string rows;
            return !drive({"wait", kRow, "0"}, rows);
        },
        60s))
        << logs();
    // The page settles (its "Up to Date" view) before the picture.
    if (std::getenv("ZORVIK_GS_SCREENSHOTS")) std::this_thread::sleep_for(3s);
    screenshot("gnome-software-updates-after.png");
}

}  // namespace
