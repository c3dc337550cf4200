// A mock desktop portal (tests/support/dbus/mock_portal.py, a python3-dbusmock
// template) on a private stand-in for the session bus.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dbus/private_bus.h"

namespace logind_test {

// One inhibition asked of the portal. state: "held", "closed" (its request
// was closed), "dropped" (the caller's connection went first) or
// "unanswered" (by a hung portal).
struct PortalInhibition {
    uint32_t flags = 0;
    std::string reason, state;
    bool operator==(const PortalInhibition&) const = default;
};
void PrintTo(const PortalInhibition& inhibition, std::ostream* os);

constexpr uint32_t kLogoutFlag = 1;

// The session bus's stand-in (see busSocket()).
class MockSessionBus {
public:
    MockSessionBus();
    ~MockSessionBus() { stop(); }

    // Each waits (bounded) until it can be used.
    bool startBus();
    bool startPortal();
    // A portal whose Inhibit never answers.
    bool startHungPortal();
    void stop();

    // Every inhibition asked for, in order; nullopt when there was no answer.
    std::optional<std::vector<PortalInhibition>> inhibitions() const;

private:
    ChildProcess bus_;
    ChildProcess portal_;
};

}  // namespace logind_test
