// Updates on the in-process emulated bus with the product's logind sleep
// locks, against a mock logind on a private system bus: the inhibitor is
// held while the firmware is written, once per update, and released after
// the result, on every way out; without logind the update goes on. The same
// for the logout lock asked of a mock desktop portal on a private session bus.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "emulator/emu_bus.h"
#include "emulator/emu_device.h"
#include "platform/logind_inhibitor.h"
#include "platform/portal_inhibitor.h"
#include "tests/support/eventually.h"
#include "tests/support/dbus/mock_logind.h"
#include "tests/support/worker/recording_receiver.h"
#include "tests/support/worker/worker_runner.h"

namespace logind_test {
namespace {

using namespace std::chrono_literals;

const std::vector<Inhibitor> kHeld{kUpdateInhibitor};
const std::vector<Inhibitor> kNone;

uint8_t rowOf(UpdateTarget target, uint8_t dcduFamily, uint8_t inBootloader) {
    const SupportedDevice* table = target == Mouse ? mouseTable : dongleTable;
    const uint8_t size = target == Mouse ? mouseTableSize : dongleTableSize;
    uint8_t row = 0;
    while (row < size &&
           (table[row].dcduFamily != dcduFamily || table[row].inBootloader != inBootloader))
        ++row;
    return row;
}

// The updater's debug lines, while it lives.
class DebugLines {
public:
    DebugLines() {
        QLoggingCategory::setFilterRules(QStringLiteral("zorvik.debug.debug=true"));
        previous_ = qInstallMessageHandler(&DebugLines::record);
    }
    ~DebugLines() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    static std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (!context.category || std::string(context.category) != "zorvik.debug") return;
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text.toStdString());
    }
    static inline std::mutex mutex_;
    static inline std::vector<std::string> lines_;
    QtMessageHandler previous_ = nullptr;
};

// A worker that counts how often its update procedure is entered, waits
// for its bootloader included.
class CountingWorker : public IAPThread {
public:
    CountingWorker(NotifyWindow window, UpdateTarget target, std::shared_ptr<std::atomic<int>> runs)
        : IAPThread(std::move(window), target), runs_(std::move(runs)) {}

protected:
    void runUpdateProcedure() override {
        ++*runs_;
        IAPThread::runUpdateProcedure();
    }

private:
    std::shared_ptr<std::atomic<int>> runs_;
};

class SleepLockTest : public ::testing::Test {
protected:
    explicit SleepLockTest(
        std::unique_ptr<platform::SleepLockProvider> provider = platform::logindSleepLocks())
        : sleepLocks(std::move(provider)) {}
    void SetUp() override { emu::Bus::instance().reset(); }
    void TearDown() override {
        runner.stop();
        devices.clear();
        emu::Bus::instance().reset();
    }

    emu::EmulatedDevice& plug(UpdateTarget target, uint8_t dcduFamily, uint8_t inBootloader,
                              emu::Scenario scenario = {}, emu::DeviceOptions options = {}) {
        devices.push_back(std::make_unique<emu::EmulatedDevice>(
            emu::Bus::instance(), target, rowOf(target, dcduFamily, inBootloader), 0x0101,
            std::move(scenario), std::move(options)));
        devices.back()->connect();
        return *devices.back();
    }
    // Without the probe where logind cannot be asked.
    IAPThread& startWorker(UpdateTarget target, bool probed = true) {
        return runner.start(
            new CountingWorker(probed ? probe.window() : receiver.window(), target, procedureRuns),
            receiver, 10s);
    }
    std::vector<uintptr_t> results() const { return receiver.wParams(WM_UPDATE_RESULT); }
    bool released() {
        return eventually([&] { return system.inhibitors() == kNone; }, 30s);
    }

    MockSystemBus system;
    MockSessionBus session;
    const platform::SleepLockProviderInstall sleepLocks;
    RecordingReceiver receiver;
    InhibitorProbe probe{system, receiver.window(), &session};
    std::shared_ptr<std::atomic<int>> procedureRuns = std::make_shared<std::atomic<int>>(0);
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
    WorkerRunner runner;
};

struct LockCase {
    const char* name;
    UpdateTarget target;
    uint8_t dcduFamily;
    std::vector<emu::Fault> faults;
    uintptr_t result;
};
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<LockCase> kLockCases{
    LockCase{"DcduSuccess", Mouse, 1, {}, kUpdateSucceeded},
    LockCase{"Dg23Success", Dongle, 0, {}, kUpdateSucceeded},
    LockCase{"DcduEndRefused",
             Mouse,
             1,
             {{emu::FaultKind::StatusZero, emu::onCommand(emu::proto::kDcduEnd)}},
             kUpdateFailed},
    LockCase{"Dg23WrongAck",
             Dongle,
             0,
             {{emu::FaultKind::WrongAck, emu::onDataFrame(10, 2)}},
             kUpdateFailed},
    // The mouse's image has 1875 frames; halfway is before frame 1000.
    LockCase{"DcduUnpluggedLate",
             Mouse,
             1,
             {{emu::FaultKind::DropOff, emu::onDataFrame(1500)}},
             kUpdateFailed}};

// The two providers of the lock an update holds: logind's sleep lock on the
// system bus, the portal's logout lock on the session bus.
enum class Provider { Logind, Portal };
const char* nameOf(Provider provider) {
    return provider == Provider::Logind ? "Logind" : "Portal";
}
void PrintTo(Provider provider, std::ostream* os) {
    *os << nameOf(provider);
}

PortalInhibition logoutFor(UpdateTarget target, const char* state) {
    return {kLogoutFlag,
            target == Mouse ? "Updating the mouse firmware" : "Updating the dongle firmware",
            state};
}

class HeldDuringUpdateTest : public SleepLockTest,
                             public ::testing::WithParamInterface<std::tuple<Provider, LockCase>> {
protected:
    HeldDuringUpdateTest()
        : SleepLockTest(logind() ? platform::logindSleepLocks() : platform::portalLogoutLocks()) {}
    static bool logind() { return std::get<0>(GetParam()) == Provider::Logind; }
};

TEST_P(HeldDuringUpdateTest, HeldOnceWhileWritingAndReleasedAfterTheResult) {
    const LockCase& c = std::get<1>(GetParam());
    if (logind()) {
        ASSERT_TRUE(system.startBus());
        ASSERT_TRUE(system.startLogind());
    } else {
        ASSERT_TRUE(session.startBus());
        ASSERT_TRUE(session.startPortal());
    }
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0207;
    scenario.faults = c.faults;
    emu::EmulatedDevice& device = plug(c.target, c.dcduFamily, 0, scenario);
    // What the device had taken in when the probe looked halfway.
    emu::ImageRecord firstImage;
    probe.atHalfway = [&] {
        const emu::Recording rec = device.recording();
        if (!rec.images.empty()) firstImage = rec.images.front();
    };
    IAPThread& worker = startWorker(c.target);
    if (logind())
        EXPECT_EQ(system.inhibitors(), kNone);
    else
        EXPECT_EQ(session.inhibitions(), std::vector<PortalInhibition>{});

    ASSERT_TRUE(worker.EnterBootloader());
    ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, 1, 60s));
    EXPECT_EQ(results(), std::vector<uintptr_t>{c.result});

    // Looked at halfway through the first image, as the device counts it,
    // and as the result goes out.
    const InhibitorProbe::Look halfway = probe.halfway();
    ASSERT_TRUE(halfway.taken);
    EXPECT_GT(firstImage.framesReceived, 0u);
    EXPECT_LT(firstImage.framesReceived * 64u, firstImage.announcedLength);
    const InhibitorProbe::Look atResult = probe.atResult();
    ASSERT_TRUE(atResult.taken);
    if (logind()) {
        // Held, asked once; gone after the result.
        EXPECT_EQ(halfway.inhibitors, kHeld);
        EXPECT_EQ(halfway.inhibitCalls, 1);
        EXPECT_EQ(atResult.inhibitors, kHeld);
        EXPECT_TRUE(released());
        EXPECT_EQ(system.inhibitCalls(), 1);
    } else {
        // Held on the connection that asked (a dropped one ends it); closed
        // after the result.
        const std::vector<PortalInhibition> held{logoutFor(c.target, "held")};
        EXPECT_EQ(halfway.portal, held);
        EXPECT_EQ(atResult.portal, held);
        const std::vector<PortalInhibition> closed{logoutFor(c.target, "closed")};
        EXPECT_TRUE(eventually([&] { return session.inhibitions() == closed; }, 30s))
            << ::testing::PrintToString(session.inhibitions());
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, HeldDuringUpdateTest,
                         ::testing::Combine(::testing::Values(Provider::Logind, Provider::Portal),
                                            ::testing::ValuesIn(kLockCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Provider, LockCase>>& info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

// An update that waits for its bootloader queues itself again and again;
// the inhibitor is taken once, when the bootloader is there.
TEST_F(SleepLockTest, TakenOnceForAnUpdateThatWaitedForItsBootloader) {
    ASSERT_TRUE(system.startBus());
    ASSERT_TRUE(system.startLogind());
    IAPThread& worker = startWorker(Mouse);
    // As EnterBootloader leaves them: the family, and the port it switched.
    worker.dcduFamily = 1;
    worker.setUpdatedPort("3-1");
    worker.queueUpdate();
    ASSERT_TRUE(eventually([&] { return procedureRuns->load() >= 20; }));
    EXPECT_EQ(system.inhibitCalls(), 0);

    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0207;
    emu::DeviceOptions onThePort;
    onThePort.portPath = "3-1";
    plug(Mouse, 1, 1, scenario, onThePort);
    ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, 1, 60s));
    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateSucceeded});
    EXPECT_EQ(probe.halfway().inhibitors, kHeld);
    EXPECT_TRUE(released());
    EXPECT_EQ(system.inhibitCalls(), 1);
}

// Without a lock to take, the update goes on and a debug line says why.
struct MissingCase {
    const char* name;
    Provider provider;
    bool bus;
    bool hung;  // a service that never answers; else none
    const char* line;
};
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutLockTest : public SleepLockTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    WithoutLockTest()
        : SleepLockTest(logind() ? platform::logindSleepLocks() : platform::portalLogoutLocks()) {}
    static bool logind() { return GetParam().provider == Provider::Logind; }
};

TEST_P(WithoutLockTest, TheUpdateGoesOnAndADebugLineSaysSo) {
    const MissingCase& c = GetParam();
    if (c.bus) {
        ASSERT_TRUE(logind() ? system.startBus() : session.startBus());
    }
    if (c.hung) {
        ASSERT_TRUE(logind() ? system.startHungLogind() : session.startHungPortal());
    }
    DebugLines debug;
    emu::Scenario scenario;
    scenario.newFirmwareVersion = 0x0207;
    emu::EmulatedDevice& device = plug(Mouse, 1, 0, scenario);
    IAPThread& worker = startWorker(Mouse, false);

    ASSERT_TRUE(worker.EnterBootloader());
    ASSERT_TRUE(receiver.waitForCount(WM_UPDATE_RESULT, 1, 60s));
    EXPECT_EQ(results(), std::vector<uintptr_t>{kUpdateSucceeded});
    EXPECT_EQ(device.recording().firmwareUpdates, 1u);
    const std::vector<std::string> lines = DebugLines::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(logind() ? "Sleep inhibitor: " : "Logout inhibitor: ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the update goes on without it"), std::string::npos) << lines[0];
    // The hung portal was asked, and the update went on without its answer.
    if (c.hung && !logind()) {
        EXPECT_EQ(session.inhibitions(),
                  std::vector<PortalInhibition>{logoutFor(Mouse, "unanswered")});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Missing, WithoutLockTest,
    ::testing::Values(
        MissingCase{"NoSystemBus", Provider::Logind, false, false, "system bus unavailable"},
        MissingCase{"NoLogind", Provider::Logind, true, false,
                    "logind unavailable (org.freedesktop.DBus.Error.ServiceUnknown"},
        MissingCase{"HungLogind", Provider::Logind, true, true,
                    "logind unavailable (org.freedesktop.DBus.Error.NoReply"},
        MissingCase{"NoSessionBus", Provider::Portal, false, false, "session bus unavailable"},
        MissingCase{"NoPortal", Provider::Portal, true, false,
                    "desktop portal unavailable (org.freedesktop.DBus.Error.ServiceUnknown"},
        MissingCase{"HungPortal", Provider::Portal, true, true,
                    "desktop portal unavailable (org.freedesktop.DBus.Error.NoReply"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace logind_test
