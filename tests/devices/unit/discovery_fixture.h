// Shared by the discovery tests: workers driven on the test thread over the
// in-process emulated bus, and specs for the table's identities.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/device_tables.h"
#include "devices/watcher.h"
#include "emulator/emu_bus.h"
#include "platform/device_events.h"
#include "tests/support/worker/recording_receiver.h"
#include "worker/iap_thread.h"

namespace discovery_test {

// An interface of a table identity. Normal-mode rows name their interface;
// bootloader rows (interface 0 in the table) default to interface 0.
inline emu::InterfaceSpec rowSpec(const SupportedDevice& row, uint16_t release, int iface = -1) {
    emu::InterfaceSpec spec;
    spec.vendorId = row.vendorId;
    spec.productId = row.productId;
    spec.releaseNumber = release;
    spec.interfaceNumber = iface >= 0 ? iface : row.interfaceNumber;
    spec.name = "Zorvik test device";
    return spec;
}

inline emu::InterfaceSpec keyboardSpec() {
    emu::InterfaceSpec spec;
    spec.vendorId = 0x046D;
    spec.productId = 0xC31C;
    spec.releaseNumber = 0x6400;
    spec.interfaceNumber = 0;
    spec.name = "USB Keyboard";
    spec.usagePage = 0x0001;
    spec.usage = 0x0006;
    return spec;
}

inline emu::InterfaceSpec denied(emu::InterfaceSpec spec) {
    spec.permissionDenied = true;
    return spec;
}

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { clearBus(); }
    void TearDown() override {
        workers_.clear();
        clearBus();
    }

    static emu::Bus& bus() { return emu::Bus::instance(); }
    // Unplugs node by node before the reset, so the reset itself never has
    // a node to remove.
    static void clearBus() {
        for (const auto& path : bus().presentPaths()) bus().unplug(path);
        bus().reset();
    }
    static std::string plug(const emu::InterfaceSpec& spec) { return bus().plug(spec, nullptr); }

    // A worker that the test drives on its own thread.
    IAPThread& makeWorker(UpdateTarget target) {
        workers_.push_back(std::make_unique<IAPThread>(receiver.window(), target));
        return *workers_.back();
    }
    // What run() does after the scan.
    static DeviceWatcher& startWatcher(IAPThread& worker) {
        worker.watcher =
            std::make_unique<DeviceWatcher>(worker.watched(), platform::createDeviceEventSource());
        return *worker.watcher;
    }
    // Dispatches every pending event; returns how many there were.
    static int drain(IAPThread& worker) {
        int n = 0;
        while (worker.watcher->dispatchOne()) ++n;
        return n;
    }

    std::vector<DeviceReport> reportsOf(UpdateTarget target) const {
        std::vector<DeviceReport> out;
        for (const auto& r : receiver.reports())
            if (r.target == target) out.push_back(r);
        return out;
    }

    RecordingReceiver receiver;

private:
    std::vector<std::unique_ptr<IAPThread>> workers_;  // destroyed before the receiver
};

// Field-by-field check of a report against what it should say.
inline void expectReport(const DeviceReport& r, const IAPThread& worker, uint8_t present,
                         uint8_t inBootloader, uint16_t firmwareVersion, uint8_t dcduFamily) {
    EXPECT_EQ(r.worker, &worker);
    EXPECT_EQ(r.target, worker.target);
    EXPECT_EQ(r.present, present);
    EXPECT_EQ(r.inBootloader, inBootloader);
    EXPECT_EQ(r.firmwareVersion, firmwareVersion);
    EXPECT_EQ(r.dcduFamily, dcduFamily);
    EXPECT_EQ(r.spareByte, 0);
    EXPECT_EQ(r.spareWord, -1);
}

}  // namespace discovery_test
