// What the fwupdtool and the daemon tests share: emulated devices on a fresh
// umockdev testbed, fwupd's state and configuration private to each test,
// children started through posix_spawn with their output in a file, the
// product's images, and the other programs a test sets beside fwupd (a
// holder of a node's flock, a squatter on the old abstract name).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_device.h"
#include "tests/support/spawn.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/image_store.h"

namespace fwupd_test {

using namespace umockdev_test;
using namespace std::chrono_literals;

struct ChildRun {
    int code = -1;  // -1 when it had to be killed or did not exit
    std::string output;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string cabinet(const std::string& name) {
    return std::string(ZORVIK_FWUPD_CAB_DIR) + "/" + name;
}

// The images the product carries, which the emulated bootloader insists on.
inline std::vector<std::vector<uint8_t>> productImages(UpdateTarget target, uint8_t dcduFamily) {
    std::vector<std::vector<uint8_t>> images;
    for (int n = 1; n <= (dcduFamily ? 1 : 2); ++n) {
        const update::FirmwareImage image = update::lookupImage(target, dcduFamily, n);
        images.emplace_back(image.data, image.data + image.length);
    }
    return images;
}

inline emu::Scenario updatingTo(uint16_t version, UpdateTarget target, uint8_t dcduFamily) {
    emu::Scenario scenario;
    scenario.newFirmwareVersion = version;
    scenario.expectedImages = productImages(target, dcduFamily);
    return scenario;
}

// Waits for a child of ours up to `limit`; kills it when it is still running
// then. Its exit status, or -1.
inline int reap(pid_t pid, std::chrono::seconds limit) {
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process of the test's own that holds an exclusive flock on a node, opened
// for reading and writing, as another updater would, until it is destroyed.
class FlockHolder {
public:
    FlockHolder(const std::string& node, const std::string& ready) {
        spawn_test::Spawn child({"/usr/bin/python3", "-c",
                                 "import fcntl, os, sys, time\n"
                                 "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                 "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                                 "open(sys.argv[2], 'w').close()\n"
                                 "time.sleep(600)\n",
                                 node, ready});
        child.writeTo(1, "/dev/null").padTo(60);
        pid_ = child.start();
        held_ = pid_ > 0 && waitUntil([&] { return ::access(ready.c_str(), F_OK) == 0; }, 20s);
    }
    ~FlockHolder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    FlockHolder(const FlockHolder&) = delete;
    FlockHolder& operator=(const FlockHolder&) = delete;
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// The name the plugin and the product used to claim, bound and listening as
// anyone on the machine could: it must stop nobody.
class OldNameSquatter {
public:
    explicit OldNameSquatter(const std::string& target) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const std::string name = "zorvik-updater-" + target;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
                 ::listen(fd_, 1) == 0;
    }
    ~OldNameSquatter() {
        if (fd_ >= 0) ::close(fd_);
    }
    OldNameSquatter(const OldNameSquatter&) = delete;
    OldNameSquatter& operator=(const OldNameSquatter&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

class FwupdTest : public UmockdevTest {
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
        if (!state_.empty()) [[maybe_unused]]
            int rc = std::system(("rm -rf " + state_).c_str());
    }

    emu::EmulatedDevice& plug(const SupportedDevice& row, uint16_t version, emu::Scenario scenario,
                              emu::DeviceOptions options = {}) {
        devices_.push_back(std::make_unique<emu::EmulatedDevice>(
            attachment(), row, version, std::move(scenario), std::move(options)));
        devices_.back()->connect();
        return *devices_.back();
    }

    // fwupd's private folders and this build's plugin and quirks, for a child.
    void fwupdEnvironment(spawn_test::Spawn& child) const {
        child.env(std::string("FWUPD_LIBDIR_PKG=") + ZORVIK_FWUPD_PLUGIN_DIR)
            .env("FWUPD_DATADIR_QUIRKS=" + quirkDir_)
            .env("FWUPD_LOCALSTATEDIR=" + state_ + "/var")
            .env("FWUPD_SYSCONFDIR=" + state_ + "/etc")
            .env("FWUPD_CACHEDIR=" + state_ + "/cache")
            .env("FWUPD_LOCKDIR=" + state_ + "/lock");
    }

    // The product's `--update <target>` to its end: its exit status and stderr.
    ChildRun runProduct(const std::string& target) {
        const std::string err = state_ + "/product-err";
        // Descriptor numbers other than fwupd's (umockdev's socket names).
        spawn_test::Spawn child({ZORVIK_PRODUCT, "--update", target});
        child.writeTo(2, err).writeTo(1, "/dev/null").padTo(40);
        ChildRun run;
        run.code = reap(child.start(), 120s);
        run.output = readAll(err);
        return run;
    }

    std::string state_;
    std::string quirkDir_ = ZORVIK_FWUPD_QUIRK_DIR;  // a test may give its own
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices_;
};

}  // namespace fwupd_test
