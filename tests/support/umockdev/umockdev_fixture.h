// Shared pieces for tests on emulated hidraw nodes (label umockdev; the
// binaries run under umockdev-wrapper and link zorvik_umockdev).
//
//   class MyTest : public umockdev_test::UmockdevTest {};
//   TEST_F(MyTest, Something) {
//       auto handler = std::make_shared<umockdev_test::RecordingHandler>();
//       std::string path = attachment().plug(umockdev_test::spec(0x3A1F, 0x1001, 0x0105, 2),
//                                            handler);
//       ...
//       ASSERT_TRUE(umockdev_test::waitUntil([&] { return handler->count() == 1; }));
//   }
//
// Each test gets a fresh testbed in SetUp (it fails there, loudly, when the
// binary runs without the umockdev preload). The testbed goes with the
// fixture's base destructor, after the members of derived fixtures: a derived
// fixture may keep devices, event sources or HID handles as members. Close HID
// handles before the test ends; a handle left open on a vanished testbed makes
// umockdev abort the process.
//
// Event sources (libudev monitors) must be made after SetUp, and read: about
// ten unread hidraw events fit, and a plug or unplug that finds no room waits
// up to 5 s before umockdev aborts (see emulator/umockdev_attachment.h). A
// worker's watcher exists only some time after its scan report: nodes that
// come or go before that are not seen by it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/umockdev_attachment.h"
#include "platform/device_events.h"
#include "tests/support/eventually.h"

namespace umockdev_test {

using namespace std::chrono_literals;

// Generous bound for anything that crosses umockdev's thread or a uevent.
inline constexpr std::chrono::milliseconds kWaitLimit = 5s;

// Polls pred every millisecond until it holds or timeout passes; returns
// whether it held.
template <typename Pred>
bool waitUntil(Pred&& pred, std::chrono::milliseconds timeout = kWaitLimit) {
    return eventually(std::forward<Pred>(pred), timeout);
}

// The next event of source that satisfies pred, skipping others; nullopt when
// none came within timeout.
inline std::optional<platform::DeviceEvent> waitForEvent(
    platform::DeviceEventSource& source,
    const std::function<bool(const platform::DeviceEvent&)>& pred,
    std::chrono::milliseconds timeout = kWaitLimit) {
    std::optional<platform::DeviceEvent> found;
    waitUntil(
        [&] {
            while (auto event = source.next()) {
                if (pred(*event)) {
                    found = std::move(event);
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// Every event source has pending now, in order (drains it).
inline std::vector<platform::DeviceEvent> drainEvents(platform::DeviceEventSource& source) {
    std::vector<platform::DeviceEvent> events;
    while (auto event = source.next()) events.push_back(std::move(*event));
    return events;
}

// An interface with the given identity: vendor-defined page, 64-byte reports.
inline emu::InterfaceSpec spec(uint16_t vendorId, uint16_t productId, uint16_t releaseNumber,
                               int interfaceNumber, std::string name = "Zorvik Test Mouse",
                               std::string product = "Test Mouse") {
    emu::InterfaceSpec s;
    s.vendorId = vendorId;
    s.productId = productId;
    s.releaseNumber = releaseNumber;
    s.interfaceNumber = interfaceNumber;
    s.name = std::move(name);
    s.product = std::move(product);
    return s;
}

// Records the output reports one emulated interface receives; thread-safe.
// An optional reaction runs for each report on the writer's (umockdev's)
// thread, after it was recorded.
class RecordingHandler : public emu::InterfaceHandler {
public:
    using Reaction = std::function<void(const std::vector<uint8_t>&)>;

    explicit RecordingHandler(Reaction reaction = nullptr) : reaction_(std::move(reaction)) {}

    void onOutputReport(const uint8_t* data, size_t length) override {
        std::vector<uint8_t> report(data, data + length);
        Reaction reaction;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(report);
            times_.push_back(std::chrono::steady_clock::now());
            reaction = reaction_;
        }
        if (reaction) reaction(report);
    }

    std::vector<std::vector<uint8_t>> reports() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    std::vector<std::chrono::steady_clock::time_point> times() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_;
    }
    size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_.size();
    }

private:
    mutable std::mutex mutex_;
    Reaction reaction_;
    std::vector<std::vector<uint8_t>> reports_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

// A fresh umockdev testbed per test.
class UmockdevTest : public ::testing::Test {
protected:
    void SetUp() override { attachment_ = std::make_unique<emu::UmockdevAttachment>(); }

    emu::UmockdevAttachment& attachment() { return *attachment_; }

    // Plugs spec with a new RecordingHandler; returns the node path.
    std::string plugRecorded(const emu::InterfaceSpec& s,
                             std::shared_ptr<RecordingHandler>* handlerOut = nullptr,
                             RecordingHandler::Reaction reaction = nullptr) {
        auto handler = std::make_shared<RecordingHandler>(std::move(reaction));
        if (handlerOut) *handlerOut = handler;
        return attachment_->plug(s, handler);
    }

private:
    std::unique_ptr<emu::UmockdevAttachment> attachment_;
};

}  // namespace umockdev_test
