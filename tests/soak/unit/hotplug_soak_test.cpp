// The mouse and the dongle plugged and unplugged a thousand times on the
// in-process bus, with both workers running: descriptors, threads and
// resident memory stay where they were after the first cycles.
#include <gtest/gtest.h>

#include "emulator/emu_bus.h"
#include "tests/soak/unit/soak_support.h"

namespace {

TEST(HotplugSoak, ThousandCyclesOnTheInProcessBusLeaveTheProcessFlat) {
    emu::Bus& bus = emu::Bus::instance();
    bus.reset();
    soak::soakMouseAndDongle(bus, "bus", 5, 1000);
    bus.reset();
}

}  // namespace
