// The restart check's verdicts over sequences of reports: only the device
// that was written, known by its USB port, can verify the update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "update/failure.h"
#include "update/restart_check.h"

namespace {

using update::RestartCheck;
using Verdict = RestartCheck::Verdict;

constexpr uint16_t kNew = 0x1016;
constexpr uint16_t kOld = 0x1010;
constexpr int kLimitMs = 1500;  // three ticks of 500 ms

// One step: a report, or a tick of the caller's timer.
struct Event {
    // Selects the call a step makes: true leads to onTick, false to onReport with the fields
    // below.
    bool tick = false;
    uint8_t target = Mouse;
    bool present = true;
    bool inBootloader = false;
    uint16_t version = 0;
    const char* port = "";
};
Event back(const char* port, uint16_t version) {
    return Event{false, Mouse, true, false, version, port};
}
Event bootloader(const char* port) {
    return Event{false, Mouse, true, true, 0, port};
}
Event gone() {
    return Event{false, Mouse, false, false, 0, ""};
}
// The port stays empty, so this is exactly one onTick call.
Event tick() {
    return Event{true};
}
// The port "bound" is a marker for the test loop, not a device's port: it repeats onTick until a
// verdict comes.
Event ticksToTheBound() {
    return Event{true, Mouse, true, false, 0, "bound"};
}

struct CheckCase {
    // Becomes the last part of the gtest name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Handed to the check's constructor; empty stands for a written device whose port is unknown.
    const char* writtenPort;
    // Played in order, but only up to the first verdict that is not Waiting.
    std::vector<Event> events;
    Verdict verdict;              // the first verdict that is not Waiting
    const char* failure;          // its line, nullptr for Verified
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

const CheckCase kCases[] = {
    {"OursBackWithTheNewVersion",
     "1-2",
     {gone(), bootloader("1-2"), gone(), back("1-2", kNew)},
     Verdict::Verified,
     nullptr},
    {"OursBackWithAnotherVersion",
     "1-2",
     {back("1-2", kOld)},
     Verdict::OtherVersion,
     "restart: came back with firmware 1010, not 1016"},
    // Another mouse with the new version while ours sits in its bootloader,
    // never returns, or returns with the old firmware.
    {"OtherMouseWhileOursIsInItsBootloader",
     "1-2",
     {bootloader("1-2"), back("1-3", kNew), ticksToTheBound()},
     Verdict::InBootloader,
     "restart: came back in its bootloader"},
    {"OtherMouseWhileOursStaysAway",
     "1-2",
     {gone(), back("1-3", kNew), ticksToTheBound()},
     Verdict::NotBack,
     "restart: did not come back within 1500 ms"},
    {"OtherMouseThenOursOnItsOldVersion",
     "1-2",
     {back("1-3", kNew), back("1-2", kOld)},
     Verdict::OtherVersion,
     "restart: came back with firmware 1010, not 1016"},
    {"OtherMouseThenOursUpdated",
     "1-2",
     {back("1-3", kNew), bootloader("1-4"), back("1-2", kNew)},
     Verdict::Verified,
     nullptr},
    {"TheDongleDecidesNothing",
     "1-2",
     {Event{false, Dongle, true, false, kNew, "1-2"}, ticksToTheBound()},
     Verdict::NotBack,
     "restart: did not come back within 1500 ms"},
    // Nothing tells the devices apart: never a success.
    {"NoPortOnTheReport",
     "1-2",
     {back("", kNew)},
     Verdict::Indistinct,
     "restart: a device came back that cannot be told apart from another of its kind"},
    {"NoPortOnTheWrittenDevice",
     "",
     {back("1-3", kNew)},
     Verdict::Indistinct,
     "restart: a device came back that cannot be told apart from another of its kind"},
    {"NoPortsAnywhere",
     "",
     {back("", kNew)},
     Verdict::Indistinct,
     "restart: a device came back that cannot be told apart from another of its kind"},
    {"ABootloaderWithoutAPortAtTheBound",
     "1-2",
     {bootloader(""), ticksToTheBound()},
     Verdict::Indistinct,
     "restart: a device came back that cannot be told apart from another of its kind"},
    {"OursInItsBootloaderOutweighsOneWithoutAPort",
     "1-2",
     {bootloader(""), bootloader("1-2"), ticksToTheBound()},
     Verdict::InBootloader,
     "restart: came back in its bootloader"},
    {"TheBoundIsReachedOnItsTick",
     "1-2",
     {tick(), tick(), tick()},
     Verdict::NotBack,
     "restart: did not come back within 1500 ms"},
};

class RestartCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Feeds one case's events to a fresh check. In OtherMouseWhileOursStaysAway the removal and the
// report from 1-3 must both leave the verdict at Waiting; the ticks then run until the third gives
// NotBack.
TEST_P(RestartCheckTest, TheVerdictIsAboutTheWrittenDevice) {
    const CheckCase& c = GetParam();
    RestartCheck check(Mouse, kNew, c.writtenPort, kLimitMs);
    // The tick counts in the cases and the 3 expected below hold only for this interval: 1500 /
    // 500 = 3.
    ASSERT_EQ(check.tickMs(), 500);
    Verdict verdict = Verdict::Waiting;
    // Counts over the whole case, so single ticks and a run to the bound add up.
    int ticks = 0;
    for (const Event& e : c.events) {
        // Stops at the first verdict, so one that comes too early is kept and fails the comparison
        // below, not overwritten by a later event.
        if (verdict != Verdict::Waiting) break;
        if (e.tick) {
            const bool toTheBound = std::strcmp(e.port, "bound") == 0;
            do {
                // Counted before the call, so the tick that brings the verdict is included; the
                // limit of 100 ends the loop if the check never leaves Waiting.
                ++ticks;
                verdict = check.onTick();
            } while (toTheBound && verdict == Verdict::Waiting && ticks < 100);
            continue;
        }
        DeviceReport report;
        report.target = e.target;
        report.present = e.present;
        report.inBootloader = e.inBootloader;
        report.firmwareVersion = e.version;
        std::strncpy(report.portPath, e.port, sizeof report.portPath - 1);
        verdict = check.onReport(report);
    }
    EXPECT_EQ(verdict, c.verdict);
    // A verdict at the bound comes on its third tick, never before.
    if (verdict == Verdict::InBootloader || verdict == Verdict::NotBack ||
        (verdict == Verdict::Indistinct && ticks > 0)) {
        // Indistinct is held to this only after a tick: a device back in normal mode without a
        // port gives it at once, with ticks still 0, while a bootloader without a port gives it at
        // the bound.
        EXPECT_EQ(ticks, 3);
    }
    // Verified has no failure line, so failure() is asked only for the other verdicts. The text
    // shows versions in hex without a prefix: 0x1010 reads 1010.
    if (c.failure) {
        EXPECT_EQ(update::describe(check.failure(verdict)), c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, RestartCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
