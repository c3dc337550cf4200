// The umockdev attachment seen through plain system calls on /dev/hidrawN:
// what the kernel's hidraw driver would give, without hidapi in between.
#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <linux/magic.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numeric>
#include <thread>

#include "tests/support/process_figures.h"
#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

using namespace umockdev_test;

// An open descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

int openNode(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_NONBLOCK);
}

bool readable(int fd, int timeoutMs = 0) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

std::vector<uint8_t> report(uint8_t first) {
    std::vector<uint8_t> r(64);
    std::iota(r.begin(), r.end(), first);
    return r;
}

class AttachmentTest : public UmockdevTest {
protected:
    // Whether the process holds no more descriptors than before, once gone
    // nodes are released. umockdev lets go of a closed node's connection on
    // its own thread, so the release is asked for again until it has.
    ::testing::AssertionResult descriptorsBackTo(int before) {
        if (waitUntil([&] {
                attachment().releaseUnplugged();
                return openDescriptors() <= before;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << openDescriptors() << " descriptors, " << before << " before:\n"
               << describeDescriptors();
    }
};

TEST_F(AttachmentTest, NodeAnswersTheIoctlsOfAHidrawNode) {
    emu::InterfaceSpec s = spec(0x3A1F, 0x1001, 0x0105, 2, "Zorvik Test Mouse");
    std::string path = plugRecorded(s);
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);

    int size = 0;
    ASSERT_EQ(::ioctl(fd.get(), HIDIOCGRDESCSIZE, &size), 0) << std::strerror(errno);
    hidraw_report_descriptor desc{};
    desc.size = static_cast<__u32>(size);
    ASSERT_EQ(::ioctl(fd.get(), HIDIOCGRDESC, &desc), 0);
    // Vendor page FF00, then a 64-byte input and a 64-byte output report.
    ASSERT_GE(size, 3);
    EXPECT_EQ(desc.value[0], 0x06);
    EXPECT_EQ(desc.value[1], 0x00);
    EXPECT_EQ(desc.value[2], 0xFF);
    std::vector<uint8_t> bytes(desc.value, desc.value + size);
    auto has = [&](std::vector<uint8_t> seq) {
        return std::search(bytes.begin(), bytes.end(), seq.begin(), seq.end()) != bytes.end();
    };
    EXPECT_TRUE(has({0x95, 0x40, 0x81, 0x02}));  // 64 x input
    EXPECT_TRUE(has({0x95, 0x40, 0x91, 0x02}));  // 64 x output
    EXPECT_FALSE(has({0x85}));                   // no report IDs

    hidraw_devinfo info{};
    ASSERT_EQ(::ioctl(fd.get(), HIDIOCGRAWINFO, &info), 0);
    EXPECT_EQ(info.bustype, 3u);
    EXPECT_EQ(static_cast<uint16_t>(info.vendor), 0x3A1F);
    EXPECT_EQ(static_cast<uint16_t>(info.product), 0x1001);

    char name[64] = {};
    EXPECT_EQ(::ioctl(fd.get(), HIDIOCGRAWNAME(sizeof name), name),
              static_cast<int>(std::strlen("Zorvik Test Mouse") + 1));
    EXPECT_STREQ(name, "Zorvik Test Mouse");

    // Feature reports are not part of these devices.
    uint8_t feature[65] = {};
    EXPECT_EQ(::ioctl(fd.get(), HIDIOCGFEATURE(sizeof feature), feature), -1);
    EXPECT_EQ(errno, EPIPE);
}

TEST_F(AttachmentTest, FstatShowsTheNodeAsTheCharacterDeviceInSysfs) {
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd.get(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    std::ifstream devAttr(attachment().rootDir() + attachment().sysfsPath(path) + "/dev");
    unsigned major = 0, minor = 0;
    char colon = 0;
    ASSERT_TRUE(devAttr >> major >> colon >> minor);
    EXPECT_EQ(st.st_rdev, makedev(major, minor));
}

// A reader of udev's messages that is not libudev (fwupd's udev backend)
// takes DEVNAME as the node to open: it gets udevd's "/dev/hidrawN", not the
// kernel's "hidrawN" of the sysfs uevent file.
TEST_F(AttachmentTest, UdevMessagesNameTheNodeAsUdevdDoes) {
    Fd listener(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT));
    ASSERT_GE(listener.get(), 0);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_pid = static_cast<uint32_t>(::getpid());
    address.nl_groups = 2;  // udev's group
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const std::string path = attachment().plug(spec(0x3A1F, 0x1001, 0x0105, 2), {});
    std::string properties;
    char buffer[8192];
    while (readable(listener.get(), 2000)) {
        const ssize_t n = ::recv(listener.get(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 40);
        ASSERT_EQ(std::memcmp(buffer, "libudev", 8), 0);
        uint32_t offset = 0;
        uint32_t length = 0;
        std::memcpy(&offset, buffer + 16, 4);
        std::memcpy(&length, buffer + 20, 4);
        ASSERT_EQ(size_t(offset) + length, size_t(n));
        std::string text(buffer + offset, length);
        std::replace(text.begin(), text.end(), '\0', '\n');
        if (text.find("SUBSYSTEM=hidraw\n") != std::string::npos) {
            properties = text;
            break;
        }
    }
    EXPECT_NE(properties.find("\nDEVNAME=" + path + "\n"), std::string::npos) << properties;
    EXPECT_EQ(properties.find("DEVNAME=hidraw"), std::string::npos) << properties;
    EXPECT_EQ(path.rfind("/dev/hidraw", 0), 0u) << path;
    attachment().unplug(path);
}

// What fwupd reads from the USB device above the node: BUSNUM and DEVNUM in
// its uevent and the binary descriptors, whose bcdDevice is the version.
TEST_F(AttachmentTest, UsbParentCarriesBusNumbersAndBinaryDescriptors) {
    std::string path = plugRecorded(spec(0x3A1F, 0x2003, 0x0120, 2));
    const std::string hidraw = attachment().rootDir() + attachment().sysfsPath(path);
    // hidraw node -> hid -> usb_interface -> usb_device
    const std::string interface = hidraw.substr(0, hidraw.rfind("/0003:"));
    const std::string usb = interface.substr(0, interface.rfind('/'));

    std::ifstream uevent(usb + "/uevent");
    std::string text((std::istreambuf_iterator<char>(uevent)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("BUSNUM=001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEVNUM="), std::string::npos) << text;

    std::ifstream file(usb + "/descriptors", std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(d.size(), 18u + 9 + 9 + 9 + 7 + 7);
    EXPECT_EQ(d[0], 18);
    EXPECT_EQ(d[1], 0x01);
    EXPECT_EQ(d[8] | d[9] << 8, 0x3A1F);    // idVendor
    EXPECT_EQ(d[10] | d[11] << 8, 0x2003);  // idProduct
    EXPECT_EQ(d[12] | d[13] << 8, 0x0120);  // bcdDevice
    // Configuration: its total length covers the rest.
    EXPECT_EQ(d[19], 0x02);
    EXPECT_EQ(size_t(d[20] | d[21] << 8), d.size() - 18);
    // Interface 2, class HID, two endpoints.
    EXPECT_EQ(d[28], 0x04);
    EXPECT_EQ(d[29], 2);
    EXPECT_EQ(d[31], 2);
    EXPECT_EQ(d[32], 0x03);
    EXPECT_EQ(d[37], 0x21);  // HID descriptor
    EXPECT_EQ(d[46], 0x05);
    EXPECT_EQ(d[47], 0x81);  // interrupt IN
    EXPECT_EQ(d[54], 0x01);  // interrupt OUT

    std::ifstream number(interface + "/bInterfaceNumber");
    std::string interfaceNumber;
    ASSERT_TRUE(number >> interfaceNumber);
    EXPECT_EQ(interfaceNumber, "02");
}

TEST_F(AttachmentTest, WriteReachesTheHandlerWhole) {
    std::shared_ptr<RecordingHandler> handler;
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), &handler);
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0);

    std::vector<uint8_t> out(65);
    std::iota(out.begin(), out.end(), uint8_t{0});  // report ID 0, then 1..64
    ASSERT_EQ(::write(fd.get(), out.data(), out.size()), 65);
    ASSERT_EQ(handler->count(), 1u);  // the write returns only once it was handled
    EXPECT_EQ(handler->reports()[0], out);
}

TEST_F(AttachmentTest, PollAndReadFollowTheInputQueue) {
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0);
    uint8_t in[64];

    EXPECT_FALSE(readable(fd.get()));
    EXPECT_EQ(::read(fd.get(), in, sizeof in), -1);
    EXPECT_EQ(errno, EAGAIN);

    auto first = report(1), second = report(100);
    attachment().pushInput(path, first.data(), first.size());
    attachment().pushInput(path, second.data(), second.size());
    ASSERT_TRUE(readable(fd.get()));
    ASSERT_EQ(::read(fd.get(), in, sizeof in), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), first);
    ASSERT_TRUE(readable(fd.get()));
    ASSERT_EQ(::read(fd.get(), in, sizeof in), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), second);

    EXPECT_FALSE(readable(fd.get()));
    EXPECT_EQ(::read(fd.get(), in, sizeof in), -1);
    EXPECT_EQ(errno, EAGAIN);
}

TEST_F(AttachmentTest, DelayedInputArrivesLaterAndInTimeOrder) {
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0);

    auto late = report(1), soon = report(100);
    attachment().pushInput(path, late.data(), late.size(), 1000);
    attachment().pushInput(path, soon.data(), soon.size(), 300);
    EXPECT_FALSE(readable(fd.get()));  // neither is due yet

    uint8_t in[64];
    ASSERT_TRUE(readable(fd.get(), 5000));
    ASSERT_EQ(::read(fd.get(), in, sizeof in), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), soon);
    ASSERT_TRUE(readable(fd.get(), 5000));
    ASSERT_EQ(::read(fd.get(), in, sizeof in), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), late);
}

TEST_F(AttachmentTest, UnpluggedNodeFailsLikeAVanishedDevice) {
    for (bool reportQueued : {false, true}) {
        SCOPED_TRACE(reportQueued ? "with a report queued" : "with nothing queued");
        std::shared_ptr<RecordingHandler> handler;
        std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), &handler);
        Fd fd(openNode(path));
        ASSERT_GE(fd.get(), 0);
        auto queued = report(1);
        if (reportQueued) attachment().pushInput(path, queued.data(), queued.size());

        attachment().unplug(path);
        EXPECT_FALSE(attachment().isPlugged(path));

        // Readable at once, so a poller wakes up and learns of the loss; a
        // queued report is lost with the device.
        uint8_t buffer[65] = {};
        ASSERT_TRUE(readable(fd.get()));
        EXPECT_EQ(::read(fd.get(), buffer, 64), -1);
        EXPECT_EQ(errno, EIO);
        ASSERT_TRUE(readable(fd.get()));
        EXPECT_EQ(::read(fd.get(), buffer, 64), -1);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(::write(fd.get(), buffer, 65), -1);
        EXPECT_EQ(errno, ENODEV);
        int size = 0;
        EXPECT_EQ(::ioctl(fd.get(), HIDIOCGRDESCSIZE, &size), -1);
        EXPECT_EQ(errno, ENODEV);
        EXPECT_EQ(handler->count(), 0u);

        EXPECT_EQ(openNode(path), -1);
        EXPECT_EQ(errno, ENOENT);
        // Later input for the gone node is dropped.
        attachment().pushInput(path, queued.data(), queued.size());
        EXPECT_EQ(attachment().readableReports(path), 0u);
    }
}

// umockdev 0.17's preload aborts the process after 50 failed opens of /dev
// paths unless the attachment's interposer stops them first; the updater
// retries opens far more often than that.
TEST_F(AttachmentTest, RepeatedFailedOpensFailCleanly) {
    emu::InterfaceSpec refused = spec(0x3A20, 0xB002, 0x0100, 0);
    refused.permissionDenied = true;
    std::string refusedPath = plugRecorded(refused);
    std::string gonePath = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    attachment().unplug(gonePath);

    struct Case {
        std::string path;
        int error;
    };
    for (const Case& c :
         {Case{refusedPath, EACCES}, Case{gonePath, ENOENT}, Case{"/dev/hidraw999", ENOENT}}) {
        SCOPED_TRACE(c.path);
        for (int attempt = 0; attempt < 120; ++attempt) {
            errno = 0;
            ASSERT_EQ(openNode(c.path), -1);
            ASSERT_EQ(errno, c.error);
        }
    }
    // The refused node is present all the same.
    EXPECT_TRUE(attachment().isPlugged(refusedPath));
}

// A gone node's descriptors (umockdev's listener, the node's FIFO) outlive
// it only while the host still holds the node open, and at most until the
// next plug or unplug: a long run of them must not pile descriptors up, and
// a node held open must keep answering.
TEST_F(AttachmentTest, GoneNodesGiveBackTheirDescriptorsOnceTheHostClosesThem) {
    auto plugOpenCloseUnplug = [&] {
        const std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
        Fd fd(openNode(path));
        ASSERT_GE(fd.get(), 0);
        fd.close();
        attachment().unplug(path);
    };
    plugOpenCloseUnplug();
    const int before = openDescriptors();
    for (int cycle = 0; cycle < 20; ++cycle) plugOpenCloseUnplug();
    EXPECT_TRUE(descriptorsBackTo(before));

    const std::string held = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    Fd fd(openNode(held));
    ASSERT_GE(fd.get(), 0);
    attachment().unplug(held);
    for (int cycle = 0; cycle < 3; ++cycle) plugOpenCloseUnplug();
    uint8_t buffer[65] = {};
    EXPECT_EQ(::read(fd.get(), buffer, 64), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(::write(fd.get(), buffer, 65), -1);
    EXPECT_EQ(errno, ENODEV);
    fd.close();
    plugOpenCloseUnplug();
    EXPECT_TRUE(descriptorsBackTo(before));
}

// umockdev starts to listen for a node's clients on its own thread, some time
// after plug() has returned. Nodes that come and go while that thread is busy
// with a device call must still give their descriptors back once it is free.
TEST_F(AttachmentTest, NodesGoneWhileUmockdevsThreadIsBusyGiveBackTheirDescriptors) {
    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false;
    bool freed = false;
    const std::string busyPath =
        plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), nullptr, [&](const std::vector<uint8_t>&) {
            std::unique_lock<std::mutex> lock(mutex);
            busy = true;
            changed.notify_all();
            changed.wait(lock, [&] { return freed; });
        });
    Fd busyFd(openNode(busyPath));
    ASSERT_GE(busyFd.get(), 0);
    int size = 0;  // umockdev has taken the connection over once this is answered
    ASSERT_EQ(::ioctl(busyFd.get(), HIDIOCGRDESCSIZE, &size), 0) << std::strerror(errno);
    const int before = openDescriptors();

    std::thread writer([&] {
        uint8_t frame[65] = {};
        [[maybe_unused]] ssize_t n = ::write(busyFd.get(), frame, sizeof frame);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return busy; });
    }
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
        Fd fd(openNode(path));
        EXPECT_GE(fd.get(), 0);
        fd.close();
        attachment().unplug(path);
    }
    attachment().releaseUnplugged();
    {
        std::lock_guard<std::mutex> lock(mutex);
        freed = true;
        changed.notify_all();
    }
    writer.join();

    EXPECT_TRUE(descriptorsBackTo(before));
}

// libudev checks with fstatfs() that a device's directory is sysfs, while
// other threads of the process (workers, the UI's enumeration, umockdev's
// uevent sender) do the same or ask about other files. Each answer must be
// about the caller's own descriptor.
TEST_F(AttachmentTest, FstatfsAnswersEachThreadAboutItsOwnDescriptor) {
    const std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    const std::string syspath = attachment().sysfsPath(path);
    ASSERT_FALSE(syspath.empty());
    struct statfs outside {};
    ASSERT_EQ(::statfs("/", &outside), 0);
    ASSERT_NE(outside.f_type, static_cast<decltype(outside.f_type)>(SYSFS_MAGIC));

    constexpr int kPairs = 2;
    constexpr int kRounds = 5000;
    std::atomic<int> notFound{0};
    std::atomic<int> calledSysfs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairs; ++t) {
        threads.emplace_back([&] {
            udev* context = udev_new();
            for (int i = 0; i < kRounds; ++i) {
                udev_device* device = udev_device_new_from_syspath(context, syspath.c_str());
                if (device == nullptr)
                    ++notFound;
                else
                    udev_device_unref(device);
            }
            udev_unref(context);
        });
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                Fd root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                struct statfs answer {};
                if (::fstatfs(root.get(), &answer) == 0 &&
                    answer.f_type == static_cast<decltype(answer.f_type)>(SYSFS_MAGIC))
                    ++calledSysfs;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(notFound.load(), 0) << "of " << kPairs * kRounds << " lookups of " << syspath;
    EXPECT_EQ(calledSysfs.load(), 0) << "of " << kPairs * kRounds << " answers about /";
}

// A worker opens a node while the device is leaving: the open may find the
// node and then fail, or succeed just before it goes. Either way nothing of
// it may stay behind once the descriptor is closed.
TEST_F(AttachmentTest, OpensRacingAnUnplugLeaveNothingBehind) {
    const std::string first = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    attachment().unplug(first);
    const int before = openDescriptors();
    for (int round = 0; round < 300; ++round) {
        const std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
        std::atomic<bool> started{false};
        std::thread opener([&] {
            started = true;
            for (int i = 0; i < 50; ++i) {
                const int fd = openNode(path);
                if (fd < 0) break;
                ::close(fd);
            }
        });
        while (!started) std::this_thread::yield();
        attachment().unplug(path);
        opener.join();
    }
    EXPECT_TRUE(descriptorsBackTo(before));
}

TEST_F(AttachmentTest, HandlerMayUnplugAndPlugFromUmockdevThread) {
    // A device that leaves and comes back under another identity from
    // inside its write handler, as a bootloader switch with no delay does.
    std::mutex mutex;  // the paths cross to umockdev's thread and back
    std::string oldPath, newPath;
    auto bootloader = std::make_shared<RecordingHandler>();
    auto comeBack = [&](const std::vector<uint8_t>&) {
        std::lock_guard<std::mutex> lock(mutex);
        attachment().unplug(oldPath);
        newPath = attachment().plug(spec(0x3A20, 0xB002, 0x0100, 0), bootloader);
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        oldPath = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), nullptr, comeBack);
    }
    {
        Fd fd(openNode(oldPath));
        ASSERT_GE(fd.get(), 0);
        uint8_t frame[65] = {};
        ASSERT_EQ(::write(fd.get(), frame, sizeof frame), 65);
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(newPath.empty());
    EXPECT_NE(newPath, oldPath);
    EXPECT_FALSE(attachment().isPlugged(oldPath));

    Fd fd(openNode(newPath));
    ASSERT_GE(fd.get(), 0);
    uint8_t frame[65] = {0, 0x42};
    ASSERT_EQ(::write(fd.get(), frame, sizeof frame), 65);
    ASSERT_EQ(bootloader->count(), 1u);
    EXPECT_EQ(bootloader->reports()[0][1], 0x42);
}

TEST_F(AttachmentTest, FullSpeedPacingAcceptsOneReportPerMillisecond) {
    emu::InterfaceSpec s = spec(0x3A1F, 0x1001, 0x0105, 2);
    s.fullSpeedPacing = true;
    std::shared_ptr<RecordingHandler> handler;
    std::string path = plugRecorded(s, &handler);
    Fd fd(openNode(path));
    ASSERT_GE(fd.get(), 0);

    uint8_t frame[65] = {};
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        frame[1] = static_cast<uint8_t>(i);
        ASSERT_EQ(::write(fd.get(), frame, sizeof frame), 65);
    }
    auto times = handler->times();
    auto reports = handler->reports();
    ASSERT_EQ(times.size(), 20u);
    // The first slot starts no earlier than the first write, and report i
    // reaches the device no earlier than i slots after that. Measured from
    // the write rather than from the first delivery, which a busy machine
    // may delay by a fraction of a slot.
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(reports[i][1], i);
        EXPECT_GE(times[i] - begin, i * 1ms) << "report " << i;
    }
}

// A paced device's reply to a frame, due a slot after it, is readable when
// the write returns: no thread of the test has to be scheduled in time for
// it, so a loaded machine cannot make the host's polls miss it. A reply held
// back longer (a fault) is not waited for by the write.
TEST_F(AttachmentTest, APacedWriteReturnsWithItsFramesRepliesReadable) {
    const struct {
        const char* name;
        unsigned delayMs;
        bool readableOnReturn;
        int writes;
    } cases[] = {
        {"at once", 0, true, 5},
        {"a slot later", 1, true, 5},
        // Far longer than a write takes even on a loaded machine.
        {"held back", 3000, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emu::InterfaceSpec s = spec(0x3A1F, 0x1001, 0x0105, 2);
        s.fullSpeedPacing = true;
        std::string path;
        path = plugRecorded(s, nullptr, [&](const std::vector<uint8_t>& frame) {
            const std::vector<uint8_t> reply = report(frame[1]);
            attachment().pushInput(path, reply.data(), reply.size(), c.delayMs);
        });
        Fd fd(openNode(path));
        ASSERT_GE(fd.get(), 0);

        uint8_t frame[65] = {0, 7};
        for (int i = 0; i < c.writes; ++i) {
            frame[1] = static_cast<uint8_t>(10 * i);
            const auto sent = std::chrono::steady_clock::now();
            ASSERT_EQ(::write(fd.get(), frame, sizeof frame), 65);
            EXPECT_EQ(attachment().readableReports(path), c.readableOnReturn ? 1u : 0u)
                << "write " << i;
            if (c.readableOnReturn) {
                // Never earlier than the device's delay.
                EXPECT_GE(std::chrono::steady_clock::now() - sent, c.delayMs * 1ms);
            } else {
                ASSERT_TRUE(readable(fd.get(), 5000));
            }
            uint8_t in[64];
            ASSERT_EQ(::read(fd.get(), in, sizeof in), 64);
            EXPECT_EQ(std::vector<uint8_t>(in, in + 64), report(frame[1]));
        }
        fd.close();
        attachment().unplug(path);
    }
}

}  // namespace
