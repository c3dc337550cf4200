// One writer per device: two updaters over one emulated device, each the
// product in a process of its own, or the window beside a command line. The
// device lives in this process; the product processes reach it through the
// testbed they inherit. Whatever the order, exactly one of them writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/color_button.h"
#include "app/static_text.h"
#include "app/zorvik_updater_dlg.h"
#include "emulator/emu_device.h"
#include "platform/node_lock.h"
#include "tests/support/spawn.h"
#include "tests/support/umockdev/umockdev_fixture.h"
#include "update/image_store.h"

namespace {

using namespace std::chrono_literals;

constexpr int kClaimed = 8;
constexpr int kNoDevice = 3;

// The product as a process of its own, its output in files. Processes under
// one testbed must differ in their descriptor numbers, or one of them never
// hears a uevent: each starts with descriptors 3 to 2 + `padding` taken.
class Product {
public:
    // `ownNetwork`: in a network namespace of its own (unshare -n).
    Product(const std::vector<std::string>& args, int padding,
            const std::vector<std::string>& environment = {}, bool ownNetwork = false) {
        out_ = tempFile();
        err_ = tempFile();
        std::vector<std::string> argv{ZORVIK_PRODUCT};
        if (ownNetwork) argv = {"/usr/bin/unshare", "-n", "--", ZORVIK_PRODUCT};
        argv.insert(argv.end(), args.begin(), args.end());
        spawn_test::Spawn child(std::move(argv));
        child.writeTo(STDOUT_FILENO, out_).writeTo(STDERR_FILENO, err_).padTo(3 + padding);
        for (const std::string& entry : environment) child.env(entry);
        pid_ = child.start();
    }
    ~Product() {
        if (pid_ > 0 && !code_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::remove(out_.c_str());
        std::remove(err_.c_str());
    }
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;

    pid_t pid() const { return pid_; }
    // Its exit status; -1 when it did not end in time (then killed) or died
    // of a signal.
    int wait() {
        if (code_) return *code_;
        const auto end = std::chrono::steady_clock::now() + 120s;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return *code_;
    }
    bool running() {
        if (code_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    std::string out() const { return read(out_); }
    std::string err() const { return read(err_); }

private:
    static std::string tempFile() {
        std::string pattern = ::testing::TempDir() + "one-writer-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        return pattern;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string out_, err_;
    pid_t pid_ = -1;
    std::optional<int> code_;
};

struct Kind {
    const char* option;  // --update's value
    UpdateTarget target;
    uint8_t dcduFamily;
    uint16_t newVersion;  // what the product carries for it
    uint16_t startWord;
    uint8_t tag[4];
};
const Kind kMouseDcdu{"mouse", Mouse, 1, 0x1016, emu::proto::kDcduStart, {'D', 'C', 'D', 'U'}};
const Kind kDongle23dg{"dongle", Dongle, 0, 0x0125, emu::proto::kDg23Start, {'2', '3', 'D', 'G'}};

std::string claimedText(const Kind& kind, pid_t holder) {
    return "zorvik-updater: the " + std::string(kind.option) +
           " is being updated by another zorvik-updater (pid " + std::to_string(holder) +
           "); try again when it has finished.\n";
}

// Where updaters of old kept the claim as a lock file, which anybody could
// delete or plant. Each test process has a /run/lock of its own.
std::string oldLockFile(const Kind& kind) {
    return "/run/lock/zorvik-updater-" + std::string(kind.option) + ".lock";
}

// Who holds the lock of the device's node now, as an updater is told;
// nullopt when nobody does.
std::optional<platform::ClaimHolder> nodeHolder(const emu::EmulatedDevice& device) {
    int error = 0;
    std::optional<platform::ClaimHolder> holder;
    const int fd = platform::lockNodeFile(device.mainPath().c_str(), &error, &holder);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (!holder) holder.emplace();  // held, by nobody named
    return holder;
}

// Start commands the bootloader was sent: a second writer sends its own.
unsigned startsSent(const emu::Recording& recording, const Kind& kind) {
    unsigned starts = 0;
    for (const emu::ReceivedFrame& received : recording.frames) {
        if (received.mode != emu::Mode::Bootloader) continue;
        const std::vector<uint8_t> frame = received.frame();
        if (std::equal(kind.tag, kind.tag + 4, frame.begin()) &&
            (frame[4] | frame[5] << 8) == kind.startWord)
            ++starts;
    }
    return starts;
}

size_t bootloaderFrames(const emu::EmulatedDevice& device) {
    const emu::Recording recording = device.recording();
    return std::count_if(
        recording.frames.begin(), recording.frames.end(),
        [](const emu::ReceivedFrame& f) { return f.mode == emu::Mode::Bootloader; });
}

class OneWriterTest : public umockdev_test::UmockdevTest {
protected:
    void TearDown() override { device.reset(); }  // before the testbed goes

    // A device that takes one report a millisecond, so an update lasts long
    // enough for a second updater to come in the middle of it (unless not
    // `paced`).
    emu::EmulatedDevice& plug(const Kind& kind, bool paced = true) {
        emu::Scenario scenario;
        scenario.newFirmwareVersion = kind.newVersion;
        scenario.timingModel = paced;
        for (int n = 1; n <= (kind.dcduFamily ? 1 : 2); ++n) {
            const update::FirmwareImage image =
                update::lookupImage(kind.target, kind.dcduFamily, n);
            scenario.expectedImages.emplace_back(image.data, image.data + image.length);
        }
        device = std::make_unique<emu::EmulatedDevice>(
            attachment(), emu::firstNormalRow(kind.target, kind.dcduFamily), 0x0101, scenario);
        device->connect();
        EXPECT_TRUE(device->waitForMode(emu::Mode::Normal, umockdev_test::kWaitLimit));
        return *device;
    }

    // The device was written by one update, from one Start, and runs the
    // new firmware.
    void expectOneCleanUpdate(const Kind& kind) {
        const emu::Recording recording = device->recording();
        EXPECT_EQ(device->firmwareVersion(), kind.newVersion);
        EXPECT_EQ(recording.firmwareUpdates, 1u);
        EXPECT_EQ(startsSent(recording, kind), 1u);
        EXPECT_TRUE(recording.protocolErrors.empty()) << recording.protocolErrors.front();
    }

    bool waitMidImage() {
        return umockdev_test::waitUntil([&] { return bootloaderFrames(*device) > 300; }, 60s);
    }

    // The device node's file in the testbed.
    std::string nodeFile() { return attachment().rootDir() + device->mainPath(); }
    // The same, with `mode`, for processes of other users too (the testbed's
    // folder is its creator's only).
    std::string nodeFileForAll(mode_t mode) {
        EXPECT_EQ(::chmod(attachment().rootDir().c_str(), 0711), 0);
        EXPECT_EQ(::chmod(nodeFile().c_str(), mode), 0);
        return nodeFile();
    }

    std::unique_ptr<emu::EmulatedDevice> device;
};

// --- two command lines ---

enum class Second { Together, DuringImage, ListDuringImage };
// Between the two: the first one's lock file deleted, as an administrator
// clearing a "stale lock" would; or one of them told of another lock folder.
enum class Meddle { None, DeleteOldLockFile, FirstLockDirInEnvironment, SecondLockDirInEnvironment };
struct TwoCase {
    const char* name;
    const Kind* kind;
    Second second;
    Meddle meddle = Meddle::None;
};
void PrintTo(const TwoCase& c, std::ostream* out) {
    *out << c.name;
}

class TwoCommandLines : public OneWriterTest, public ::testing::WithParamInterface<TwoCase> {};

TEST_P(TwoCommandLines, OnlyOneWrites) {
    const TwoCase& c = GetParam();
    const Kind& kind = *c.kind;
    plug(kind);
    const std::vector<std::string> update{"--update", kind.option};

    const std::vector<std::string> lockDir{"ZORVIK_LOCK_DIR=/tmp"};
    const std::vector<std::string> none;
    std::unique_ptr<Product> first = std::make_unique<Product>(
        update, 100, c.meddle == Meddle::FirstLockDirInEnvironment ? lockDir : none);
    if (c.second != Second::Together) {
        ASSERT_TRUE(waitMidImage());
    }
    if (c.meddle == Meddle::DeleteOldLockFile) std::remove(oldLockFile(kind).c_str());
    std::unique_ptr<Product> second = std::make_unique<Product>(
        c.second == Second::ListDuringImage ? std::vector<std::string>{"--list"} : update, 200,
        c.meddle == Meddle::SecondLockDirInEnvironment ? lockDir : none);
    const int secondCode = second->wait();
    const int firstCode = first->wait();

    if (c.second == Second::ListDuringImage) {
        // Listing takes no claim and writes nothing.
        EXPECT_EQ(secondCode, 0) << second->err();
        EXPECT_NE(second->out().find(kind.option), std::string::npos) << second->out();
        EXPECT_EQ(firstCode, 0) << first->err();
    } else {
        // Started together, either may win.
        Product& winner = firstCode == 0 ? *first : *second;
        Product& loser = firstCode == 0 ? *second : *first;
        const int loserCode = std::max(firstCode, secondCode);
        EXPECT_EQ(std::min(firstCode, secondCode), 0) << first->err() << second->err();
        // Started together, the loser may take the normal node's lock just as
        // the winner lets go of it for the bootloader's, and so begin; it is
        // then refused at bootloader entry, before it writes a frame of the
        // image. Otherwise it says nothing on its standard output.
        const bool began = c.second == Second::Together && loserCode == kClaimed &&
                           loser.out().rfind("Updating the " + std::string(kind.option), 0) == 0;
        if (!began) {
            EXPECT_EQ(loser.out(), "");
        }
        // Nothing holds a device while it re-enumerates into its bootloader:
        // started together, the loser may look just then and find none.
        if (c.second == Second::Together && loserCode == kNoDevice) {
            EXPECT_EQ(loser.err(), "zorvik-updater: No " + std::string(kind.option) + " found.\n");
        } else {
            EXPECT_EQ(loserCode, kClaimed) << first->err() << second->err();
            EXPECT_EQ(loser.err(), claimedText(kind, winner.pid()));
        }
    }
    expectOneCleanUpdate(kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoCommandLines,
    ::testing::Values(TwoCase{"MouseTogether", &kMouseDcdu, Second::Together},
                      TwoCase{"MouseDuringImage", &kMouseDcdu, Second::DuringImage},
                      TwoCase{"DongleTogether", &kDongle23dg, Second::Together},
                      TwoCase{"DongleDuringImage", &kDongle23dg, Second::DuringImage},
                      TwoCase{"ListDuringImage", &kMouseDcdu, Second::ListDuringImage},
                      TwoCase{"MouseLockFileDeletedDuringImage", &kMouseDcdu,
                              Second::DuringImage, Meddle::DeleteOldLockFile},
                      TwoCase{"MouseSecondWithLockDirTogether", &kMouseDcdu, Second::Together,
                              Meddle::SecondLockDirInEnvironment},
                      TwoCase{"DongleFirstWithLockDirDuringImage", &kDongle23dg,
                              Second::DuringImage, Meddle::FirstLockDirInEnvironment}),
    [](const ::testing::TestParamInfo<TwoCase>& info) { return std::string(info.param.name); });

// An updater killed outright (kill -9) leaves no claim behind: the kernel
// lets go of it. The device, cut off mid-image, takes a new run once it has
// been plugged in again.
TEST_F(OneWriterTest, AKilledUpdaterLeavesNoClaim) {
    plug(kMouseDcdu);
    {
        Product killed({"--update", "mouse"}, 100);
        ASSERT_TRUE(waitMidImage());
        const std::optional<platform::ClaimHolder> holder = nodeHolder(*device);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->pid, killed.pid());
        ::kill(killed.pid(), SIGKILL);
        EXPECT_EQ(killed.wait(), -1);
    }
    EXPECT_EQ(nodeHolder(*device), std::nullopt);

    device->disconnect();
    device->connect();
    ASSERT_TRUE(device->waitForMode(emu::Mode::Bootloader, umockdev_test::kWaitLimit));
    Product update({"--update", "mouse"}, 200);
    EXPECT_EQ(update.wait(), 0) << update.err();
    EXPECT_EQ(device->firmwareVersion(), kMouseDcdu.newVersion);
    EXPECT_EQ(device->recording().firmwareUpdates, 1u);
}

// Whatever another user leaves where the lock file of old was, an update
// takes its claim, and leaves the thing alone.
TEST_F(OneWriterTest, NothingAtTheOldLockPathStopsAnUpdate) {
    plug(kMouseDcdu, false);
    const std::string path = oldLockFile(kMouseDcdu);
    const std::string victim = "/run/lock/victim";
    struct Plant {
        const char* name;
        int (*make)(const char* path, const char* victim);
    };
    const Plant plants[] = {
        {"file 0600", [](const char* at, const char*) { return ::close(::open(at, O_CREAT | O_WRONLY, 0600)); }},
        {"file 0644", [](const char* at, const char*) { return ::close(::open(at, O_CREAT | O_WRONLY, 0644)); }},
        {"FIFO", [](const char* at, const char*) { return ::mkfifo(at, 0644); }},
        {"hard link", [](const char* at, const char* to) { return ::link(to, at); }},
        {"directory", [](const char* at, const char*) { return ::mkdir(at, 0755); }},
        {"symlink", [](const char* at, const char* to) { return ::symlink(to, at); }},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        { std::ofstream(victim) << "keep"; }
        ASSERT_EQ(plant.make(path.c_str(), victim.c_str()), 0) << std::strerror(errno);
        // Another user's, as far as we can make it.
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        Product update({"--update", "mouse", "--force"}, 100);
        EXPECT_EQ(update.wait(), 0) << update.err();
        EXPECT_EQ(device->firmwareVersion(), kMouseDcdu.newVersion);

        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        std::ifstream in(victim);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keep");
        if (S_ISDIR(after.st_mode)) {
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
        ::unlink(victim.c_str());
    }
    EXPECT_EQ(device->recording().firmwareUpdates, std::size(plants));
}

// A process of another program (the fwupd plugin, in C) that holds what a
// writer of the mouse would, under a uid of its choosing: the node's lock on
// a descriptor open for writing; or one open for reading only, on a node its
// user may not write; or the abstract socket name that updaters of old bound.
enum class Holds { NodeLock, NodeLockReadOnly, OldSocketName };

class ForeignHolder {
public:
    // `node`: the device node's file in the testbed (the child opens it
    // directly, without umockdev's wrappers).
    ForeignHolder(uid_t uid, Holds holds, const std::string& node, const char* name = "fwupd") {
        // Nothing but async-signal-safe calls after the fork.
        const std::string socketName = "zorvik-updater-mouse";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
        const char* file = node.c_str();
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (uid != ::getuid() && ::setresuid(uid, uid, uid) != 0) ::_exit(1);
            ::prctl(PR_SET_NAME, name);
            // System calls, not umockdev's wrappers: a wrapper's lock may have
            // been held by another thread of this process at the fork.
            bool held = false;
            if (holds == Holds::OldSocketName) {
                const int fd =
                    static_cast<int>(::syscall(SYS_socket, AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                held =
                    ::syscall(SYS_bind, fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    ::syscall(SYS_listen, fd, SOMAXCONN) == 0;
            } else {
                const int mode = holds == Holds::NodeLock ? O_RDWR : O_RDONLY;
                const int fd = static_cast<int>(
                    ::syscall(SYS_openat, AT_FDCWD, file, mode | O_NONBLOCK | O_CLOEXEC));
                held = fd >= 0 && ::syscall(SYS_flock, fd, LOCK_EX | LOCK_NB) == 0;
            }
            const char byte = held ? 'y' : 'n';
            [[maybe_unused]] const long written = ::syscall(SYS_write, ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        held_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
    }
    ~ForeignHolder() { end(); }
    ForeignHolder(const ForeignHolder&) = delete;
    ForeignHolder& operator=(const ForeignHolder&) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

std::string userName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

// The holder is named as the kernel knows it (the pid that took the lock),
// and told apart: another program of ours, or another user's process and
// what to do about it. Its name is shown as plain text.
TEST_F(OneWriterTest, AnotherProgramsLockIsNamedByTheCommandLine) {
    plug(kMouseDcdu, false);
    struct Case {
        const char* name;
        uid_t uid;
        const char* program;
        const char* shown;
    };
    std::vector<Case> cases{{"same user", ::getuid(), "fwupd", "fwupd"},
                            {"escapes in its name", ::getuid(), "\x1b[8mfwupd", "?[8mfwupd"},
                            {"markup in its name", ::getuid(), "<h1>fwupd</h1>", "<h1>fwupd</h1>"}};
    if (::geteuid() == 0) cases.push_back({"another user", 65534, "fwupd", "fwupd"});
    nodeFileForAll(0666);  // anybody may write the node
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForeignHolder holder(c.uid, Holds::NodeLock, nodeFile(), c.program);
        ASSERT_TRUE(holder.held());
        const std::string pid = std::to_string(holder.pid());
        Product update({"--update", "mouse"}, 100);
        EXPECT_EQ(update.wait(), kClaimed);
        EXPECT_EQ(update.err(),
                  c.uid == ::getuid()
                      ? "zorvik-updater: the mouse is being updated by " + std::string(c.shown) +
                            " (pid " + pid + "); try again when it has finished.\n"
                      : "zorvik-updater: the mouse is being updated by fwupd (pid " + pid +
                            ") of user " + userName(c.uid) +
                            "; try again when it has finished, or ask that user or an "
                            "administrator to end that process (kill " +
                            pid + ").\n");
    }
    EXPECT_EQ(device->recording().firmwareUpdates, 0u);
}

// Whoever cannot write the mouse cannot stop its update: not by binding the
// socket name that updaters of old used, nor by locking its node through a
// descriptor open for reading only.
TEST_F(OneWriterTest, ASquatterWithoutWriteAccessStopsNoUpdate) {
    if (::geteuid() != 0) GTEST_SKIP() << "a squatter of another uid needs root";
    plug(kMouseDcdu, false);
    // Anybody may read the node, and only its owner (root) write it.
    nodeFileForAll(0644);
    ForeignHolder oldName(65534, Holds::OldSocketName, nodeFile());
    ForeignHolder reader(65534, Holds::NodeLockReadOnly, nodeFile());
    ASSERT_TRUE(oldName.held());
    ASSERT_TRUE(reader.held());
    Product update({"--update", "mouse"}, 100);
    EXPECT_EQ(update.wait(), 0) << update.err();
    EXPECT_EQ(device->firmwareVersion(), kMouseDcdu.newVersion);
}

// A second updater in a network namespace of its own (a sandbox without
// network) still meets the first: only one of them writes.
TEST_F(OneWriterTest, AnUpdaterInAnotherNetworkNamespaceIsShutOut) {
    plug(kMouseDcdu);
    Product first({"--update", "mouse"}, 100);
    ASSERT_TRUE(waitMidImage());
    Product second({"--update", "mouse"}, 200, {}, true);
    const int secondCode = second.wait();
    EXPECT_EQ(first.wait(), 0) << first.err();
    if (second.err().rfind("unshare:", 0) == 0)
        GTEST_SKIP() << "no network namespace: " << second.err();
    EXPECT_EQ(secondCode, kClaimed) << second.err();
    EXPECT_EQ(second.err(), claimedText(kMouseDcdu, first.pid()));
    expectOneCleanUpdate(kMouseDcdu);
}

// --- the window beside a command line ---

// Waits, handling the window's events, until pred holds. Bounded: detects
// hangs only.
template <typename Pred>
bool waitUntil(Pred&& pred, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The dialog with the real workers, its boxes recorded and closed with OK.
class WindowBeside : public OneWriterTest {
protected:
    void SetUp() override {
        OneWriterTest::SetUp();
        // This process is the window of a zorvik-updater, as other updaters
        // name it.
        ::prctl(PR_GET_NAME, ownName_);
        ::prctl(PR_SET_NAME, "zorvik-updater");
        dialog = std::make_unique<CZorvikUpdaterDlg>();
        QObject::connect(dialog.get(), &CZorvikUpdaterDlg::messageBoxShown, dialog.get(),
                         [this](QMessageBox* box) {
                             boxes.push_back(box->text().toStdString());
                             plainBoxes += box->textFormat() == Qt::PlainText ? 1 : 0;
                             QPointer<QMessageBox> shown(box);
                             QTimer::singleShot(0, [shown] {
                                 if (shown) shown->button(QMessageBox::Ok)->click();
                             });
                         });
    }
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
        OneWriterTest::TearDown();
        ::prctl(PR_SET_NAME, ownName_);
    }

    std::string mouseDescription() const {
        return dialog->updateMouseButton->accessibleDescription().toStdString();
    }

    std::unique_ptr<CZorvikUpdaterDlg> dialog;
    std::vector<std::string> boxes;
    size_t plainBoxes = 0;  // of those, the ones that show their text as plain text

private:
    char ownName_[17] = {};
};

// A FIFO where the lock file of old was: the window that once blocked on it
// for good shows the mouse, updates it, and closes.
TEST_F(WindowBeside, AFifoAtTheOldLockPathDoesNotBlockTheWindow) {
    ASSERT_EQ(::mkfifo(oldLockFile(kMouseDcdu).c_str(), 0644), 0);
    plug(kMouseDcdu, false);
    dialog->Create();
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
    EXPECT_TRUE(dialog->updateMouseButton->isEnabled());
    dialog->OnUpdateMouse();
    EXPECT_TRUE(waitUntil([&] { return !boxes.empty(); }, 60000));
    EXPECT_EQ(boxes, std::vector<std::string>{"Your mouse has been successfully updated."});
    dialog->OnClose();
    dialog.reset();
    ::unlink(oldLockFile(kMouseDcdu).c_str());
}

// Another user's process holds the mouse: the row's button is disabled and
// says why to a screen reader, until the claim is let go.
TEST_F(WindowBeside, AHeldLockIsWhyTheButtonIsDisabled) {
    if (::geteuid() != 0) GTEST_SKIP() << "a holder of another uid needs root";
    plug(kMouseDcdu, false);
    ForeignHolder holder(65534, Holds::NodeLock, nodeFileForAll(0666));
    ASSERT_TRUE(holder.held());
    const std::string pid = std::to_string(holder.pid());
    dialog->Create();
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
    const std::string versions = "Mouse, Current Firmware Version:0101, New Firmware Version:1016";
    EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
    EXPECT_EQ(mouseDescription(),
              versions + ". The mouse is being updated by fwupd (pid " + pid + ") of user " +
                  userName(65534) +
                  "; try again when it has finished, or ask that user or an administrator to "
                  "end that process (kill " + pid + ").");

    holder.end();
    EXPECT_TRUE(waitUntil([&] { return dialog->updateMouseButton->isEnabled(); }));
    EXPECT_EQ(mouseDescription(), versions);
}

// A holder's name is the holder's choice: the window shows it as typed, as
// plain text, in the box and in the button's description; a holder whose
// descriptor is open for reading only holds nothing back.
TEST_F(WindowBeside, AHoldersNameIsPlainTextAndAReaderHoldsNothingBack) {
    plug(kMouseDcdu, false);
    {
        ForeignHolder holder(::getuid(), Holds::NodeLock, nodeFile(), "<h1>fwupd</h1>");
        ASSERT_TRUE(holder.held());
        const std::string pid = std::to_string(holder.pid());
        dialog->Create();
        ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
        EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
        const std::string sentence = "The mouse is being updated by <h1>fwupd</h1> (pid " + pid +
                                     "); try again when it has finished.";
        EXPECT_NE(mouseDescription().find(sentence), std::string::npos) << mouseDescription();
        dialog->OnUpdateMouse();  // a press that got in before the button went grey
        ASSERT_EQ(boxes, std::vector<std::string>{sentence});
        EXPECT_EQ(plainBoxes, 1u);
    }
    ASSERT_TRUE(waitUntil([&] { return dialog->updateMouseButton->isEnabled(); }));
    if (::geteuid() != 0) return;  // a reader without write access needs another uid
    ForeignHolder reader(65534, Holds::NodeLockReadOnly, nodeFileForAll(0644));
    ASSERT_TRUE(reader.held());
    dialog->OnUpdateMouse();
    EXPECT_TRUE(waitUntil([&] { return boxes.size() == 2; }, 60000));
    EXPECT_EQ(boxes.back(), "Your mouse has been successfully updated.");
    EXPECT_EQ(plainBoxes, 2u);
}

TEST_F(WindowBeside, ACommandLineUpdateHoldsTheWindowsButton) {
    plug(kMouseDcdu);
    dialog->Create();
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
    ASSERT_TRUE(dialog->updateMouseButton->isEnabled());

    Product update({"--update", "mouse"}, 100);
    ASSERT_TRUE(waitUntil([&] { return bootloaderFrames(*device) > 300; }, 60000));
    // The window follows the device into its bootloader but offers no update.
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Bootloader; }));
    EXPECT_FALSE(dialog->updateMouseButton->isEnabled());
    // A press that got in before the button went grey.
    dialog->OnUpdateMouse();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The mouse is being updated by another zorvik-updater (pid " +
                            std::to_string(update.pid()) + "); try again when it has finished.");

    EXPECT_EQ(update.wait(), 0) << update.err();
    // Once the other update is over the row follows the device again.
    EXPECT_TRUE(waitUntil([&] {
        return dialog->mouseState == CZorvikUpdaterDlg::Running &&
               dialog->mouseCurrentVersion->text() == "Current Firmware Version:1016" &&
               dialog->updateMouseButton->isEnabled();
    }));
    expectOneCleanUpdate(kMouseDcdu);
}

TEST_F(WindowBeside, TheWindowsUpdateShutsOutACommandLine) {
    plug(kMouseDcdu);
    dialog->Create();
    ASSERT_TRUE(waitUntil([&] { return dialog->mouseState == CZorvikUpdaterDlg::Running; }));
    // An idle window holds no lock.
    EXPECT_EQ(nodeHolder(*device), std::nullopt);

    dialog->OnUpdateMouse();
    ASSERT_TRUE(waitUntil([&] { return bootloaderFrames(*device) > 300; }, 60000));
    Product update({"--update", "mouse"}, 100);
    Product list({"--list"}, 200);
    EXPECT_EQ(update.wait(), kClaimed);
    EXPECT_EQ(update.err(), claimedText(kMouseDcdu, ::getpid()));
    EXPECT_EQ(list.wait(), 0) << list.err();
    EXPECT_NE(list.out().find("mouse"), std::string::npos) << list.out();

    EXPECT_TRUE(waitUntil([&] { return !boxes.empty(); }, 60000));
    EXPECT_EQ(boxes, std::vector<std::string>{"Your mouse has been successfully updated."});
    EXPECT_TRUE(waitUntil(
        [&] { return dialog->mouseCurrentVersion->text() == "Current Firmware Version:1016"; }));
    // Let go with the result.
    EXPECT_EQ(nodeHolder(*device), std::nullopt);
    expectOneCleanUpdate(kMouseDcdu);
}

}  // namespace
