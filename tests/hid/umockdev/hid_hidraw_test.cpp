// The HID layer over the product's backend (system hidapi-hidraw) on emulated
// /dev/hidrawN nodes.
#include <cerrno>
#include <cstring>
#include <numeric>
#include <set>

#include "hid/hid_api.h"
#include "hid/hid_internal.h"
#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

using namespace umockdev_test;

// Frees the whole list through its head, so entries taken from it must not outlive the
// Enumeration.
struct EnumerationDeleter {
    void operator()(hid_device_info* list) const { hid_free_enumeration(list); }
};
using Enumeration = std::unique_ptr<hid_device_info, EnumerationDeleter>;

// Devices are locals of the test body, so they are closed before TearDown calls hid_exit.
struct DeviceCloser {
    void operator()(hid_device* device) const { hid_close(device); }
};
using Device = std::unique_ptr<hid_device, DeviceCloser>;

// Borrowed pointers into the list, in its order; an empty list gives an empty vector.
std::vector<const hid_device_info*> entries(const Enumeration& list) {
    std::vector<const hid_device_info*> out;
    for (const hid_device_info* e = list.get(); e; e = e->next) out.push_back(e);
    return out;
}

// 64 bytes counting up from first, so a shifted or cut report shows: report(7) holds 7 to 70. Past
// 255 the bytes wrap to 0.
std::vector<uint8_t> report(uint8_t first) {
    std::vector<uint8_t> r(64);
    std::iota(r.begin(), r.end(), first);
    return r;
}

class HidHidrawTest : public UmockdevTest {
protected:
    void TearDown() override { hid_exit(); }
};

TEST_F(HidHidrawTest, EnumerateListsEachMatchingInterfaceWithItsIdentity) {
    std::string vendorPath = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    // A second interface of the same product with its own usage; the two must be listed apart,
    // while the third node has another product ID.
    emu::InterfaceSpec keyboard = spec(0x3A1F, 0x1001, 0x0105, 0, "Zorvik Keyboard");
    keyboard.usagePage = 0x0001;
    keyboard.usage = 0x0006;
    std::string keyboardPath = plugRecorded(keyboard);
    std::string otherPath = plugRecorded(spec(0x3A1F, 0x2001, 0x0A00, 2));

    Enumeration mouse(hid_enumerate(0x3A1F, 0x1001));
    auto found = entries(mouse);
    ASSERT_EQ(found.size(), 2u);
    // The order of enumeration is not assumed: the path tells which interface an entry is, and a
    // path listed twice would leave the set one short.
    std::set<std::string> paths;
    for (const hid_device_info* e : found) {
        SCOPED_TRACE(e->path);
        paths.insert(e->path);
        EXPECT_EQ(e->vendor_id, 0x3A1F);
        EXPECT_EQ(e->product_id, 0x1001);
        EXPECT_EQ(e->release_number, 0x0105);
        if (e->path == vendorPath) {
            EXPECT_EQ(e->interface_number, 2);
            EXPECT_EQ(e->usage_page, 0xFF00);
            EXPECT_EQ(e->usage, 0x0001);
        } else {
            EXPECT_EQ(e->interface_number, 0);
            EXPECT_EQ(e->usage_page, 0x0001);
            EXPECT_EQ(e->usage, 0x0006);
        }
    }
    EXPECT_EQ(paths, (std::set<std::string>{vendorPath, keyboardPath}));

    Enumeration other(hid_enumerate(0x3A1F, 0x2001));
    ASSERT_EQ(entries(other).size(), 1u);
    EXPECT_EQ(other->path, otherPath);
    EXPECT_EQ(other->release_number, 0x0A00);

    EXPECT_EQ(Enumeration(hid_enumerate(0x3A1F, 0x1002)), nullptr);
    // Zero matches any vendor or product, so this counts the three nodes plugged above.
    EXPECT_EQ(entries(Enumeration(hid_enumerate(0, 0))).size(), 3u);
    EXPECT_EQ(hid_enum_count(0x3A1F, 0x1001, nullptr, nullptr), 2);

    attachment().unplug(vendorPath);
    Enumeration after(hid_enumerate(0x3A1F, 0x1001));
    ASSERT_EQ(entries(after).size(), 1u);
    EXPECT_EQ(after->path, keyboardPath);
}

TEST_F(HidHidrawTest, OpenedDeviceWritesReadsAndFailsAfterUnplug) {
    std::shared_ptr<RecordingHandler> handler;
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2), &handler);
    Device device(hid_open_path(path.c_str()));
    ASSERT_NE(device, nullptr) << hid_last_open_error();
    // Makes hid_read return 0 at once on an empty queue, which the two empty reads below depend
    // on.
    ASSERT_EQ(hid_set_nonblocking(device.get(), 1), 0);

    std::vector<uint8_t> out(65);
    // Byte 0 stays 0 as the report ID and the 64 data bytes run from 1 to 64.
    std::iota(out.begin() + 1, out.end(), uint8_t{1});
    ASSERT_EQ(hid_write(device.get(), out.data(), out.size()), 65);
    ASSERT_EQ(handler->count(), 1u);
    EXPECT_EQ(handler->reports()[0], out);  // report ID 0 first, all 65 bytes

    uint8_t in[64] = {};
    EXPECT_EQ(hid_read(device.get(), in, sizeof in), 0);  // nothing queued
    auto reply = report(7);
    attachment().pushInput(path, reply.data(), reply.size());
    // Input comes without a report ID byte, so 64 bytes are read where 65 were written.
    ASSERT_EQ(hid_read(device.get(), in, sizeof in), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), reply);
    EXPECT_EQ(hid_read(device.get(), in, sizeof in), 0);

    // The device stays open across the unplug. A read then gives -1, where an empty queue gave 0,
    // and the failed write never reaches the handler, whose count stays 1.
    attachment().unplug(path);
    EXPECT_EQ(hid_read(device.get(), in, sizeof in), -1);
    EXPECT_EQ(hid_write(device.get(), out.data(), out.size()), -1);
    EXPECT_EQ(handler->count(), 1u);
}

TEST_F(HidHidrawTest, ReadTimeoutWaitsForAReportAndNoLonger) {
    std::string path = plugRecorded(spec(0x3A1F, 0x1001, 0x0105, 2));
    Device device(hid_open_path(path.c_str()));
    ASSERT_NE(device, nullptr);
    uint8_t in[64] = {};

    // Nothing comes: the read gives up after its timeout with 0.
    EXPECT_EQ(hid_read_timeout(device.get(), in, sizeof in, 20), 0);

    auto late = report(9);
    attachment().pushInput(path, late.data(), late.size(), 50);
    // 5000 ms is only an upper limit; the test checks the report's bytes and not how long the read
    // took.
    ASSERT_EQ(hid_read_timeout(device.get(), in, sizeof in, 5000), 64);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 64), late);
}

TEST_F(HidHidrawTest, ReleaseNumberComesFromThePlatformHandle) {
    std::string path = plugRecorded(spec(0x3A1F, 0x5002, 0x0312, 2));
    Device device(hid_open_path(path.c_str()));
    ASSERT_NE(device, nullptr);
    int handle = hid_platform_handle(device.get());
    ASSERT_GE(handle, 0);

    unsigned short vendor = 0, product = 0, release = 0;
    // Takes the platform handle rather than the hid_device and, unlike hid_set_nonblocking,
    // returns nonzero on success. The zeros above match none of the expected values, so all three
    // outputs have to be written.
    ASSERT_NE(hid_get_release_num(handle, &vendor, &product, &release), 0);
    EXPECT_EQ(vendor, 0x3A1F);
    EXPECT_EQ(product, 0x5002);
    EXPECT_EQ(release, 0x0312);
}

TEST_F(HidHidrawTest, OpenFailuresCarryTheirReason) {
    emu::InterfaceSpec refused = spec(0x3A20, 0xB003, 0x0100, 0);
    refused.permissionDenied = true;
    std::string refusedPath = plugRecorded(refused);
    std::string gonePath = plugRecorded(spec(0x3A1F, 0x5001, 0x0100, 2));
    attachment().unplug(gonePath);

    // Listed like any other node: only the open is refused.
    Enumeration listed(hid_enumerate(0x3A20, 0xB003));
    ASSERT_EQ(entries(listed).size(), 1u);
    EXPECT_EQ(listed->path, refusedPath);

    struct Case {
        std::string path;
        int error;
    };
    // The two errors differ, so a value left from the first open would fail the second check.
    for (const Case& c : {Case{refusedPath, EACCES}, Case{gonePath, ENOENT}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hid_open_path(c.path.c_str()), nullptr);
        EXPECT_EQ(hid_last_open_error(), c.error);
    }
}

}  // namespace
