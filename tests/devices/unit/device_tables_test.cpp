// The invariants of the supported-device tables that discovery, bootloader
// entry and the emulator rely on.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "devices/device_tables.h"

namespace {

// Gives both global tables one shape, so that a test can loop over them; the name serves the
// failure messages.
struct Table {
    const char* name;
    const SupportedDevice* rows;
    uint8_t size;
};

const Table kTables[] = {{"mouse", mouseTable, mouseTableSize},
                         {"dongle", dongleTable, dongleTableSize}};

TEST(DeviceTables, SizesAndRolesByRow) {
    EXPECT_EQ(mouseTableSize, 12);
    EXPECT_EQ(dongleTableSize, 5);
    // Role per row: family, bootloader flag, interface number.
    struct Role {
        uint8_t dcdu, boot, interfaceNumber;
    };
    // The order of rows matters as much as their content, because the discovery tests pick rows by
    // index: mouse row 0 as a DCDU mouse, row 4 as one of the other family, rows 10 and 11 as the
    // two bootloaders. A row inserted in the middle shifts those too.
    const std::vector<Role> mouse = {{1, 0, 2}, {1, 0, 2}, {1, 0, 2}, {1, 0, 2},
                                     {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2},
                                     {1, 0, 2}, {1, 0, 2}, {0, 1, 0}, {1, 1, 0}};
    const std::vector<Role> dongle = {{1, 0, 2}, {1, 0, 2}, {0, 0, 2}, {0, 1, 0}, {1, 1, 0}};
    const std::pair<const Table*, const std::vector<Role>*> both[] = {{&kTables[0], &mouse},
                                                                      {&kTables[1], &dongle}};
    for (const auto& [table, roles] : both) {
        // Stops here on a mismatch, since the loop below indexes roles by the table's own size.
        ASSERT_EQ(table->size, roles->size()) << table->name;
        for (uint8_t i = 0; i < table->size; ++i) {
            const SupportedDevice& row = table->rows[i];
            const Role& role = (*roles)[i];
            EXPECT_EQ(row.dcduFamily, role.dcdu) << table->name << " row " << int(i);
            EXPECT_EQ(row.inBootloader, role.boot) << table->name << " row " << int(i);
            EXPECT_EQ(row.interfaceNumber, role.interfaceNumber)
                << table->name << " row " << int(i);
        }
    }
}

TEST(DeviceTables, OneBootloaderRowPerFamilyInEachTable) {
    for (const Table& table : kTables) {
        for (uint8_t family : {0, 1}) {
            int count = 0;
            // Each row adds 0 or 1. With a count of exactly one, the row that bootloaderRow
            // returns doesn't depend on the direction of its search.
            for (uint8_t i = 0; i < table.size; ++i)
                count += table.rows[i].inBootloader && table.rows[i].dcduFamily == family;
            EXPECT_EQ(count, 1) << table.name << " family " << int(family);
            const SupportedDevice* boot = bootloaderRow(table.rows, table.size, family);
            ASSERT_NE(boot, nullptr);
            EXPECT_TRUE(boot->inBootloader);
            EXPECT_EQ(boot->dcduFamily, family);
        }
    }
}

TEST(DeviceTables, BootloaderIdentitiesAreOneVendorAndConsecutiveProducts) {
    // base, base+1, base+2, base+3: Mouse-23DG, Dongle-23DG, Mouse-DCDU, Dongle-DCDU.
    const SupportedDevice* order[] = {bootloaderRow(mouseTable, mouseTableSize, 0),
                                      bootloaderRow(dongleTable, dongleTableSize, 0),
                                      bootloaderRow(mouseTable, mouseTableSize, 1),
                                      bootloaderRow(dongleTable, dongleTableSize, 1)};
    // All four are checked before the first is dereferenced for the vendor and the base product.
    for (const SupportedDevice* row : order) ASSERT_NE(row, nullptr);
    const uint16_t vendor = order[0]->vendorId;
    const uint16_t base = order[0]->productId;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i]->vendorId, vendor) << i;
        // The sum is an int and doesn't wrap at 16 bits, so a base too close to 0xFFFF fails here
        // instead of matching a small product number.
        EXPECT_EQ(order[i]->productId, base + i) << i;
    }
}

TEST(DeviceTables, NoIdentityTwiceAcrossBothTables) {
    std::set<std::pair<uint16_t, uint16_t>> seen;
    // One set spans both tables, so an identity shared by a mouse and a dongle row fails as well
    // as one repeated within a table. The interface number is left out of the key on purpose of
    // the check: vendor and product alone must be unique.
    for (const Table& table : kTables)
        for (uint8_t i = 0; i < table.size; ++i)
            EXPECT_TRUE(seen.insert({table.rows[i].vendorId, table.rows[i].productId}).second)
                << table.name << " row " << int(i) << " repeats an identity";
    // The 12 mouse rows and 5 dongle rows together.
    EXPECT_EQ(seen.size(), 17u);
}

}  // namespace
