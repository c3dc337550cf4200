// The RPM package as `cpack -G RPM` builds it from this build: its tags and
// requirements, the folders it owns, its scriptlets and rpmlint's verdict.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

class RpmPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveProgram("rpmbuild") || !haveProgram("rpm")) return;
        package_ = buildPackage(ZORVIK_CPACK_COMMAND, ZORVIK_BINARY_DIR, "RPM", ".rpm");
        rpm_ = package_->file;
    }
    static void TearDownTestSuite() { package_.reset(); }
    void SetUp() override {
        if (!package_) GTEST_SKIP() << "rpm or rpmbuild missing (scripts/install-deps.sh)";
        ASSERT_EQ(package_->build.status, 0) << "cpack failed:\n" << package_->build.output;
        ASSERT_FALSE(rpm_.empty()) << "cpack made no .rpm:\n" << package_->build.output;
    }

    static std::string query(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"rpm", "-qp"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(rpm_.string());
        CommandResult r = run(argv);
        return r.status == 0 ? r.output : "rpm -qp failed: " + r.output;
    }

    static std::unique_ptr<BuiltPackage> package_;
    static fs::path rpm_;
};
std::unique_ptr<BuiltPackage> RpmPackage::package_;
fs::path RpmPackage::rpm_;

TEST_F(RpmPackage, NamesItsLicenceAndDescribesItself) {
    EXPECT_EQ(
        rpm_.filename().string().rfind(std::string("zorvik-updater-") + ZORVIK_VERSION + "-1.", 0),
        0u)
        << rpm_.filename();
    EXPECT_EQ(query({"--qf", "%{LICENSE}|%{URL}|%{VERSION}"}),
              std::string("MIT|") + ZORVIK_HOMEPAGE + "|" + ZORVIK_VERSION);
    EXPECT_EQ(query({"--qf", "%{SUMMARY}"}),
              "Firmware updater for the Zorvik wireless mouse and its dongle");
    // The same text as the Debian package's, not CPack's placeholder.
    const std::string description = query({"--qf", "%{DESCRIPTION}"});
    EXPECT_EQ(description.rfind("Finds the Zorvik mouse and its USB dongle", 0), 0u) << description;
    EXPECT_NE(description.find("without root."), std::string::npos) << description;
}

// What the Debian package says of itself, the RPM says too, in Fedora's
// terms: the project's changelog, the same recommendations under their Fedora
// names, the licence as a %license file, and no "Group: unknown".
TEST_F(RpmPackage, IsOnAParWithTheDebianPackage) {
    // Every entry of the changelog the .deb carries, with its items.
    const std::string source = readFile(fs::path(ZORVIK_PACKAGING_DIR) / "changelog");
    const std::string changelog = query({"--changelog"});
    static const std::regex trailer(
        R"(^ -- (.+)  ([A-Z][a-z]{2}), 0?(\d+) ([A-Z][a-z]{2}) (\d{4}) )");
    static const std::regex header(R"(^zorvik-updater \(([^)]+)\) )");
    std::istringstream lines(source);
    std::string line, version;
    int entries = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, header)) version = m[1];
        if (line.rfind("  * ", 0) == 0) {
            EXPECT_NE(changelog.find("- " + line.substr(4)), std::string::npos) << changelog;
        }
        if (std::regex_search(line, m, trailer)) {
            ++entries;
            const std::string heading = "* " + m[2].str() + " " + m[4].str() + " " + m[3].str() +
                                        " " + m[5].str() + " " + m[1].str() + " - " + version +
                                        "-1";
            EXPECT_NE(changelog.find(heading), std::string::npos) << heading << "\n" << changelog;
        }
    }
    EXPECT_GE(entries, 1);
    EXPECT_EQ(changelog.rfind("* ", 0), 0u) << changelog;
    EXPECT_EQ(changelog.find("CPack"), std::string::npos) << changelog;

    EXPECT_EQ(lineSet(query({"--recommends"})),
              (std::set<std::string>{"qt6-qttranslations", "qt6-qtwayland"}));

    // "l": rpm's %license flag. The file is the repository's LICENSE.
    const std::string license =
        std::string("/usr/") + ZORVIK_INSTALL_DATADIR + "/licenses/zorvik-updater/LICENSE";
    const std::string expected =
        "l " + std::to_string(fs::file_size(fs::path(ZORVIK_SOURCE_DIR) / "LICENSE")) + " " + license;
    EXPECT_EQ(lineSet(query({"--qf", "[%{FILEFLAGS:fflags} %{FILESIZES} %{FILENAMES}\n]"}))
                  .count(expected),
              1u)
        << expected;

    const std::string group = query({"--qf", "%{GROUP}"});
    EXPECT_NE(group, "unknown");
    EXPECT_EQ(group.find("rpm -qp failed"), std::string::npos) << group;
}

// libhidapi-hidraw is dlopened: rpm's dependency finder sees only the linked
// libraries, so without an explicit requirement the program installs and then
// cannot open a device.
TEST_F(RpmPackage, RequiresTheLibraryItLoadsAndThoseItLinks) {
    const std::set<std::string> needs = lineSet(query({"--requires"}));
    const std::string hidapi =
        sizeof(void*) == 8 ? "libhidapi-hidraw.so.0()(64bit)" : "libhidapi-hidraw.so.0";
    std::ostringstream all;
    for (const auto& r : needs) all << r << "\n";
    EXPECT_EQ(needs.count(hidapi), 1u) << all.str();
    for (const char* linked : {"libQt6Widgets.so.6", "libudev.so.1"}) {
        bool found = false;
        for (const auto& r : needs) found = found || r.rfind(linked, 0) == 0;
        EXPECT_TRUE(found) << linked << " missing:\n" << all.str();
    }
}

// The only folder the package may own is its own doc folder; the rest (udev's,
// the icon theme's, man's, the shells') belong to the system's packages, and
// owning them makes removing this package fight with theirs.
TEST_F(RpmPackage, OwnsItsFilesButNoSharedFolder) {
    // Not relocatable: udev reads the rule only where it was installed.
    EXPECT_EQ(query({"--qf", "%{PREFIXES}"}), "(none)");
    const std::string listing = query({"--qf", "[%{FILEMODES:perms} %{FILENAMES}\n]"});
    std::set<std::string> dirs;
    std::set<std::string> files;
    for (const auto& line : lineSet(listing)) {
        const std::string path = line.substr(line.find(' ') + 1);
        // rpmbuild's links from build ids to binaries, in folders that every
        // package with binaries shares, as Fedora's own do.
        if (path.rfind("/usr/lib/.build-id", 0) == 0) continue;
        (line[0] == 'd' ? dirs : files).insert(path);
    }
    EXPECT_EQ(dirs, (std::set<std::string>{std::string("/usr/") + ZORVIK_INSTALL_DOCDIR,
                                           std::string("/usr/") + ZORVIK_INSTALL_DATADIR +
                                               "/licenses/zorvik-updater"}))
        << listing;
    const std::string rules = ZORVIK_UDEV_RULES_DIR;
    const std::string data = std::string("/usr/") + ZORVIK_INSTALL_DATADIR + "/";
    for (const std::string& file :
         {std::string("/usr/") + ZORVIK_INSTALL_BINDIR + "/zorvik-updater",
          (rules[0] == '/' ? rules : "/usr/" + rules) + "/" +
              fs::path(ZORVIK_UDEV_RULES_FILE).filename().string(),
          data + "applications/" + ZORVIK_APP_ID + ".desktop",
          data + "icons/hicolor/256x256/apps/" + ZORVIK_APP_ID + ".png",
          data + "icons/hicolor/scalable/apps/" + ZORVIK_APP_ID + ".svg",
          std::string("/usr/") + ZORVIK_INSTALL_MANDIR + "/man1/zorvik-updater.1.gz",
          std::string("/usr/") + ZORVIK_INSTALL_MANDIR + "/de/man1/zorvik-updater.1.gz",
          std::string("/usr/") + ZORVIK_INSTALL_MANDIR + "/zh_CN/man1/zorvik-updater.1.gz"})
        EXPECT_EQ(files.count(file), 1u) << file << " missing:\n" << listing;
}

// %post and %postun reload the rules where udev runs (/run/udev exists) and
// skip it elsewhere; %postun only when the package goes, not on an upgrade
// (the new %post has reloaded them). A failed reload must not fail the
// transaction.
TEST_F(RpmPackage, ScriptletsReloadUdevOnlyWhereItRunsAndNeverFail) {
    // "postinstall scriptlet (using /bin/sh):" followed by the body.
    std::map<std::string, std::string> interpreters;
    std::map<std::string, std::string> scriptlets = rpmScriptlets(query({"--scripts"}), interpreters);
    for (const auto& [name, interpreter] : interpreters) EXPECT_EQ(interpreter, "/bin/sh") << name;
    ASSERT_EQ(scriptlets.count("postinstall"), 1u);
    ASSERT_EQ(scriptlets.count("postuninstall"), 1u);

    ScratchDir work;
    const fs::path bin = work.path() / "bin";
    fs::create_directory(bin);
    const fs::path runUdev = work.path() / "run-udev";
    struct Case {
        const char* scriptlet;
        const char* count;  // $1: packages of this name left after the transaction
        bool udevRuns;
        int controlExit;  // of the stand-in "udevadm control"
        int triggerExit;  // of the stand-in "udevadm trigger"
        bool acts;
    };
    const Case cases[] = {
        {"postinstall", "1", true, 0, 0, true},    {"postinstall", "2", true, 0, 0, true},
        {"postinstall", "1", true, 1, 0, true},    {"postinstall", "1", true, 0, 1, true},
        {"postinstall", "1", false, 0, 0, false},  {"postuninstall", "0", true, 0, 0, true},
        {"postuninstall", "0", true, 0, 1, true},  {"postuninstall", "0", false, 0, 0, false},
        {"postuninstall", "1", true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scriptlet) + " " + c.count + (c.udevRuns ? ", udev runs" : "") +
                     ", control exits " + std::to_string(c.controlExit) + ", trigger exits " +
                     std::to_string(c.triggerExit));
        std::string text = scriptlets[c.scriptlet];
        const auto at = text.find("/run/udev");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::string("/run/udev").size(), runUdev.string());
        const fs::path script = work.path() / c.scriptlet;
        writeFile(script, text);

        std::error_code ignored;
        fs::remove_all(runUdev, ignored);
        if (c.udevRuns) fs::create_directory(runUdev);
        const fs::path log = work.path() / "calls";
        fs::remove(log, ignored);
        writeFile(bin / "udevadm", "#!/bin/sh\necho \"$*\" >> '" + log.string() +
                                       "'\n[ \"$1\" = trigger ] && exit " +
                                       std::to_string(c.triggerExit) + "\nexit " +
                                       std::to_string(c.controlExit) + "\n");
        fs::permissions(bin / "udevadm", fs::perms::owner_all);

        CommandResult r =
            run({"env", "PATH=" + bin.string() + ":/usr/bin:/bin", "sh", script.string(), c.count});
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string calls = readFile(log);
        if (!c.acts) {
            EXPECT_EQ(calls, "");
        } else if (c.controlExit == 0) {
            EXPECT_EQ(calls,
                      "control --reload-rules\ntrigger --subsystem-match=hidraw --action=change\n");
        } else {
            EXPECT_EQ(calls, "control --reload-rules\n");
        }
    }
}

// rpmlint as a distribution would run it: no error and no warning. The one
// error left is no-signature: a distribution signs the packages it builds.
TEST_F(RpmPackage, RpmlintReportsNothingButTheMissingSignature) {
    if (!haveProgram("rpmlint")) GTEST_SKIP() << "rpmlint missing (scripts/install-deps.sh)";
    CommandResult r =
        run({"rpmlint", "-c", std::string(ZORVIK_SOURCE_DIR) + "/tests/packaging/package/rpmlint.toml",
             rpm_.string()});
    // rpmlint 2.4 files every man page under its section instead of its
    // name, so it misses any page; believed only where the package has none.
    const std::string manPage =
        std::string("/usr/") + ZORVIK_INSTALL_MANDIR + "/man1/zorvik-updater.1.gz";
    const bool hasManPage = lineSet(query({"--list"})).count(manPage) == 1;
    // Lines look like "zorvik-updater.x86_64: W: no-url-tag".
    static const std::regex hint(R"(^[^ ]+: ([EW]): ([^ ]+).*$)");
    std::vector<std::string> faults;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, hint) || m[2] == "no-signature") continue;
        if (m[2] == "no-manual-page-for-binary" && hasManPage) continue;
        faults.push_back(line);
    }
    // The summary shows that rpmlint read the package at all.
    EXPECT_NE(r.output.find("1 packages and 0 specfiles checked"), std::string::npos) << r.output;
    EXPECT_TRUE(faults.empty()) << faults.size() << " to fix, of rpmlint's output:\n" << r.output;
}

}  // namespace
