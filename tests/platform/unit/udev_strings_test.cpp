// The reading of what udev and sysfs write about a hidraw node: a table of
// strings as the kernel writes them, and of what a hostile or broken device
// could put there instead.
#include "platform/udev_strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::parseHidId;
using platform::parseSysfsHex;
using platform::parseUsbIdentity;

// The limit is inclusive: ffff is read at 0xFFFF and 10000 is not. Blanks and a newline around the
// digits are dropped, but one between digits, as in "12 34", refuses the whole text, as do a sign
// or a 0x prefix.
TEST(UdevStrings, SysfsHexIsReadAsTheKernelWritesIt) {
    struct Case {
        const char* text;
        unsigned long limit;
        std::optional<unsigned long> value;
    };
    const Case cases[] = {
        {"3a1f\n", 0xFFFF, 0x3A1F},
        {"3A1F", 0xFFFF, 0x3A1F},
        {"  02 \n", 0xFF, 0x02},
        {"\t0\t", 0xFF, 0},
        {"ffff", 0xFFFF, 0xFFFF},
        {"10000", 0xFFFF, std::nullopt},  // one past the limit
        {"100", 0xFF, std::nullopt},
        // Many leading zeros are still the value, not an overflow.
        {"0000000000000000000000000001", 0xFF, 1},
        {"ffffffffffffffffffffffff", 0xFFFFFFFF, std::nullopt},  // would wrap
        {"", 0xFFFF, std::nullopt},
        {"\n", 0xFFFF, std::nullopt},
        {"0x10", 0xFFFF, std::nullopt},
        {"-1", 0xFFFF, std::nullopt},
        {"+1", 0xFFFF, std::nullopt},
        {"12 34", 0xFFFF, std::nullopt},
        {"12\nx", 0xFFFF, std::nullopt},
        {"1g", 0xFFFF, std::nullopt},
        {nullptr, 0xFFFF, std::nullopt},
    };
    // Whole optionals are compared, so a row fails both when a refused text yields a number and
    // when a good one yields none.
    for (const Case& c : cases) {
        EXPECT_EQ(parseSysfsHex(c.text, c.limit), c.value) << (c.text ? c.text : "(null)");
    }
}

// One value that is null, empty or too wide refuses the identity as a whole, so a caller gets no
// half-filled one.
TEST(UdevStrings, AUsbIdentityIsAllThreeValuesOrNothing) {
    struct Case {
        const char *vendor, *product, *release;
        bool read;
    };
    const Case cases[] = {
        {"3a1f\n", "1001\n", "1010\n", true},
        {"3a1f\n", "1001\n", nullptr, false},
        {"3a1f\n", "", "1010\n", false},
        {"13a1f\n", "1001\n", "1010\n", false},  // wider than 16 bits
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const auto identity = parseUsbIdentity(c.vendor, c.product, c.release);
        // ASSERT rather than EXPECT: after a mismatch the loop must not go on to dereference an
        // empty optional.
        ASSERT_EQ(identity.has_value(), c.read) << (c.vendor ? c.vendor : "(null)");
        if (!identity) continue;
        // The expected numbers are constants because the one readable row spells them. The text is
        // hexadecimal, so "1001" is 0x1001 and not 1001. A readable row with other ids would need
        // its expected values in Case.
        EXPECT_EQ(identity->vendorId, 0x3A1F);
        EXPECT_EQ(identity->productId, 0x1001);
        EXPECT_EQ(identity->releaseNumber, 0x1010);
    }
}

// The bus field has to be there but is not handed back. Leading zeros are optional, so 3:3a1f:1001
// equals the padded form. Exactly three filled fields are accepted, and a trailing newline is
// refused here although parseSysfsHex allows one.
TEST(UdevStrings, HidIdIsBusVendorProduct) {
    struct Case {
        const char* text;
        std::optional<std::pair<uint16_t, uint16_t>> ids;
    };
    const Case cases[] = {
        {"0003:00003A1F:00001001", std::pair<uint16_t, uint16_t>{0x3A1F, 0x1001}},
        {"3:3a1f:1001", std::pair<uint16_t, uint16_t>{0x3A1F, 0x1001}},
        {"0003:00013A1F:00001001", std::nullopt},  // vendor wider than 16 bits
        {"0003:00003A1F", std::nullopt},
        {"0003:00003A1F:00001001\n", std::nullopt},
        {"0003::00001001", std::nullopt},
        {"0003:00003A1F:00001001:0", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto id = parseHidId(c.text);
        // Once both sides agree on having a value, a set id means c.ids is set too, which makes
        // both dereferences below valid.
        ASSERT_EQ(id.has_value(), c.ids.has_value()) << (c.text ? c.text : "(null)");
        if (!id) continue;
        EXPECT_EQ(id->vendorId, c.ids->first);
        EXPECT_EQ(id->productId, c.ids->second);
    }
}

// The HID name comes first, the product name stands in when it is empty, and with neither the
// description stays unset. An unreadable interface number such as "zz" gives -1 without costing
// the identity.
TEST(UdevStrings, AnInterfaceIsDescribedByItsHidNameElseItsProduct) {
    struct Case {
        // The rows fill this by position: vendor, product, release, interface number, HID name,
        // product name. All are plain strings, so reordering the struct's fields would still
        // compile and silently change what each row tests.
        platform::InterfaceStrings strings;
        bool identity;
        int interfaceNumber;
        std::optional<std::string> description;
    };
    const Case cases[] = {
        {{"3a1f\n", "1001\n", "1010\n", "02\n", "Zorvik Mouse", "USB Mouse"}, true, 2, "Zorvik Mouse"},
        {{"3a1f\n", "1001\n", "1010\n", "02\n", "", "USB Mouse"}, true, 2, "USB Mouse"},
        {{"3a1f\n", "1001\n", "1010\n", "zz\n", nullptr, nullptr}, true, -1, std::nullopt},
        // No identity: no interface number either, but the name still counts.
        {{nullptr, "1001\n", "1010\n", "02\n", "Zorvik Mouse", nullptr}, false, -1, "Zorvik Mouse"},
    };
    for (const Case& c : cases) {
        // Each row gets a new event, since describeInterface fills the one it is given and values
        // from the row before could hide a field it failed to set.
        platform::DeviceEvent event;
        platform::describeInterface(c.strings, event);
        EXPECT_EQ(event.hasIdentity, c.identity);
        EXPECT_EQ(event.interfaceNumber, c.interfaceNumber);
        EXPECT_EQ(event.description, c.description);
    }
}

// Two handles share hidraw1 and a third sits on hidraw2. Steps build on each other: what is queued
// after a removal depends on which registrations are still alive at that point.
TEST(UdevStrings, ARemovalEndsTheRegistrationsOnItsNodeOnly) {
    platform::UdevTranslator translator;
    const intptr_t first = translator.registerHandle(5, "/dev/hidraw1");
    const intptr_t second = translator.registerHandle(6, "/dev/hidraw1");
    const intptr_t other = translator.registerHandle(7, "/dev/hidraw2");
    // A negative descriptor or an empty node is turned down with 0.
    EXPECT_EQ(translator.registerHandle(-1, "/dev/hidraw1"), 0);
    EXPECT_EQ(translator.registerHandle(8, ""), 0);
    // From here only first is left on hidraw1, so the removal below may queue one event and not
    // two.
    translator.unregisterHandle(second);

    // Supplies no strings, so a removal has to be recognised from its action and node alone.
    const auto none = [] { return platform::InterfaceStrings{}; };
    // Another action, no action and an empty node give no event. They must not use up a
    // registration either, as the removal after them still has to find first.
    EXPECT_EQ(translator.translate("change", "/dev/hidraw1", none), std::nullopt);
    EXPECT_EQ(translator.translate(nullptr, "/dev/hidraw1", none), std::nullopt);
    EXPECT_EQ(translator.translate("remove", "", none), std::nullopt);
    // The removal of the interface is returned directly, while the event for the registered handle
    // waits in the queue until takeQueued() fetches it.
    const auto removal = translator.translate("remove", "/dev/hidraw1", none);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, platform::DeviceEventKind::InterfaceRemoval);

    const auto queued = translator.takeQueued();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->kind, platform::DeviceEventKind::HandleRemoveComplete);
    EXPECT_EQ(queued->registration, first);
    // An empty queue after one event shows that neither the unregistered second nor other, on the
    // second node, was reported.
    EXPECT_FALSE(translator.holdsQueued());
    // The same node again: nothing is left registered on it.
    ASSERT_TRUE(translator.translate("remove", "/dev/hidraw1", none));
    EXPECT_EQ(translator.takeQueued(), std::nullopt);
    ASSERT_TRUE(translator.translate("remove", "/dev/hidraw2", none));
    // The registration on hidraw2 has outlived two removals of hidraw1 and ends with its own node.
    const auto otherQueued = translator.takeQueued();
    ASSERT_TRUE(otherQueued);
    EXPECT_EQ(otherQueued->registration, other);
}

}  // namespace
