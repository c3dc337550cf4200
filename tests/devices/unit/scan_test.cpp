// The start-up scan: which interfaces become records, and the one report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <ostream>

#include "hid/hid_api.h"
#include "tests/devices/unit/discovery_fixture.h"

namespace discovery_test {
namespace {

using namespace std::chrono_literals;

// The defaults describe a worker that found nothing, so a case can write {} for its report. Cases
// that fill it in give the values in field order, with accessDenied last.
struct ExpectedReport {
    uint8_t present = 0;
    uint8_t inBootloader = 0;
    uint16_t firmwareVersion = 0;
    uint8_t dcduFamily = 0;
    uint8_t accessDenied = 0;
};

// One bus population and what the scan must make of it. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct ScanCase {
    const char* name;
    UpdateTarget target;
    std::vector<emu::InterfaceSpec> plugged;  // in plug order
    // Indexes into `plugged` of the interfaces that must be listed, in list order.
    std::vector<size_t> listed;
    ExpectedReport report;
};

// gtest prints a failing parameter with this instead of its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds the cases from table rows chosen by index. The report follows the last listed record: in
// TwoMiceOfDifferentModels, row 5 is plugged first and row 1 second, the list comes out as {1, 0},
// and the report carries row 5's release 0x0205. Giving each interface its own release number is
// what lets a case tell which record was reported.
std::vector<ScanCase> scanCases() {
    const SupportedDevice& dcduMouse = mouseTable[0];
    const SupportedDevice& otherDcduMouse = mouseTable[1];
    const SupportedDevice& dg23Mouse = mouseTable[4];
    const SupportedDevice& otherDg23Mouse = mouseTable[5];
    const SupportedDevice& mouseBoot23dg = mouseTable[10];
    const SupportedDevice& mouseBootDcdu = mouseTable[11];
    const SupportedDevice& dcduDongle = dongleTable[0];
    const SupportedDevice& dongleBoot23dg = dongleTable[3];
    return {
        {"NothingPlugged", Mouse, {}, {}, {}},
        {"NothingPluggedDongle", Dongle, {}, {}, {}},
        {"KeyboardOnly", Mouse, {keyboardSpec()}, {}, {}},
        {"NormalModeDcduMouse", Mouse, {rowSpec(dcduMouse, 0x0123)}, {0}, {1, 0, 0x0123, 1, 0}},
        {"NormalMode23dgMouse", Mouse, {rowSpec(dg23Mouse, 0x0456)}, {0}, {1, 0, 0x0456, 0, 0}},
        {"MouseInBootloader23dg",
         Mouse,
         {rowSpec(mouseBoot23dg, 0x0B00)},
         {0},
         {1, 1, 0x0B00, 0, 0}},
        // The bootloader row names no interface: any one matches.
        {"MouseInBootloaderOnInterface3",
         Mouse,
         {rowSpec(mouseBootDcdu, 0x0B02, 3)},
         {0},
         {1, 1, 0x0B02, 1, 0}},
        {"OtherInterfaceOfSameDevice", Mouse, {rowSpec(dcduMouse, 0x0123, 0)}, {}, {}},
        {"OnlyTheMatchingInterfaceIsListed",
         Mouse,
         {rowSpec(dcduMouse, 0x0123, 0), rowSpec(dcduMouse, 0x0123, 2),
          rowSpec(dcduMouse, 0x0123, 1)},
         {1},
         {1, 0, 0x0123, 1, 0}},
        // Listed in table order; the report describes the later row.
        {"TwoMiceOfDifferentModels",
         Mouse,
         {rowSpec(otherDg23Mouse, 0x0205), rowSpec(otherDcduMouse, 0x0101)},
         {1, 0},
         {1, 0, 0x0205, 0, 0}},
        {"LaterRowWinsAlsoWhenDcdu",
         Mouse,
         {rowSpec(mouseBootDcdu, 0x0B02), rowSpec(dg23Mouse, 0x0456)},
         {1, 0},
         {1, 1, 0x0B02, 1, 0}},
        // One hidraw node per interface: two nodes give two records.
        {"TwoNodesOnTheMatchingInterface",
         Mouse,
         {rowSpec(dcduMouse, 0x0123), rowSpec(dcduMouse, 0x0124)},
         {0, 1},
         {1, 0, 0x0124, 1, 0}},
        {"DongleOnDongleWorker", Dongle, {rowSpec(dcduDongle, 0x0310)}, {0}, {1, 0, 0x0310, 1, 0}},
        {"MouseIsNotTheDongleWorkers", Dongle, {rowSpec(dcduMouse, 0x0123)}, {}, {}},
        {"DongleBootloaderIsNotTheMouseWorkers", Mouse, {rowSpec(dongleBoot23dg, 0x0B01)}, {}, {}},
        {"PermissionDenied", Mouse, {denied(rowSpec(dcduMouse, 0x0123))}, {}, {0, 0, 0, 0, 1}},
        {"PermissionDeniedBesideAnOpenableDevice",
         Mouse,
         {denied(rowSpec(dcduMouse, 0x0123)), rowSpec(dg23Mouse, 0x0456)},
         {1},
         {1, 0, 0x0456, 0, 1}},
        // Only supported identities count as a missing permission.
        {"PermissionDeniedOnNonMatchingInterface",
         Mouse,
         {denied(rowSpec(dcduMouse, 0x0123, 0)), denied(keyboardSpec())},
         {},
         {}},
    };
}

class ScanTest : public DiscoveryTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTest, ListsMatchingInterfacesAndPostsOneReport) {
    const ScanCase& c = GetParam();
    std::vector<std::string> paths;
    // Plugged before the worker exists, so that the scan alone has to find them. The paths stay
    // parallel to c.plugged, and one index from c.listed serves both.
    for (const auto& spec : c.plugged) paths.push_back(plug(spec));

    IAPThread& worker = makeWorker(c.target);
    // Runs on the test thread, so the messages and records are complete when it returns and
    // nothing has to be waited for.
    worker.scanDevices();

    // Exactly one message, the report.
    auto messages = receiver.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_THREAD_COMM);
    EXPECT_EQ(messages[0].wParam, 1u);
    auto reports = receiver.reports();
    ASSERT_EQ(reports.size(), 1u);
    const ExpectedReport& e = c.report;
    expectReport(reports[0], worker, e.present, e.inBootloader, e.firmwareVersion, e.dcduFamily);
    // expectReport leaves this field out, so it is compared here.
    EXPECT_EQ(reports[0].accessDenied, e.accessDenied);

    // Held to the end of the body, because the loop reads the records themselves. It is released
    // before TearDown destroys the worker.
    std::lock_guard<std::mutex> lock(worker.foundDevicesLock);
    ASSERT_EQ(worker.foundDevices.size(), c.listed.size());
    size_t i = 0;
    for (const auto& found : worker.foundDevices) {
        // The i-th record belongs to the interface at c.listed[i], which need not be the i-th one
        // plugged.
        const emu::InterfaceSpec& spec = c.plugged[c.listed[i]];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_NE(found->device, nullptr);
        EXPECT_STREQ(found->path, paths[c.listed[i]].c_str());
        EXPECT_EQ(found->vendorId, spec.vendorId);
        EXPECT_EQ(found->productId, spec.productId);
        EXPECT_EQ(found->interfaceNumber, spec.interfaceNumber);
        EXPECT_EQ(found->firmwareVersion, spec.releaseNumber);
        const SupportedDevice* row = nullptr;
        // Looks up the expected family and bootloader flag in the worker's own table and stops at
        // the first matching row. For the bootloader on interface 3, this finds row 11 although
        // that row has interface 0.
        for (uint8_t k = 0; k < worker.deviceTableSize && !row; ++k)
            if (matchesRow(worker.deviceTable[k], spec.vendorId, spec.productId,
                           spec.interfaceNumber))
                row = &worker.deviceTable[k];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(found->dcduFamily, row->dcduFamily);
        EXPECT_EQ(found->inBootloader, row->inBootloader);
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTest, ::testing::ValuesIn(scanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ScanDeviceTest : public DiscoveryTest {};

// An update must never wait on a read: the scan's devices come non-blocking.
TEST_F(ScanDeviceTest, ListedDeviceReadsWithoutBlocking) {
    const std::string path = plug(rowSpec(mouseTable[0], 0x0123));
    IAPThread& worker = makeWorker(Mouse);
    worker.scanDevices();
    ASSERT_EQ(worker.foundDeviceCount(), 1u);
    // A probe handle that the scan forgot to close, or a second open of the same node, would make
    // this two.
    EXPECT_EQ(bus().openHandles(path), 1);  // opened once, kept open
    hid_device* device = worker.foundDevices.front()->device;

    // Reads on a second thread, so that a blocking read shows up as a timeout instead of hanging
    // the test.
    auto read = std::async(std::launch::async, [device] {
        unsigned char buffer[64];
        return hid_read(device, buffer, sizeof buffer);
    });
    if (read.wait_for(5s) != std::future_status::ready) {
        // Must come before read.get(), which would otherwise wait forever for the blocked read.
        bus().unplug(path);  // releases a blocked read
        ADD_FAILURE() << "hid_read blocked on a scanned device";
    }
    // Zero is hid_read's answer for no report waiting in non-blocking mode; an error would be -1.
    EXPECT_EQ(read.get(), 0);
}

}  // namespace
}  // namespace discovery_test
