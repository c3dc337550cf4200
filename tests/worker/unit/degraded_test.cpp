// The worker when the system gives it less than it asks for: no descriptors
// left, no device-event source, or a source whose descriptor goes bad.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "devices/watcher.h"
#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "platform/diagnostics.h"
#include "tests/support/eventually.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/worker/worker_runner.h"
#include "worker/iap_thread.h"

namespace {

using namespace std::chrono_literals;

// The warning lines written while an instance lives.
class WarningCapture {
public:
    WarningCapture() : install_(&WarningCapture::sink) { lines().clear(); }
    static std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }

private:
    static void sink(const char* line) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().emplace_back(line);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    platform::WarningSinkInstall install_;
};

// Takes every descriptor the process may still open, and gives them back.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // Lowered to just above the highest open descriptor, then the gaps
        // below it are filled, so the table has no free slot.
        const int highest = highestOpen();
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highest + 1);
        lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        for (;;) {
            const int fd = ::dup(STDERR_FILENO);
            if (fd < 0) break;
            taken_.push_back(fd);
        }
    }
    ~DescriptorsExhausted() {
        for (int fd : taken_) ::close(fd);
        if (lowered_) setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    bool full() const {
        const int fd = ::dup(STDERR_FILENO);
        if (fd >= 0) ::close(fd);
        return fd < 0 && errno == EMFILE;
    }

private:
    static int highestOpen() {
        int highest = STDERR_FILENO;
        for (int fd = 0; fd < 4096; ++fd)
            if (fcntl(fd, F_GETFD) >= 0) highest = fd;
        return highest;
    }
    rlimit saved_{};
    bool lowered_ = false;
    std::vector<int> taken_;
};

class DegradedTest : public ::testing::Test {
protected:
    void SetUp() override { bus.reset(); }
    void TearDown() override {
        runner.stop();
        devices.clear();
        bus.reset();
    }
    emu::EmulatedDevice& plugMouse(emu::Scenario scenario = {}) {
        devices.push_back(
            std::make_unique<emu::EmulatedDevice>(bus, mouseTable[0], 0x1010, std::move(scenario)));
        devices.back()->connect();
        return *devices.back();
    }

    emu::Bus& bus = emu::Bus::instance();
    WarningCapture warnings;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
    RecordingReceiver receiver;
    WorkerRunner runner;  // declared last: stops first
};

// Without a free descriptor there is no eventfd: the worker, its ticker and
// its event source poll every 1 ms instead of waiting. A plug is still seen and an update
// still runs to its success.
TEST_F(DegradedTest, WithoutFreeDescriptorsAPlugIsSeenAndAnUpdateRuns) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime opens a pipe to probe memory when it checks a
    // dynamic type, and takes an exhausted table for a bad object.
    GTEST_SKIP() << "needs descriptors of its own under AddressSanitizer and UBSan";
#endif
    IAPThread* worker = nullptr;
    {
        DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.full());
        worker = &runner.start(new IAPThread(receiver.window(), Mouse), receiver, 10s);
        EXPECT_EQ(worker->wakeup.fd(), -1);

        emu::Scenario scenario;
        scenario.newFirmwareVersion = 0x1016;
        emu::EmulatedDevice& mouse = plugMouse(scenario);
        ASSERT_TRUE(receiver.waitForCount(WM_THREAD_COMM, 2)) << "the plug was not seen";
        EXPECT_EQ(worker->foundDeviceCount(), 1u);
        receiver.handBackReports();

        ASSERT_TRUE(worker->EnterBootloader());
        ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, 1, 60s));
        EXPECT_EQ(receiver.wParams(WM_UPDATE_RESULT), std::vector<uintptr_t>{kUpdateSucceeded});
        EXPECT_EQ(mouse.recording().firmwareUpdates, 1u);
        EXPECT_TRUE(exhausted.full()) << "nothing gave a descriptor back meanwhile";
    }
    receiver.handBackReports();
    runner.stop();
    EXPECT_TRUE(warnings.taken().empty()) << warnings.taken().front();
}

// No source at all: the worker still scans, and says that hotplug is lost.
TEST_F(DegradedTest, WithoutAnEventSourceTheWorkerScansAndWarnsOnce) {
    plugMouse();
    bus.failEventSources();
    IAPThread& worker = runner.start(new IAPThread(receiver.window(), Mouse), receiver, 10s);
    EXPECT_EQ(worker.watcher, nullptr);
    EXPECT_EQ(worker.foundDeviceCount(), 1u) << "the scan does not need the source";
    receiver.handBackReports();
    runner.stop();
    EXPECT_EQ(warnings.taken(),
              std::vector<std::string>{"mouse worker: no device-event source; plugging and "
                                       "unplugging go unnoticed until the program restarts"});
}

// A source whose descriptor has hung up for good: every wait on it would end
// at once. The worker warns once, then asks the source every 1 ms, and the
// source's events still arrive.
class HungUpSource final : public platform::DeviceEventSource {
public:
    HungUpSource() {
        int ends[2];
        if (::pipe(ends) == 0) {
            ::close(ends[1]);
            fd_ = ends[0];
        }
    }
    ~HungUpSource() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void push(platform::DeviceEvent event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    }
    size_t pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.size();
    }

    std::optional<platform::DeviceEvent> next() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty()) return std::nullopt;
        platform::DeviceEvent event = std::move(events_.front());
        events_.pop_front();
        return event;
    }
    int readyHandle() const override { return fd_; }
    bool holdsEvents() const override { return false; }
    int openInterfaceHandle(const std::string&) override { return -1; }
    void closeInterfaceHandle(int) override {}
    intptr_t registerHandle(int, const std::string&) override { return 0; }
    void unregisterHandle(intptr_t) override {}

private:
    int fd_ = -1;
    std::mutex mutex_;
    std::deque<platform::DeviceEvent> events_;
};

class HungUpWorker : public IAPThread {
public:
    HungUpWorker(NotifyWindow window, HungUpSource*& source)
        : IAPThread(std::move(window), Dongle), source_(source) {}
    void run() override {
        auto owned = std::make_unique<HungUpSource>();
        source_ = owned.get();
        watcher = std::make_unique<DeviceWatcher>(watched(), std::move(owned));
        while (!stopRequested.load()) {
            ++passes;
            pumpOnce();
        }
    }
    std::atomic<int> passes{0};

private:
    HungUpSource*& source_;
};

TEST_F(DegradedTest, ADescriptorThatKeepsFailingIsPolledInsteadWithOneWarning) {
    HungUpSource* source = nullptr;
    auto* worker = new HungUpWorker(receiver.window(), source);
    Thread thread(worker);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(eventually([&] { return !warnings.taken().empty(); }));
    ASSERT_TRUE(eventually([&] { return worker->passes.load() >= 50; }));
    EXPECT_EQ(warnings.taken(),
              std::vector<std::string>{"dongle worker: its device-event descriptor keeps "
                                       "failing; polling it every 1 ms"});

    // An interface the tables do not know: tracked, never reported.
    platform::DeviceEvent arrival;
    arrival.path = "/dev/hidraw77";
    source->push(arrival);
    EXPECT_TRUE(eventually([&] { return source->pending() == 0; })) << "the source went unread";
    EXPECT_EQ(warnings.taken().size(), 1u);

    worker->stopRequested.store(1);
    EXPECT_TRUE(thread.wait());
}

}  // namespace
