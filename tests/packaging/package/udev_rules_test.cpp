// The udev rule must grant access to exactly the table's identities, in their
// normal firmware and bootloader, through uaccess and nothing else; the fwupd
// quirk file, generated from the same table, names the same identities.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

// Three steps, each needing the one before: the file has content, every line of it parses, and the
// parsed identities equal the table's. Comparing whole sets works both ways, so an identity
// missing from the rules fails just as an extra one does.
TEST(UdevRules, CoverEveryTableIdentityAndNothingElse) {
    const std::string text = readFile(ZORVIK_UDEV_RULES_FILE);
    // Fatal, so that an empty text is reported as such and not as a long difference between two
    // sets.
    ASSERT_FALSE(text.empty()) << "missing or empty: " << ZORVIK_UDEV_RULES_FILE;

    ParsedRules rules = parseRules(text);
    // The message is only evaluated when the check fails, so front() is reached only with at least
    // one error in the list.
    EXPECT_TRUE(rules.errors.empty()) << "not a plain uaccess rule: " << rules.errors.front();
    std::set<std::string> ruled(rules.ids.begin(), rules.ids.end());
    // The set drops repeats and the list keeps them: two rules for 3a1f:1001 would give sizes 1
    // and 2.
    EXPECT_EQ(ruled.size(), rules.ids.size()) << "an identity has more than one rule";
    EXPECT_EQ(ruled, tableIdentities());
}

// Each rejected line departs from the accepted form in one respect: MODE in place of the tag, an
// added GROUP, another subsystem, an upper-case vendor, no product, or no tag at all.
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
        // One error for one line, and no identity from it: a line that is refused must not count
        // as covering its device in the test above.
        EXPECT_EQ(parsed.errors.size(), 1u) << line;
        EXPECT_TRUE(parsed.ids.empty()) << line;
    }
    // The counterpart to the rejected lines: a comment, a blank line and one proper rule must give
    // no error and just the rule's identity, or a parser that refuses everything would pass.
    ParsedRules good = parseRules(
        "# comment\n\n"
        R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3a20", ATTRS{idProduct}=="b001", TAG+="uaccess")"
        "\n");
    EXPECT_TRUE(good.errors.empty());
    EXPECT_EQ(good.ids, std::vector<std::string>{"3a20:b001"});
}

// The generators on small tables: what they must turn into rules and quirk
// groups, and what they must refuse rather than silently drop. Both read the
// table through one reader, so they agree on every table.
enum class Quirk {
    AsRules,  // the same outcome and identities as the rule
    Refused,  // refused although the rule is made
};

// One table and what both generators must make of it. The ids are compared only after a run that
// should succeed, so refused cases leave them empty.
struct GeneratorCase {
    const char* name;
    const char* table;
    bool succeeds;
    std::set<std::string> ids;
    // Has a default so that a case names it only where the quirk generator's outcome differs from
    // the rule generator's.
    Quirk quirk = Quirk::AsRules;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GeneratorCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const GeneratorCase& c, std::ostream* out) {
    *out << c.name;
}

// The identities of a quirk file's groups, "[HIDRAW\VEN_3A1F&DEV_1001]", as
// "3a1f:1001".
std::set<std::string> quirkIdentities(const std::string& text) {
    // Accepts upper-case hex only: a group written in lower case is not matched, and its identity
    // is then missing from the result.
    static const std::regex group(R"(^\[HIDRAW\\VEN_([0-9A-F]{4})&DEV_([0-9A-F]{4})\]$)");
    std::set<std::string> ids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, group)) continue;
        std::string id = m[1].str() + ":" + m[2].str();
        // The rules spell identities in lower case, so the quirk's are folded to match. The cast
        // to unsigned char is needed because tolower is undefined for negative values.
        for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ids.insert(id);
    }
    return ids;
}

// Each case's table in a scratch folder, where the generator writes too.
class DeviceTableGenerators : public ::testing::TestWithParam<GeneratorCase> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With an empty path, def()
        // would be a relative name and the table would land in the working folder.
        ASSERT_FALSE(dir_.path().empty());
        writeFile(def(), GetParam().table);
    }
    fs::path def() const { return dir_.path() / "table.def"; }
    fs::path out(const char* name) const { return dir_.path() / name; }

private:
    ScratchDir dir_;
};

// The generator is a CMake script run as its own process, so it is judged by its exit status and
// by the file it leaves.
TEST_P(DeviceTableGenerators, WritesOneRulePerIdentityOrFails) {
    const GeneratorCase& c = GetParam();
    const fs::path rules = out("out.rules");
    // CMake wants the -D definitions before -P, or the script does not see them.
    CommandResult r = run({ZORVIK_CMAKE_COMMAND, "-DDEF=" + def().string(),
                           "-DRULES=" + rules.string(), "-P", ZORVIK_DEVICE_FILES_SCRIPT});
    if (!c.succeeds) {
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(rules)) << "a refused table still produced rules";
        return;
    }
    ASSERT_EQ(r.status, 0) << r.output;
    ParsedRules parsed = parseRules(readFile(rules));
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_EQ(std::set<std::string>(parsed.ids.begin(), parsed.ids.end()), c.ids);
    // The set comparison above hides repeats. For the identity listed under both MOUSE and DONGLE,
    // two rules would give 2 here against the expected 1.
    EXPECT_EQ(parsed.ids.size(), c.ids.size()) << "duplicate rules";
}

TEST_P(DeviceTableGenerators, QuirkFileListsTheSameIdentitiesOrFails) {
    const GeneratorCase& c = GetParam();
    const fs::path quirk = out("out.quirk");
    CommandResult r =
        run({ZORVIK_CMAKE_COMMAND, "-DDEF=" + def().string(), "-DOUTPUT=" + quirk.string(),
             "-DMODE=quirk", std::string("-DIMAGE_DIR=") + ZORVIK_IMAGE_DIR, "-P",
             ZORVIK_QUIRK_SCRIPT});
    // Refused for either reason: the table is bad for both generators, or only the quirk lacks
    // something it needs.
    if (!c.succeeds || c.quirk == Quirk::Refused) {
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(quirk)) << "a refused table still produced a quirk file";
        return;
    }
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(quirkIdentities(readFile(quirk)), c.ids);
}

// Every case runs through both tests, and its name becomes the test's suffix, so names must be
// unique and alphanumeric. 0xB0A must come out padded as 0b0a. The decimal values 14879 and 23063
// equal 0x3A1F and 0x5A17, so they are refused for their notation, not their size. One bad line
// refuses the whole table, even after a good one.
INSTANTIATE_TEST_SUITE_P(
    Tables, DeviceTableGenerators,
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
        GeneratorCase{"A23dgFirmwareNeedsTheEntryCodeInTheQuirk",
                      "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0x2001, 0, 0, 2)\n"
                      "ZORVIK_DEVICE(MOUSE, 0x3A20, 0xB000, 0, 1, 0)\n",
                      true,
                      {"3a1f:2001", "3a20:b000"},
                      Quirk::Refused},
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
        GeneratorCase{"DecimalEntryCodeIsRefused",
                      "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0x1001, 1, 0, 2)\n"
                      "ZORVIK_ENTRY_CODE(23063)\n",
                      false,
                      {}},
        GeneratorCase{"SecondEntryCodeIsRefused",
                      "ZORVIK_DEVICE(MOUSE, 0x3A1F, 0x1001, 1, 0, 2)\n"
                      "ZORVIK_ENTRY_CODE(0x5A17)\n"
                      "ZORVIK_ENTRY_CODE(0x5A18)\n",
                      false,
                      {}},
        GeneratorCase{
            "EmptyTableIsRefused", "// nothing here\nZORVIK_ENTRY_CODE(0x5A17)\n", false, {}}),
    [](const ::testing::TestParamInfo<GeneratorCase>& info) { return info.param.name; });

}  // namespace
