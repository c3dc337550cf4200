// The mouse and the dongle plugged and unplugged two hundred times as hidraw
// nodes in a umockdev testbed, with both workers on the production hidapi-
// hidraw and libudev stack: descriptors, threads and resident memory stay
// where they were after the first cycles.
#include <gtest/gtest.h>

#include "tests/soak/unit/soak_support.h"
#include "tests/support/umockdev/umockdev_fixture.h"

namespace {

class HotplugSoakUmockdev : public umockdev_test::UmockdevTest {};

TEST_F(HotplugSoakUmockdev, TwoHundredCyclesOnHidrawNodesLeaveTheProcessFlat) {
    soak::soakMouseAndDongle(attachment(), "umockdev", 5, 200);
}

}  // namespace
