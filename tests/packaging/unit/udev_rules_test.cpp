// The udev rule must grant access to exactly the table's identities, in their
// normal firmware and bootloader, through uaccess and nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

// Reads the rules file, parses it and compares the result with the table. Equality of the sets
// catches both a device left without access and a rule for a device the table does not have.
TEST(UdevRules, CoverEveryTableIdentityAndNothingElse) {
    const std::string text = readFile(ZORVIK_UDEV_RULES_FILE);
    // Stops the test here, since the checks below would only repeat the same cause in a less
    // readable way.
    ASSERT_FALSE(text.empty()) << "missing or empty: " << ZORVIK_UDEV_RULES_FILE;

    ParsedRules rules = parseRules(text);
    // front() is safe to stream here: GoogleTest evaluates the message only on failure, when the
    // list has an entry.
    EXPECT_TRUE(rules.errors.empty()) << "not a plain uaccess rule: " << rules.errors.front();
    std::set<std::string> ruled(rules.ids.begin(), rules.ids.end());
    // Must be checked on the list's size, because the set comparison that follows cannot see a
    // repeated identity.
    EXPECT_EQ(ruled.size(), rules.ids.size()) << "an identity has more than one rule";
    EXPECT_EQ(ruled, tableIdentities());
}

// Guards the test above: should the parser start to accept a line with a MODE or GROUP, or one
// without a product, that test would pass on rules that open more than they should.
TEST(UdevRules, ParserRejectsRulesThatGrantAccessOtherwise) {
    // The check above is only as strict as this parser.
    const std::vector<std::string> rejected = {
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a1f", ATTRS{idProduct}=="1001", MODE="0666")",
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a1f", ATTRS{idProduct}=="1001", TAG+="uaccess", GROUP="plugdev")",
        R"(SUBSYSTEM=="usb", ATTRS{idVendor}=="3a1f", ATTRS{idProduct}=="1001", TAG+="uaccess")",
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3A1F", ATTRS{idProduct}=="1001", TAG+="uaccess")",
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a1f", TAG+="uaccess")",
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a1f", ATTRS{idProduct}=="1001")",
    };
    for (const auto& line : rejected) {
        ParsedRules parsed = parseRules(line + "\n");
        // Exactly one error is expected because each text holds a single line, and the line must
        // add no identity either.
        EXPECT_EQ(parsed.errors.size(), 1u) << line;
        EXPECT_TRUE(parsed.ids.empty()) << line;
    }
    ParsedRules good = parseRules(
        "# comment\n\n"
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a20", ATTRS{idProduct}=="b001", TAG+="uaccess")"
        "\n");
    EXPECT_TRUE(good.errors.empty());
    // Vendor and product are joined as "vendor:product" in the rule's own lower case; the comment
    // and the blank line add nothing.
    EXPECT_EQ(good.ids, std::vector<std::string>{"3a20:b001"});
}

// The generator on small tables: what it must turn into rules and what it must
// refuse rather than silently drop.
struct GeneratorCase {
    const char* name;
    const char* table;
    bool succeeds;
    std::set<std::string> ids;
};

// Must share the namespace of GeneratorCase for GoogleTest to find it; it prints the readable name
// in place of the bytes.
void PrintTo(const GeneratorCase& c, std::ostream* out) {
    *out << c.name;
}

// Carries only the parameter; the test makes its own scratch folder, so no case sees another's
// table or rules.
class UdevRuleGenerator : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(UdevRuleGenerator, WritesOneRulePerIdentityOrFails) {
    const GeneratorCase& c = GetParam();
    ScratchDir dir;
    // Without a folder the two paths below would be relative and would point into the working
    // folder.
    ASSERT_FALSE(dir.path().empty());
    const fs::path def = dir.path() / "table.def";
    const fs::path rules = dir.path() / "out.rules";
    writeFile(def, c.table);

    // Definitions come before -P because CMake passes on to the script only those given ahead of
    // it.
    CommandResult r = run({ZORVIK_CMAKE_COMMAND, "-DDEF=" + def.string(),
                           "-DRULES=" + rules.string(), "-P", ZORVIK_DEVICE_FILES_SCRIPT});
    if (!c.succeeds) {
        EXPECT_NE(r.status, 0) << r.output;
        // A non-zero exit alone is not enough: a file left behind could be taken for the rules of
        // the full table.
        EXPECT_FALSE(fs::exists(rules)) << "a refused table still produced rules";
        return;
    }
    // Fatal, as there may be no file to parse after a failed run.
    ASSERT_EQ(r.status, 0) << r.output;
    ParsedRules parsed = parseRules(readFile(rules));
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_EQ(std::set<std::string>(parsed.ids.begin(), parsed.ids.end()), c.ids);
    // Catches what the set above hides: the table with 3a20:b000 under both MOUSE and DONGLE must
    // give 1 rule, not 2.
    EXPECT_EQ(parsed.ids.size(), c.ids.size()) << "duplicate rules";
}

// Three tables must work and six must be refused. 0xB0A is padded to 0b0a and 0x00ff keeps its
// zeros. 0x13A1F has five digits, one too many; 14879 is 0x3A1F in decimal, so only its notation
// is wrong. A table holding just an entry code names no device and counts as empty. The lambda
// turns each name into the test's suffix, so a new case needs a unique, alphanumeric one.
INSTANTIATE_TEST_SUITE_P(
    Tables, UdevRuleGenerator,
    ::testing::Values(
        GeneratorCase{"HexIsLowerCaseAndFourDigits",
                      "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0xB0A, 1, 0, 2)\n"
                      "ZORVIK_DEVICE(DONGLE,0x00ff,0x0001,0,1,0)\n",
                      true,
                      {"3a1f:0b0a", "00ff:0001"}},
        GeneratorCase{"CommentsAndEntryCodeAreSkipped",
                      "// ZORVIK_DEVICE(table, vendorId, productId, dcduFamily, inBootloader, "
                      "interfaceNumber)\n"
                      "/* ZORVIK_DEVICE(MOUSE, 0x1111, 0x2222, 1, 0, 2)\n"
                      "   ZORVIK_DEVICE(MOUSE, 0x3333, 0x4444, 1, 0, 2) */\n"
                      "  ZORVIK_DEVICE( DONGLE , 0x3A20 , 0xB001 , 0 , 1 , 0 ) // its bootloader\n"
                      "ZORVIK_ENTRY_CODE(0x5A17)\n",
                      true,
                      {"3a20:b001"}},
        GeneratorCase{"SameIdentityInBothTablesGivesOneRule",
                      "ZORVIK_DEVICE(MOUSE, 0x3A20, 0xB000, 0, 1, 0)\n"
                      "ZORVIK_DEVICE(DONGLE, 0x3A20, 0xB000, 0, 1, 0)\n",
                      true,
                      {"3a20:b000"}},
        GeneratorCase{
            "MissingValueIsRefused", "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0x1001, 1, 0)\n", false, {}},
        GeneratorCase{"WideIdentifierIsRefused",
                      "ZORVIK_DEVICE(MOUSE, 0x13A1F, 0x1001, 1, 0, 2)\n",
                      false,
                      {}},
        GeneratorCase{"DecimalIdentifierIsRefused",
                      "ZORVIK_DEVICE(MOUSE, 14879, 0x1001, 1, 0, 2)\n",
                      false,
                      {}},
        GeneratorCase{"UnknownTableIsRefused",
                      "ZORVIK_DEVICE(KEYBOARD, 0x3A1F, 0x1001, 1, 0, 2)\n",
                      false,
                      {}},
        GeneratorCase{"UnknownTextIsRefused",
                      "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0x1001, 1, 0, 2)\n"
                      "ZORVIK_DEVICES(MOUSE, 0x3A1F, 0x1002, 1, 0, 2)\n",
                      false,
                      {}},
        GeneratorCase{
            "EmptyTableIsRefused", "// nothing here\nZORVIK_ENTRY_CODE(0x5A17)\n", false, {}}),
    [](const ::testing::TestParamInfo<GeneratorCase>& info) { return info.param.name; });

}  // namespace
