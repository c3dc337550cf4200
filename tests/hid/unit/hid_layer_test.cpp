// The HID layer over a scripted backend: entry matching, enumeration,
// blocking modes, the write bound and the updater's own functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_api.h"
#include "hid/hid_internal.h"
#include "tests/hid/unit/fake_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds one scripted node. The defaults suit tests that care only about path and ids: release 0,
// interface -1, usage page 0xFF00. The usage is fixed at 1.
hidbackend::Entry entry(const std::string& path, uint16_t vid, uint16_t pid, uint16_t release = 0,
                        int interfaceNumber = -1, uint16_t usagePage = 0xFF00) {
    hidbackend::Entry e;
    e.path = path;
    e.vendorId = vid;
    e.productId = pid;
    e.releaseNumber = release;
    e.interfaceNumber = interfaceNumber;
    e.usagePage = usagePage;
    e.usage = 1;
    return e;
}

// Lets DevicePtr close through hid_close when it leaves scope, also when a failed ASSERT returns
// early from a test body. A unique_ptr holding null does not call its deleter, so failed opens add
// no close.
struct DeviceCloser {
    void operator()(hid_device* d) const { hid_close(d); }
};
using DevicePtr = std::unique_ptr<hid_device, DeviceCloser>;

// The fake is driven through free functions, so its state outlives any one fixture object and is
// reset on both sides of each test. A DevicePtr local to a test body is destroyed before TearDown
// runs, so its close comes before the last reset.
class HidLayer : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // Opens a scripted device at path and returns it.
    DevicePtr openAt(const std::string& path) {
        // The entry gets the ids 0x1234:0x5678. The result may be null, so callers assert on it
        // before use.
        fake::setEntries({entry(path, 0x1234, 0x5678)});
        return DevicePtr(hid_open_path(path.c_str()));
    }
};

// ---- Entry matching --------------------------------------------------------

// Two interfaces of one device, one of another product of the same vendor,
// and one whose identifiers are 0 (only enumeration with 0:0 lists it).
std::vector<hidbackend::Entry> matchingEntries() {
    // Order and release numbers both matter: the cases rely on hidraw3 coming before hidraw4, and
    // the four different releases show which entry hid_open_with_ret reported.
    return {
        entry("/dev/hidraw3/vid_1234&pid_5678&mi_00", 0x1234, 0x5678, 0x0101, 0),
        entry("/dev/hidraw4/vid_1234&pid_5678&mi_01", 0x1234, 0x5678, 0x0102, 1),
        entry("/dev/hidraw5/vid_1234&pid_9999&mi_01", 0x1234, 0x9999, 0x0201, 1),
        entry("/dev/hidraw6/vid_0000&pid_0000", 0, 0, 0x0301),
    };
}

// One filter with its expected outcome. What is opened and what is counted are given apart because
// they can differ: "hidraw3" with "mi_01" opens nothing, as no path holds both, yet counts 1
// because the count sees only the first text.
struct MatchCase {
    const char* name;
    unsigned short vid;
    unsigned short pid;
    // Null means no serial filter. The rows that pass a serial expect no match and a count of 0,
    // whatever sub holds.
    const wchar_t* serial;
    const char* sub;
    const char* sub2;
    const char* failingPath;  // this path cannot be opened
    const char* opened;       // path the open functions open, null: they return null
    int count;                // hid_enum_count (ignores sub2)
};

// Two rules are easy to miss here. A first match that fails to open ends the search: with hidraw3
// failing, the result is null although hidraw4 matches too. And ids 0:0 are compared literally
// when opening and counting, so they give 1 and not all 4 entries.
const MatchCase kMatchCases[] = {
    {"no_filter_opens_first", 0x1234, 0x5678, nullptr, nullptr, nullptr, nullptr,
     "/dev/hidraw3/vid_1234&pid_5678&mi_00", 2},
    {"serial_given_matches_nothing", 0x1234, 0x5678, L"", nullptr, nullptr, nullptr, nullptr, 0},
    {"serial_given_ignores_substring", 0x1234, 0x5678, L"ABC", "mi_01", nullptr, nullptr, nullptr,
     0},
    {"substring_picks_second", 0x1234, 0x5678, nullptr, "mi_01", nullptr, nullptr,
     "/dev/hidraw4/vid_1234&pid_5678&mi_01", 1},
    {"substring_is_case_sensitive", 0x1234, 0x5678, nullptr, "MI_01", nullptr, nullptr, nullptr, 0},
    {"substring_absent", 0x1234, 0x5678, nullptr, "mi_07", nullptr, nullptr, nullptr, 0},
    {"both_substrings_must_match", 0x1234, 0x5678, nullptr, "hidraw3", "mi_01", nullptr, nullptr,
     1},
    {"both_substrings_match", 0x1234, 0x5678, nullptr, "pid_5678", "mi_01", nullptr,
     "/dev/hidraw4/vid_1234&pid_5678&mi_01", 2},
    {"only_second_substring", 0x1234, 0x5678, nullptr, nullptr, "mi_01", nullptr,
     "/dev/hidraw4/vid_1234&pid_5678&mi_01", 2},
    {"first_match_fails_to_open", 0x1234, 0x5678, nullptr, nullptr, nullptr,
     "/dev/hidraw3/vid_1234&pid_5678&mi_00", nullptr, 2},
    {"failure_of_a_later_match_is_irrelevant", 0x1234, 0x5678, nullptr, nullptr, nullptr,
     "/dev/hidraw4/vid_1234&pid_5678&mi_01", "/dev/hidraw3/vid_1234&pid_5678&mi_00", 2},
    {"zero_ids_match_only_zero_entries", 0, 0, nullptr, nullptr, nullptr, nullptr,
     "/dev/hidraw6/vid_0000&pid_0000", 1},
    {"unknown_product", 0x1234, 0x0001, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase. Failure messages then show the row's name instead of the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam, because HidLayer already derives from Test
// and a second Test base would be ambiguous.
class EntryMatching : public HidLayer, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(EntryMatching, OpenFunctionsAndCountAgree) {
    const MatchCase& c = GetParam();
    fake::setEntries(matchingEntries());
    // Scripted before the first open, so that all the open functions below meet the same failure.
    if (c.failingPath) fake::failOpen(c.failingPath, EIO);

    // hid_open2 with its second text; the others take only the first.
    DevicePtr viaOpen2(hid_open2(c.vid, c.pid, c.serial, c.sub, c.sub2));
    // A copy taken before the other functions open anything, so its size is the number of attempts
    // by hid_open2 alone. The totals at the end are worked out from it.
    std::vector<std::string> opened = fake::openedPaths();
    if (c.opened) {
        EXPECT_NE(viaOpen2, nullptr);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.opened);
    } else {
        EXPECT_EQ(viaOpen2, nullptr);
        // At most the first qualifying entry was tried.
        EXPECT_LE(opened.size(), 1u);
        // The list holds failed attempts too. In a row without a failingPath any attempt is
        // reported here, since comparing a string with null fails.
        if (!opened.empty()) {
            EXPECT_STREQ(opened[0].c_str(), c.failingPath);
        }
    }
    // Closed now rather than at the end of the test, where the destructor would run only after
    // closeCalls has been checked.
    viaOpen2.reset();

    EXPECT_EQ(hid_enum_count(c.vid, c.pid, c.serial, c.sub), c.count);

    // With a single text the others agree with hid_open2 given (sub, null).
    int calls = 1;
    // Only hid_open2 takes a second text, so rows with sub2 leave out the other two functions and
    // calls stays 1.
    if (!c.sub2) {
        calls = 3;
        DevicePtr viaOpen(hid_open(c.vid, c.pid, c.serial, c.sub));
        EXPECT_EQ(viaOpen != nullptr, c.opened != nullptr);
        viaOpen.reset();

        // Marker values: a failed open must leave the release and all 128 bytes of the path buffer
        // as they were. 0xBEEF is the release of none of the entries, so a success that forgot to
        // set it shows as well.
        unsigned short release = 0xBEEF;
        char path[128];
        std::memset(path, 'x', sizeof path);
        DevicePtr viaRet(hid_open_with_ret(c.vid, c.pid, c.serial, c.sub, &release, path));
        if (c.opened) {
            ASSERT_NE(viaRet, nullptr);
            EXPECT_STREQ(path, c.opened);
            for (const hidbackend::Entry& e : matchingEntries()) {
                if (e.path == c.opened) {
                    EXPECT_EQ(release, e.releaseNumber);
                }
            }
        } else {
            EXPECT_EQ(viaRet, nullptr);
            EXPECT_EQ(release, 0xBEEF);
            for (char ch : path) ASSERT_EQ(ch, 'x');
        }
    }
    // Each open function tried at most the first qualifying entry, and
    // every device opened here was closed again.
    EXPECT_EQ(fake::openCalls(), static_cast<int>(opened.size()) * calls);
    // For example, a plain match gives 3 opens and 3 closes. When the first match fails there are
    // 3 attempts and no close, and when nothing qualifies both totals are 0.
    EXPECT_EQ(fake::closeCalls(), c.opened ? calls : 0);
}

// GoogleTest needs parameter names that are unique and made of letters, digits and underscores, so
// new rows must be named that way.
INSTANTIATE_TEST_SUITE_P(Cases, EntryMatching, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidLayer, MatchingWithNothingEnumeratedGivesNullAndZero) {
    EXPECT_EQ(hid_enumerate(0x1234, 0x5678), nullptr);
    EXPECT_EQ(hid_open(0x1234, 0x5678, nullptr, nullptr), nullptr);
    EXPECT_EQ(hid_open2(0x1234, 0x5678, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(hid_enum_count(0x1234, 0x5678, nullptr, nullptr), 0);
    EXPECT_EQ(fake::openCalls(), 0);
}

// ---- Enumeration -----------------------------------------------------------

TEST_F(HidLayer, EnumerationListsEachNodeOnceWithNullStrings) {
    // The first node comes once per top-level usage; the first one stands.
    fake::setEntries({
        entry("/dev/hidraw1", 0x1234, 0x5678, 0x0105, 2, 0xFF00),
        entry("/dev/hidraw1", 0x1234, 0x5678, 0x0105, 2, 0x0001),
        entry("/dev/hidraw2", 0x1234, 0x5678, 0x0106, 3, 0xFF01),
        entry("/dev/hidraw1", 0x1234, 0x5678, 0x0105, 2, 0x000C),
    });
    // Four entries must give two nodes. The last hidraw1 comes after hidraw2, so comparing only
    // neighbours would not be enough, and the kept usage page is 0xFF00, not 0x0001 or 0x000C.
    hid_device_info* list = hid_enumerate(0x1234, 0x5678);
    ASSERT_NE(list, nullptr);
    std::vector<hid_device_info*> nodes;
    for (hid_device_info* e = list; e; e = e->next) nodes.push_back(e);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_STREQ(nodes[0]->path, "/dev/hidraw1");
    EXPECT_EQ(nodes[0]->usage_page, 0xFF00);
    EXPECT_EQ(nodes[0]->release_number, 0x0105);
    EXPECT_EQ(nodes[0]->interface_number, 2);
    EXPECT_STREQ(nodes[1]->path, "/dev/hidraw2");
    EXPECT_EQ(nodes[1]->usage_page, 0xFF01);
    EXPECT_EQ(nodes[1]->release_number, 0x0106);
    EXPECT_EQ(nodes[1]->interface_number, 3);
    for (hid_device_info* e : nodes) {
        EXPECT_EQ(e->vendor_id, 0x1234);
        EXPECT_EQ(e->product_id, 0x5678);
        // The strings are null, not empty, so users of the list must check them before reading.
        EXPECT_EQ(e->serial_number, nullptr);
        EXPECT_EQ(e->manufacturer_string, nullptr);
        EXPECT_EQ(e->product_string, nullptr);
    }
    hid_free_enumeration(list);  // the sanitizer build checks that all is freed
}

TEST_F(HidLayer, NullArgumentsAreSafe) {
    hid_free_enumeration(nullptr);
    hid_close(nullptr);
    unsigned char buffer[65] = {};
    EXPECT_EQ(hid_write(nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(hid_read(nullptr, buffer, 64), -1);
    EXPECT_EQ(hid_read_timeout(nullptr, buffer, 64, 0), -1);
    EXPECT_EQ(hid_set_nonblocking(nullptr, 1), -1);
    EXPECT_EQ(hid_open_path(nullptr), nullptr);
    // Even an open refused for its argument must leave an error code, as 0 is what a successful
    // open leaves.
    EXPECT_NE(hid_last_open_error(), 0);
    EXPECT_EQ(hid_platform_handle(nullptr), -1);

    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    // Null data and zero length must be refused before the backend is called, which the write
    // counter below confirms.
    EXPECT_EQ(hid_write(dev.get(), nullptr, 65), -1);
    EXPECT_EQ(hid_write(dev.get(), buffer, 0), -1);
    EXPECT_EQ(fake::writesEntered(), 0);
}

// ---- Open and its error ----------------------------------------------------

TEST_F(HidLayer, OpenReportsThePlatformErrorAndTheHandle) {
    fake::failOpen("/dev/hidraw7", EACCES);
    EXPECT_EQ(hid_open_path("/dev/hidraw7"), nullptr);
    EXPECT_EQ(hid_last_open_error(), EACCES);
    // The error belongs to the thread that opened.
    int otherThreadError = -1;
    // Starting from -1 shows that the lambda really stored the 0. Joining first makes the plain
    // int fit to read here.
    std::thread([&] { otherThreadError = hid_last_open_error(); }).join();
    EXPECT_EQ(otherThreadError, 0);

    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(hid_last_open_error(), 0);
    EXPECT_GE(hid_platform_handle(dev.get()), 100);  // the fake's handles start at 100
}

// The system library's hid_open_path closes its own half-opened device with
// hid_close, and its calls reach hid_init, through the global scope: when the
// executable exports those names they land in this layer.
TEST_F(HidLayer, SystemLibraryCallbacksDuringOpenAreServed) {
    // This address was never handed out by the layer, so hid_close must pass it on as a foreign
    // device and not treat it as one of its own. Being static, it can be used in the lambda
    // without a capture.
    alignas(16) static unsigned char foreignDevice[32];
    // The nested calls must neither block nor replace the error of the outer open, which is still
    // expected to be ENOTTY.
    fake::onOpen("/dev/hidraw9", [] {
        EXPECT_EQ(hid_init(), 0);
        hid_close(reinterpret_cast<hid_device*>(foreignDevice));
    });
    fake::failOpen("/dev/hidraw9", ENOTTY);
    EXPECT_EQ(hid_open_path("/dev/hidraw9"), nullptr);
    EXPECT_EQ(hid_last_open_error(), ENOTTY);
    std::vector<const void*> foreign = fake::foreignCloses();
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_EQ(foreign[0], foreignDevice);
}

// ---- Reads -----------------------------------------------------------------

TEST_F(HidLayer, NonBlockingReadGivesZeroThenTheQueuedReports) {
    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(hid_set_nonblocking(dev.get(), 1), 0);
    unsigned char buffer[64];
    EXPECT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 0);
    EXPECT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 0);

    // Different fill bytes make a swap of the two reports visible. The read after them must give 0
    // again, as each report is delivered once.
    std::vector<uint8_t> first(64, 0xA1), second(64, 0xB2);
    fake::pushInput("/dev/hidraw1", first);
    fake::pushInput("/dev/hidraw1", second);
    ASSERT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 64);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 64), first);
    ASSERT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 64);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 64), second);
    EXPECT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 0);
}

TEST_F(HidLayer, BlockingReadWaitsForTheReport) {
    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    std::atomic<bool> returned{false};
    int result = 0;
    unsigned char buffer[64] = {};
    // The flag is atomic because it is checked while the reader runs. The result and the buffer
    // are plain and may be looked at only after the join.
    std::thread reader([&] {
        result = hid_read(dev.get(), buffer, sizeof buffer);  // opened blocking
        returned = true;
    });
    // A slow start of the reader cannot fail this check. Only a read that returns before any
    // report was pushed can.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    fake::pushInput("/dev/hidraw1", std::vector<uint8_t>(64, 0x5A));
    reader.join();
    EXPECT_EQ(result, 64);
    EXPECT_EQ(buffer[63], 0x5A);

    // Switching back to blocking after non-blocking honours the new mode.
    hid_set_nonblocking(dev.get(), 1);
    EXPECT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 0);
    hid_set_nonblocking(dev.get(), 0);
    fake::pushInput("/dev/hidraw1", std::vector<uint8_t>(64, 0x11));
    EXPECT_EQ(hid_read(dev.get(), buffer, sizeof buffer), 64);
}

// ---- Writes ----------------------------------------------------------------

TEST_F(HidLayer, WritesReachTheBackendInOrder) {
    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 50; ++i) {
        // Each report is a leading 0 and 64 bytes of the loop counter, so no two are alike and the
        // final comparison catches a lost, repeated or reordered write.
        std::vector<uint8_t> report(65, static_cast<uint8_t>(i));
        report[0] = 0;
        ASSERT_EQ(hid_write(dev.get(), report.data(), report.size()), 65);
        sent.push_back(report);
    }
    EXPECT_EQ(fake::writes(), sent);
}

TEST_F(HidLayer, FailuresCarryThePlatformTextUpToItsFirstCarriageReturn) {
    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    unsigned char report[65] = {};
    // The text is cut at the first carriage return. The read error further down has none and must
    // come through whole, replacing this one.
    fake::failWrites(L"The device is gone.\r\nMore text");
    EXPECT_EQ(hid_write(dev.get(), report, sizeof report), -1);
    EXPECT_STREQ(hid_error(dev.get()), L"The device is gone.");

    fake::failReads(L"Input/output error");
    hid_set_nonblocking(dev.get(), 1);
    EXPECT_EQ(hid_read(dev.get(), report, 64), -1);
    EXPECT_STREQ(hid_error(dev.get()), L"Input/output error");
}

// Holds a raw pointer so that a test can close the device itself and set it to null, which makes
// the hid_close in TearDown do nothing.
class StalledWrite : public HidLayer {
protected:
    void SetUp() override {
        HidLayer::SetUp();
        dev = openAt("/dev/hidraw1").release();
        ASSERT_NE(dev, nullptr);
        report[0] = 0;
        report[1] = 0x42;
        fake::stallWrites(true);
    }
    void TearDown() override {
        // The stall must be lifted first: the backend close waits for the stuck write, so the wait
        // below would otherwise run out.
        fake::stallWrites(false);
        hid_close(dev);
        // The device goes back to the backend once the stuck write ends.
        EXPECT_TRUE(fake::waitForCloses(1, 5000));
        HidLayer::TearDown();
    }
    // hid_write, checked to return within a generous bound.
    int timedWrite() {
        // Five seconds is only the test's upper limit, not the layer's own bound. A steady clock
        // keeps changes of the system time out of the measurement.
        auto start = Clock::now();
        int result = hid_write(dev, report, sizeof report);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        return result;
    }

    hid_device* dev = nullptr;
    unsigned char report[65] = {};
};

TEST_F(StalledWrite, GivesMinusOneAfterTheBound) {
    EXPECT_EQ(timedWrite(), -1);
    // The write did enter the backend, so the -1 means that the layer stopped waiting, not that it
    // refused the call.
    EXPECT_EQ(fake::writesEntered(), 1);
    EXPECT_NE(std::wcslen(hid_error(dev)), 0u);
}

TEST_F(StalledWrite, LaterCallsWaitForTheStuckWriteOrFail) {
    ASSERT_EQ(timedWrite(), -1);
    // Still stuck: the next write fails without reaching the backend, and
    // reads do not touch the device while the backend is still writing.
    EXPECT_EQ(timedWrite(), -1);
    EXPECT_EQ(fake::writesEntered(), 1);
    hid_set_nonblocking(dev, 1);
    unsigned char buffer[64];
    // Although the device is non-blocking, the answer is -1 and not 0, because 0 would say that
    // there is simply no report.
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), -1);
    EXPECT_EQ(fake::readCalls(), 0);

    // Once the stuck write ends the device works again.
    fake::stallWrites(false);
    EXPECT_EQ(timedWrite(), 65);
    // The stuck write is recorded once released, although its caller got -1, and the new one makes
    // two. The write refused in between is not sent later. So -1 does not prove that a report
    // stayed unsent.
    EXPECT_EQ(fake::writes().size(), 2u);
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), 0);
    EXPECT_EQ(fake::readCalls(), 1);
}

TEST_F(StalledWrite, CloseDuringTheStuckWriteDefersTheBackendClose) {
    ASSERT_EQ(timedWrite(), -1);
    auto start = Clock::now();
    hid_close(dev);
    // Keeps TearDown from closing the same device twice.
    dev = nullptr;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // Closing under a running write would free what the backend still uses.
    EXPECT_EQ(fake::closeCalls(), 0);
    fake::stallWrites(false);
    // The deferred close may come a little after the stall is lifted, so the count is waited for
    // and not read at once.
    EXPECT_TRUE(fake::waitForCloses(1, 5000));
    EXPECT_EQ(fake::closeCalls(), 1);
    EXPECT_TRUE(fake::foreignCloses().empty());
}

// ---- The updater's own functions -------------------------------------------

TEST_F(HidLayer, ReleaseNumberByPlatformHandle) {
    DevicePtr dev = openAt("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    const int handle = hid_platform_handle(dev.get());
    fake::setReleaseInfo(handle, {0x1234, 0x5678, 0x0107});

    // Three different non-zero values, so that a write to any of them by a call that should leave
    // them alone is noticed.
    unsigned short vid = 1, pid = 2, rel = 3;
    EXPECT_EQ(hid_get_release_num(-1, &vid, &pid, &rel), 0);
    EXPECT_EQ(fake::releaseInfoCalls(), 0);
    EXPECT_EQ(vid, 1);
    EXPECT_EQ(pid, 2);
    EXPECT_EQ(rel, 3);

    // A failing query is not reported and writes nothing.
    EXPECT_EQ(hid_get_release_num(handle + 1, &vid, &pid, &rel), 0);
    EXPECT_EQ(vid, 1);
    EXPECT_EQ(pid, 2);
    EXPECT_EQ(rel, 3);

    // A successful query returns the product id, not the release, which comes only through the
    // last pointer. A return of 0 means that nothing was filled in.
    EXPECT_EQ(hid_get_release_num(handle, &vid, &pid, &rel), 0x5678);
    EXPECT_EQ(vid, 0x1234);
    EXPECT_EQ(pid, 0x5678);
    EXPECT_EQ(rel, 0x0107);
}

TEST_F(HidLayer, VersionIsThatOfTheInterface) {
    const hid_api_version* v = hid_version();
    EXPECT_EQ(v->major, 0);
    EXPECT_EQ(v->minor, 10);
    EXPECT_EQ(v->patch, 1);
    EXPECT_STREQ(hid_version_str(), "0.10.1");
}

TEST_F(HidLayer, TwoThreadsEnumeratingAtOnceInitialiseOnce) {
    // An earlier test in the same process may have left the layer initialised, and then no
    // initialisation would be counted. The reset follows so that the counters start afresh after
    // this call.
    hid_exit();
    fake::reset();
    // The delay widens the time in which the second thread arrives while the first is still
    // initialising.
    fake::setInitDelayMs(30);
    fake::setEntries({entry("/dev/hidraw1", 0x1234, 0x5678)});
    std::atomic<int> ready{0};
    std::atomic<int> listed{0};
    auto worker = [&] {
        // Each thread spins until both have arrived, so that the two enumerations start as close
        // together as possible.
        ++ready;
        while (ready.load() < 2) {
        }
        hid_device_info* list = hid_enumerate(0x1234, 0x5678);
        if (list) ++listed;
        hid_free_enumeration(list);
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(fake::initCalls(), 1);
    // Both threads must get a list: the second has to wait until the initialisation is complete,
    // not merely skip it.
    EXPECT_EQ(listed.load(), 2);
    // Already initialised: no further backend initialisation.
    EXPECT_EQ(hid_init(), 0);
    EXPECT_EQ(fake::initCalls(), 1);
}

}  // namespace
