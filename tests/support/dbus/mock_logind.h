// A mock logind (python3-dbusmock's logind template) on a private stand-in
// for the system bus, and a probe that looks at the inhibitors, and at the
// portal's when there is one, from inside an update. Nothing here touches the
// real buses.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dbus/mock_portal.h"
#include "tests/support/dbus/private_bus.h"
#include "worker/notify.h"

namespace logind_test {

struct Inhibitor {
    std::string what, who, why, mode;
    bool operator==(const Inhibitor&) const = default;
};
void PrintTo(const Inhibitor& inhibitor, std::ostream* os);

// The inhibitor an update must hold.
const Inhibitor kUpdateInhibitor{"sleep:shutdown", "Zorvik Mouse - Firmware Updater",
                                 "Updating the firmware", "block"};

// The system bus's stand-in (see busSocket()).
class MockSystemBus {
public:
    MockSystemBus();
    ~MockSystemBus() { stop(); }

    // Each waits (bounded) until it can be used.
    bool startBus();
    // The logind template.
    bool startLogind();
    // A logind whose Inhibit never answers.
    bool startHungLogind();
    void stop();

    // Looked up on a connection of their own; nullopt when there was no answer.
    std::optional<std::vector<Inhibitor>> inhibitors() const;
    std::optional<int> inhibitCalls() const;

private:
    ChildProcess bus_;
    ChildProcess logind_;
};

// Sits between a worker and its receiver and forwards every message. At the
// first progress of 50 or more (halfway through the transfer) and when the
// result is posted it lists the inhibitors, logind's and, given a session
// bus, the portal's, on the worker's thread, so the update waits meanwhile.
class InhibitorProbe : public NotifyReceiver {
public:
    struct Look {
        bool taken = false;
        std::optional<std::vector<Inhibitor>> inhibitors;
        std::optional<int> inhibitCalls;
        std::optional<std::vector<PortalInhibition>> portal;
    };

    InhibitorProbe(const MockSystemBus& bus, NotifyWindow forwardTo,
                   const MockSessionBus* session = nullptr)
        : bus_(bus), session_(session), forwardTo_(std::move(forwardTo)), endpoint_(*this) {}
    ~InhibitorProbe() override { endpoint_.detach(); }

    NotifyWindow window() const { return endpoint_.window(); }
    void receive(const PostedMessage& message) override;

    // Runs on the worker's thread just before the halfway look.
    std::function<void()> atHalfway;

    Look halfway() const;
    Look atResult() const;
    bool halfwayReached() const;

private:
    Look look() const;

    const MockSystemBus& bus_;
    const MockSessionBus* session_;
    NotifyWindow forwardTo_;
    mutable std::mutex mutex_;
    bool halfwayStarted_ = false;
    Look halfway_;
    Look atResult_;
    NotifyEndpoint endpoint_;
};

}  // namespace logind_test
