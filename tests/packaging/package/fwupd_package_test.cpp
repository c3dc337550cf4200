// zorvik-updater-fwupd, the second package, as `cpack --config
// CPackConfig-fwupd.cmake` builds it in both formats: what it depends on,
// what it ships, its scripts that restart fwupd, lintian's and rpmlint's
// verdicts, and the metainfo of the cabinets it ships.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

// The build passes the folder in, so the expected path follows the fwupd release built against
// instead of repeating a version here.
const std::string kPluginDir = ZORVIK_FWUPD_PLUGIN_DIR;  // "/usr/lib/…/fwupd-2.0.20"
const std::string kDocDir = "/usr/share/doc/zorvik-updater-fwupd";

// What the package installs, with leading slashes; with `linkTargets`, as
// dpkg-deb lists them ("link -> target").
std::set<std::string> expectedFiles(bool linkTargets = false) {
    // The tests compare this set for equality with the package's listing, so a file added to the
    // package or dropped from it must be added or dropped here too.
    std::set<std::string> files = {
        kPluginDir + "/libfu_plugin_zorvik.so",
        "/usr/share/fwupd/quirks.d/zorvik.quirk",
        kDocDir + "/copyright",
        kDocDir + "/changelog.gz",
        "/usr/share/lintian/overrides/zorvik-updater-fwupd",
    };
    // Each cabinet adds two entries, the file itself and a link to it in the cache folder. With
    // the five fixed paths above, the set holds 13 entries.
    for (const char* cab : {"zorvik-mouse-dcdu-1016.cab", "zorvik-mouse-23dg-0125.cab",
                            "zorvik-dongle-dcdu-4016.cab", "zorvik-dongle-23dg-0125.cab"}) {
        files.insert(std::string("/usr/share/fwupd/remotes.d/vendor/firmware/") + cab);
        // GNOME Software's system cache, where it finds them without a
        // download.
        files.insert(std::string("/var/cache/gnome-software/fwupd/") + cab +
                     (linkTargets
                          ? std::string(" -> /usr/share/fwupd/remotes.d/vendor/firmware/") + cab
                          : std::string()));
    }
    return files;
}

// Runs a maintainer script with `argument`, where a stand-in `command` first in
// PATH logs its arguments and exits with `exitCode`, and the script's
// `probe` folder is `present` or not. What the stand-in was called with.
struct ScriptRun {
    // Stays -1 until the script has run, so a run that never happened cannot pass for the exit
    // status 0 that the tests expect.
    int status = -1;
    // One line per call, holding the call's arguments joined by spaces and ending in a newline.
    std::string calls;
    std::string output;
};
ScriptRun runScript(const std::string& text, const std::string& probe, bool present,
                    const std::string& command, int exitCode, const std::string& argument) {
    ScratchDir work;
    ScriptRun result;
    // A copy, since the paths in it are rewritten below before it is written to disk.
    std::string body = text;
    const fs::path folder = work.path() / "probe";
    // When `present` is false the path is still put into the script but nothing exists there,
    // which is how the script sees a system without systemd.
    if (present) fs::create_directory(folder);
    // Every occurrence of `probe` becomes the scratch folder, so the outcome depends on `present`
    // and not on whether the machine running the tests uses systemd. The search resumes one
    // character past the last hit, so it moves forward even if the new text began with `probe`.
    for (auto at = body.find(probe); at != std::string::npos; at = body.find(probe, at + 1))
        body.replace(at, probe.size(), folder.string());
    writeFile(work.path() / "script", body);
    const fs::path bin = work.path() / "bin";
    fs::create_directory(bin);
    const fs::path log = work.path() / "calls";
    writeFile(bin / command,
              "#!/bin/sh\necho \"$*\" >> '" + log.string() + "'\nexit " + std::to_string(exitCode) + "\n");
    fs::permissions(bin / command, fs::perms::owner_all);
    const CommandResult r = run({"env", "PATH=" + bin.string() + ":/usr/bin:/bin", "sh",
                                 (work.path() / "script").string(), argument});
    result.status = r.status;
    result.output = r.output;
    // If the script makes no call, nothing creates the log; the cases that expect no restart
    // compare this with an empty string.
    result.calls = readFile(log);
    return result;
}

// The first version above the built one's micro release, less than any
// release or pre-release of it: "2.0.21~" for 2.0.20.
std::string nextRelease() {
    // For "2.0.20" the last dot is at index 3: "2.0." is kept, "20" becomes 21, and the result is
    // "2.0.21~". The part after the last dot must start with a digit, or std::stoi throws. Both
    // dpkg and rpm sort a tilde before the end of the version, so "2.0.21~" is below "2.0.21~rc1",
    // which is below "2.0.21".
    const std::string v = ZORVIK_FWUPD_VERSION;
    const auto dot = v.rfind('.');
    return v.substr(0, dot + 1) + std::to_string(std::stoi(v.substr(dot + 1)) + 1) + "~";
}

class FwupdDebPackage : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, so cpack runs once and the tests
    // share its result. Without dpkg-deb the pointer stays null, which SetUp reads as the sign to
    // skip.
    static void SetUpTestSuite() {
        if (!haveProgram("dpkg-deb")) return;
        package_ = buildPackage(ZORVIK_CPACK_COMMAND, ZORVIK_BINARY_DIR, "DEB", ".deb",
                                "CPackConfig-fwupd.cmake");
    }
    static void TearDownTestSuite() { package_.reset(); }
    // Tells a machine that lacks the tool, which skips, from a build that failed, which fails each
    // test with cpack's output. A failed assertion here keeps the test body from running, so the
    // bodies can rely on `deb_` naming a package.
    void SetUp() override {
        if (!package_) GTEST_SKIP() << "dpkg-deb missing: not a Debian system";
        ASSERT_EQ(package_->build.status, 0) << "cpack failed:\n" << package_->build.output;
        ASSERT_FALSE(package_->file.empty()) << "cpack made no .deb:\n" << package_->build.output;
        deb_ = package_->file.string();
    }
    // On failure the error text takes the value's place, so the caller's comparison fails and
    // shows why. On success the value keeps the newline dpkg-deb prints after it.
    std::string field(const std::string& name) const {
        const CommandResult r = run({"dpkg-deb", "-f", deb_, name});
        return r.status == 0 ? r.output : "dpkg-deb -f failed: " + r.output;
    }

    // Static because it outlives the single tests: GoogleTest makes a new fixture object for each
    // one, and SetUp fills that object's `deb_` from here.
    static std::unique_ptr<BuiltPackage> package_;
    std::string deb_;
};
std::unique_ptr<BuiltPackage> FwupdDebPackage::package_;

// The plugin API is private to each fwupd release: the package must install
// beside the fwupd it was built for, Debian's revisions of it included, and
// beside no other.
TEST_F(FwupdDebPackage, DependsOnExactlyTheFwupdReleaseItWasBuiltFor) {
    EXPECT_EQ(fs::path(deb_).filename().string(),
              std::string("zorvik-updater-fwupd_") + ZORVIK_VERSION + "_amd64.deb");
    const std::string depends = field("Depends");
    // "fwupd (>= 2.0.20), fwupd (<< 2.0.21~), libc6"
    std::vector<std::pair<std::string, std::string>> bounds;
    std::istringstream parts(depends);
    std::string part;
    // Splits on commas and then on blanks: "fwupd (>= 2.0.20)" gives the name "fwupd", the
    // operator "(>=" and the version "2.0.20)". The parentheses are cut off below, leaving ">="
    // and "2.0.20".
    while (std::getline(parts, part, ',')) {
        std::istringstream words(part);
        std::string name, op, version;
        words >> name >> op >> version;
        // Comes before `op` and `version` are touched, since an entry without a version, such as
        // "libc6", leaves both empty.
        if (name != "fwupd") continue;
        ASSERT_EQ(op.front(), '(') << depends;
        ASSERT_EQ(version.back(), ')') << depends;
        bounds.emplace_back(op.substr(1), version.substr(0, version.size() - 1));
    }
    // Exactly one lower and one upper bound are expected; a third fwupd entry would narrow the
    // range in a way the cases below were not chosen for.
    ASSERT_EQ(bounds.size(), 2u) << depends;
    const std::string built = ZORVIK_FWUPD_VERSION;
    const std::string next = nextRelease();
    // This format prints the version without a newline, so it can go to dpkg --compare-versions as
    // it is.
    const std::string installed =
        run({"dpkg-query", "-W", "-f=${Version}", "fwupd"}).output;  // "2.0.20-1~deb12u2"
    struct Case {
        std::string version;
        bool accepted;
    };
    // With 2.0.20 built, the accepted ones are that version, its Debian revisions and the rebuild
    // "2.0.20-9+b1". The rejected ones are "2.0.21~rc1" and "2.0.21" (not below "2.0.21~"),
    // "2.0.20~rc1" (below "2.0.20") and "1:2.0.20", whose epoch outranks the upper bound.
    const Case cases[] = {
        {built, true},           {built + "-1", true},         {installed, true},
        {built + "-9+b1", true}, {next + "rc1", false},        {next.substr(0, next.size() - 1), false},
        {built + "~rc1", false}, {"1:" + built, false},
    };
    for (const Case& c : cases) {
        // A version is accepted if it meets both bounds, as apt would require. dpkg itself
        // compares, so its own ordering of tildes, revisions and epochs applies.
        bool accepted = true;
        for (const auto& [op, bound] : bounds) {
            // The "?" is no relation dpkg knows, so it exits with an error and the version counts
            // as rejected. An unexpected operator in the control file thus fails the cases that
            // should be accepted.
            const std::string dpkgOp = op == ">=" ? "ge" : op == "<<" ? "lt" : "?";
            accepted = accepted &&
                       run({"dpkg", "--compare-versions", c.version, dpkgOp, bound}).status == 0;
        }
        EXPECT_EQ(accepted, c.accepted) << "fwupd " << c.version << " against " << depends;
    }
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    // The newline is the one dpkg-deb prints after the value.
    EXPECT_EQ(field("Version"), std::string(ZORVIK_VERSION) + "\n");
}

TEST_F(FwupdDebPackage, ShipsThePluginItsQuirksTheCabinetsAndItsDocs) {
    const CommandResult listing = run({"dpkg-deb", "-c", deb_});
    ASSERT_EQ(listing.status, 0) << listing.output;
    std::set<std::string> files;
    // The listed paths come without a leading slash, which is added to match expectedFiles.
    for (const std::string& file : debFiles(listing.output)) files.insert("/" + file);
    EXPECT_EQ(files, expectedFiles(true)) << listing.output;
}

// A running fwupd restarts after installing and after removing, so that it
// loads the plugin and the cabinets or forgets them; only where systemd runs,
// never on the upgrade's postrm (the new postinst restarts it), and a failed
// restart never fails the installation.
TEST_F(FwupdDebPackage, MaintainerScriptsRestartFwupdWhereSystemdRunsAndNeverFail) {
    ScratchDir work;
    const fs::path control = work.path() / "control";
    // Unpacks the control files, the maintainer scripts among them, into a folder that dpkg-deb
    // creates.
    const CommandResult extract = run({"dpkg-deb", "-e", deb_, control.string()});
    ASSERT_EQ(extract.status, 0) << extract.output;
    struct Case {
        const char* script;
        const char* action;
        bool systemdRuns;
        int invokeExit;
        // Whether one restart call is expected, which holds even where that call then fails.
        bool restarts;
    };
    const Case cases[] = {
        {"postinst", "configure", true, 0, true},    {"postinst", "configure", true, 1, true},
        {"postinst", "configure", false, 0, false},  {"postinst", "abort-upgrade", true, 0, false},
        {"postrm", "remove", true, 0, true},         {"postrm", "purge", true, 1, true},
        {"postrm", "remove", false, 0, false},       {"postrm", "upgrade", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.action + (c.systemdRuns ? ", systemd runs" : "") +
                     ", deb-systemd-invoke exits " + std::to_string(c.invokeExit));
        const fs::path script = control / c.script;
        ASSERT_TRUE(fs::is_regular_file(script));
        // The mask also covers the setuid, setgid and sticky bits, so this demands mode 0755
        // exactly and not merely that the script can be run.
        EXPECT_EQ(fs::status(script).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
        const ScriptRun r = runScript(readFile(script), "/run/systemd/system", c.systemdRuns,
                                      "deb-systemd-invoke", c.invokeExit, c.action);
        // Holds for each case, those with a failing restart included: dpkg would treat any other
        // status as a failed installation or removal.
        EXPECT_EQ(r.status, 0) << r.output;
        // Compares the whole log, so a second call, another verb or another unit fails as well as
        // a call too few.
        EXPECT_EQ(r.calls, c.restarts ? "try-restart fwupd.service\n" : "");
    }
}

TEST_F(FwupdDebPackage, LintianReportsNoErrorWarningOrHardeningTag) {
    if (!ZORVIK_HARDENED)
        GTEST_SKIP() << "this build goes without the hardening flags (sanitizers, fuzzing or "
                        "no optimisation)";
    if (!haveProgram("lintian")) GTEST_SKIP() << "lintian missing (scripts/install-deps.sh)";
    // Without -I and --pedantic lintian would keep its info and pedantic tags to itself, and
    // lintianFaults would have nothing of them to judge.
    const CommandResult r = run({"lintian", "-I", "--pedantic", deb_});
    const std::vector<std::string> faults = lintianFaults(r.output);
    EXPECT_TRUE(faults.empty()) << faults.size() << " to fix, of lintian's output:\n" << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
}

class FwupdRpmPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both are needed: rpmbuild for cpack to make the package, and rpm for the queries of the
        // tests.
        if (!haveProgram("rpmbuild") || !haveProgram("rpm")) return;
        package_ = buildPackage(ZORVIK_CPACK_COMMAND, ZORVIK_BINARY_DIR, "RPM", ".rpm",
                                "CPackConfig-fwupd.cmake");
    }
    static void TearDownTestSuite() { package_.reset(); }
    void SetUp() override {
        if (!package_) GTEST_SKIP() << "rpm or rpmbuild missing (scripts/install-deps.sh)";
        ASSERT_EQ(package_->build.status, 0) << "cpack failed:\n" << package_->build.output;
        ASSERT_FALSE(package_->file.empty()) << "cpack made no .rpm:\n" << package_->build.output;
        rpm_ = package_->file.string();
    }
    // Runs rpm on the package file instead of the installed database, with `options` between "-qp"
    // and the path. On failure the error text is returned, which matches none of the expected
    // values.
    std::string query(const std::vector<std::string>& options) const {
        std::vector<std::string> argv = {"rpm", "-qp"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(rpm_);
        const CommandResult r = run(argv);
        return r.status == 0 ? r.output : "rpm -qp failed: " + r.output;
    }

    static std::unique_ptr<BuiltPackage> package_;
    std::string rpm_;
};
std::unique_ptr<BuiltPackage> FwupdRpmPackage::package_;

// The same range as the Debian package's; and not the private
// libfwupdplugin.so, which no package provides.
TEST_F(FwupdRpmPackage, RequiresExactlyTheFwupdReleaseItWasBuiltFor) {
    // One requirement per line, as rpm prints them; in a set, a count is 0 or 1.
    const std::set<std::string> needs = lineSet(query({"--requires"}));
    std::ostringstream all;
    for (const auto& n : needs) all << n << "\n";
    EXPECT_EQ(needs.count(std::string("fwupd >= ") + ZORVIK_FWUPD_VERSION), 1u) << all.str();
    EXPECT_EQ(needs.count("fwupd < " + nextRelease()), 1u) << all.str();
    // Proves something only together with the two counts above, which fail if the query itself
    // failed and its output lists no requirements.
    for (const auto& n : needs) EXPECT_EQ(n.find("libfwupdplugin"), std::string::npos) << n;
    // The format has no newline at its end, so none is expected, unlike with dpkg-deb's fields.
    EXPECT_EQ(query({"--qf", "%{NAME}|%{VERSION}|%{LICENSE}"}),
              std::string("zorvik-updater-fwupd|") + ZORVIK_VERSION +
                  "|MIT AND LGPL-2.1-or-later");
}

// Its files and its doc folder; fwupd's folders stay fwupd's package's, and
// /var/cache/gnome-software GNOME Software's.
TEST_F(FwupdRpmPackage, OwnsItsFilesButNoneOfFwupdsFolders) {
    // The brackets make rpm walk the arrays in step and print one line per file, for example
    // "-rw-r--r-- d|/usr/share/doc/x": the permissions, a blank, the flags (possibly none), a bar
    // and the path.
    const std::string listing = query({"--qf", "[%{FILEMODES:perms} %{FILEFLAGS:fflags}|%{FILENAMES}\n]"});
    std::set<std::string> dirs, files;
    for (const auto& line : lineSet(listing)) {
        const std::string path = line.substr(line.find('|') + 1);
        // rpmbuild adds these links by itself, named after the binary's build ID, so they change
        // with each build and cannot be in a fixed list.
        if (path.rfind("/usr/lib/.build-id", 0) == 0) continue;
        (line[0] == 'd' ? dirs : files).insert(path);
        // None is a configuration file: an update must replace them all.
        const std::string flags = line.substr(line.find(' ') + 1, line.find('|') - line.find(' ') - 1);
        // For "-rw-r--r-- cn|/x" the blank is at 10 and the bar at 13, so the two characters "cn"
        // are the flags. Looking in them alone keeps a "c" in the path from counting.
        EXPECT_EQ(flags.find('c'), std::string::npos) << line;
    }
    // The doc folder must be the one folder listed. expectedFiles goes without link targets below,
    // because FILENAMES holds a link's own path alone.
    EXPECT_EQ(dirs, std::set<std::string>{kDocDir}) << listing;
    EXPECT_EQ(files, expectedFiles()) << listing;
}

TEST_F(FwupdRpmPackage, ScriptletsRestartFwupdWhereSystemdRunsAndNeverFail) {
    std::map<std::string, std::string> interpreters;
    const auto scriptlets = rpmScriptlets(query({"--scripts"}), interpreters);
    // These stop the test before the lookups with at() below, which would throw for a scriptlet
    // that is not there.
    ASSERT_EQ(scriptlets.count("postinstall"), 1u);
    ASSERT_EQ(scriptlets.count("postuninstall"), 1u);
    struct Case {
        const char* scriptlet;
        const char* count;  // $1: packages of this name left after the transaction
        bool systemdRuns;
        int systemctlExit;
        bool restarts;
    };
    // A postinstall count of 2 is an upgrade, where the restart is expected as well. A
    // postuninstall count of 1 is the old package leaving during an upgrade: rpm has run the new
    // package's postinstall by then, so no second restart may follow.
    const Case cases[] = {
        {"postinstall", "1", true, 0, true},     {"postinstall", "2", true, 0, true},
        {"postinstall", "1", true, 1, true},     {"postinstall", "1", false, 0, false},
        {"postuninstall", "0", true, 0, true},   {"postuninstall", "0", true, 5, true},
        {"postuninstall", "0", false, 0, false}, {"postuninstall", "1", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scriptlet) + " " + c.count + (c.systemdRuns ? ", systemd runs" : "") +
                     ", systemctl exits " + std::to_string(c.systemctlExit));
        EXPECT_EQ(interpreters.at(c.scriptlet), "/bin/sh");
        const ScriptRun r = runScript(scriptlets.at(c.scriptlet), "/run/systemd/system",
                                      c.systemdRuns, "systemctl", c.systemctlExit, c.count);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.calls, c.restarts ? "try-restart fwupd.service\n" : "");
    }
}

TEST_F(FwupdRpmPackage, RpmlintReportsNothingButTheMissingSignature) {
    if (!haveProgram("rpmlint")) GTEST_SKIP() << "rpmlint missing (scripts/install-deps.sh)";
    const CommandResult r = run(
        {"rpmlint", "-c", std::string(ZORVIK_SOURCE_DIR) + "/tests/packaging/package/rpmlint.toml", rpm_});
    // The package built here is unsigned, so that one error is let through; each other error or
    // warning line is collected.
    std::vector<std::string> faults;
    for (const auto& line : lineSet(r.output))
        if ((line.find(": E: ") != std::string::npos || line.find(": W: ") != std::string::npos) &&
            line.find(": E: no-signature") == std::string::npos)
            faults.push_back(line);
    // rpmlint's summary shows that it read the package. Without this check, a run that stopped
    // early would leave `faults` empty and pass.
    EXPECT_NE(r.output.find("1 packages and 0 specfiles checked"), std::string::npos) << r.output;
    EXPECT_TRUE(faults.empty()) << faults.size() << " to fix, of rpmlint's output:\n" << r.output;
}

// Each cabinet's metainfo as AppStream's validator reads it: no error and no
// warning. What it only notes are the tags of fwupd's firmware format that
// AppStream does not know (checksum, size) and developer, newer than it.
TEST(FwupdCabinets, MetainfoPassesAppstreamValidation) {
    if (!haveProgram("appstreamcli") || !haveProgram("gcab"))
        GTEST_SKIP() << "appstreamcli or gcab missing (scripts/install-deps.sh)";
    // Counts the cabinets that were examined, so that the final comparison fails if the folder is
    // empty or lacks one.
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(ZORVIK_FWUPD_CAB_DIR)) {
        if (entry.path().extension() != ".cab") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // A new folder for each cabinet, so that one without a metainfo file cannot be judged by
        // the file of the cabinet before it.
        ScratchDir work;
        const CommandResult x = run({"gcab", "-x", "-C", work.path().string(), entry.path().string()});
        ASSERT_EQ(x.status, 0) << x.output;
        const CommandResult r = run({"appstreamcli", "validate", "--no-net", "--pedantic",
                                     (work.path() / "firmware.metainfo.xml").string()});
        EXPECT_EQ(r.status, 0) << r.output;
        for (const auto& line : lineSet(r.output)) {
            // Only info and pedantic notes, by the prefix at the start of the line, are held
            // against the known tags; errors and warnings are looked for in the whole output
            // below.
            if (line.rfind("I: ", 0) != 0 && line.rfind("P: ", 0) != 0) continue;
            const bool known = line.find("unknown-tag checksum") != std::string::npos ||
                               line.find("unknown-tag size") != std::string::npos ||
                               line.find("unknown-tag developer") != std::string::npos;
            EXPECT_TRUE(known) << line;
        }
        EXPECT_EQ(r.output.find("E: "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("W: "), std::string::npos) << r.output;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

}  // namespace
