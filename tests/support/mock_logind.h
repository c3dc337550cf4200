// A private stand-in for the system bus (dbus-daemon) with a mock logind on
// it (python3-dbusmock's logind template), and a probe that looks at the
// inhibitors from inside an update. Nothing here touches the real system bus.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// A process started by a test, stopped (SIGTERM, then SIGKILL, bounded) by
// stop() or its destruction.
class ChildProcess {
public:
    ~ChildProcess() { stop(); }
    bool start(const std::vector<std::string>& argv, bool quiet);
    void stop();
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// The first MockSystemBus of the process points DBUS_SYSTEM_BUS_ADDRESS at a
// socket in a fresh folder, and every bus of the process listens there: the
// D-Bus library reads the address only once per process.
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
    bool waitForLogind() const;
    ChildProcess bus_;
    ChildProcess logind_;
};

// Sits between a worker and its receiver and forwards every message. At the
// first progress of 50 or more (halfway through the transfer) and when the
// result is posted it lists the inhibitors, on the worker's thread, so the
// update waits meanwhile.
class InhibitorProbe : public NotifyReceiver {
public:
    struct Look {
        bool taken = false;
        std::optional<std::vector<Inhibitor>> inhibitors;
        std::optional<int> inhibitCalls;
    };

    InhibitorProbe(const MockSystemBus& bus, NotifyWindow forwardTo)
        : bus_(bus), forwardTo_(std::move(forwardTo)), endpoint_(*this) {}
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
    NotifyWindow forwardTo_;
    mutable std::mutex mutex_;
    bool halfwayStarted_ = false;
    Look halfway_;
    Look atResult_;
    NotifyEndpoint endpoint_;
};

}  // namespace logind_test
