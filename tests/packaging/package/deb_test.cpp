// The Debian package as `cpack -G DEB` builds it from this build: its declared
// dependencies, its contents, its maintainer scripts and lintian's verdict.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

class DebPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveProgram("dpkg-deb")) return;
        package_ = buildPackage(ZORVIK_CPACK_COMMAND, ZORVIK_BINARY_DIR, "DEB", ".deb");
        deb_ = package_->file;
    }
    static void TearDownTestSuite() { package_.reset(); }
    void SetUp() override {
        if (!package_) GTEST_SKIP() << "dpkg-deb missing: not a Debian system";
        ASSERT_EQ(package_->build.status, 0) << "cpack failed:\n" << package_->build.output;
        ASSERT_FALSE(deb_.empty()) << "cpack made no .deb:\n" << package_->build.output;
    }

    static std::unique_ptr<BuiltPackage> package_;
    static fs::path deb_;
};
std::unique_ptr<BuiltPackage> DebPackage::package_;
fs::path DebPackage::deb_;

// Package names of a Depends field, without versions or alternatives, with
// repeats.
std::multiset<std::string> dependencyNames(const std::string& field) {
    std::multiset<std::string> names;
    std::istringstream parts(field);
    std::string part;
    while (std::getline(parts, part, ',')) {
        std::istringstream words(part);
        std::string name;
        words >> name;
        if (!name.empty()) names.insert(name);
    }
    return names;
}

std::string controlField(const fs::path& deb, const std::string& field) {
    CommandResult r = run({"dpkg-deb", "-f", deb.string(), field});
    return r.status == 0 ? r.output : "dpkg-deb -f failed: " + r.output;
}

TEST_F(DebPackage, DeclaresTheLibrariesItLoads) {
    EXPECT_EQ(
        deb_.filename().string().rfind(std::string("zorvik-updater_") + ZORVIK_VERSION + "_", 0),
        0u)
        << deb_.filename();
    const std::string depends = controlField(deb_, "Depends");
    const auto names = dependencyNames(depends);
    // libhidapi-hidraw0 is dlopened: no tool would find it for us.
    for (const char* needed : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6dbus6",
                               "libhidapi-hidraw0", "libudev1"})
        EXPECT_GE(names.count(needed), 1u) << needed << " missing from Depends: " << depends;
    for (const auto& name : names)
        EXPECT_EQ(names.count(name), 1u) << name << " listed more than once: " << depends;

    EXPECT_EQ(controlField(deb_, "Version"), std::string(ZORVIK_VERSION) + "\n");
    EXPECT_EQ(controlField(deb_, "Homepage"), std::string(ZORVIK_HOMEPAGE) + "\n");
    // Without the plugin the window runs through XWayland on Wayland sessions;
    // without Qt's translations the boxes' buttons stay English.
    const auto recommended = dependencyNames(controlField(deb_, "Recommends"));
    for (const char* wanted : {"qt6-wayland", "qt6-translations-l10n"})
        EXPECT_EQ(recommended.count(wanted), 1u) << wanted;
}

TEST_F(DebPackage, ShipsExactlyTheInstalledProduct) {
    CommandResult listing = run({"dpkg-deb", "-c", deb_.string()});
    ASSERT_EQ(listing.status, 0) << listing.output;
    const std::set<std::string> files = debFiles(listing.output);
    const std::string app = ZORVIK_APP_ID;
    const std::string data = std::string("usr/") + ZORVIK_INSTALL_DATADIR + "/";
    const std::string rules = ZORVIK_UDEV_RULES_DIR;
    std::set<std::string> expected = {
        std::string("usr/") + ZORVIK_INSTALL_BINDIR + "/zorvik-updater",
        (rules[0] == '/' ? rules.substr(1) : "usr/" + rules) + "/" +
            fs::path(ZORVIK_UDEV_RULES_FILE).filename().string(),
        data + "applications/" + app + ".desktop",
        data + "metainfo/" + app + ".metainfo.xml",
        std::string("usr/") + ZORVIK_INSTALL_DOCDIR + "/" +
            installedDocName(fs::path(ZORVIK_BINARY_DIR) / "docs/supported-devices.md"),
        std::string("usr/") + ZORVIK_INSTALL_DOCDIR + "/README.md.gz",
        std::string("usr/") + ZORVIK_INSTALL_DOCDIR + "/copyright",
        std::string("usr/") + ZORVIK_INSTALL_DOCDIR + "/changelog.gz",
        std::string("usr/") + ZORVIK_INSTALL_MANDIR + "/man1/zorvik-updater.1.gz",
        data + "bash-completion/completions/zorvik-updater",
        data + "zsh/vendor-completions/_zorvik-updater",
        data + "fish/vendor_completions.d/zorvik-updater.fish",
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string n = std::to_string(size);
        expected.insert(data + "icons/hicolor/" + n + "x" + n + "/apps/" + app + ".png");
    }
    expected.insert(data + "icons/hicolor/scalable/apps/" + app + ".svg");
    // The manual page in the translations' languages too.
    std::istringstream languages(ZORVIK_MAN_LANGUAGES);
    for (std::string lang; std::getline(languages, lang, '|');)
        expected.insert(std::string("usr/") + ZORVIK_INSTALL_MANDIR + "/" + lang +
                        "/man1/zorvik-updater.1.gz");
    EXPECT_EQ(files, expected) << listing.output;
    // The permission messages of the window and the command line name this path.
    EXPECT_EQ(files.count("usr/lib/udev/rules.d/70-zorvik-updater.rules"), 1u) << listing.output;
}

// The maintainer scripts reload the rules where udev runs (/run/udev exists)
// and skip it elsewhere; a failed reload must not fail the installation.
TEST_F(DebPackage, MaintainerScriptsReloadUdevOnlyWhereItRunsAndNeverFail) {
    ScratchDir work;
    const fs::path control = work.path() / "control";
    CommandResult extract = run({"dpkg-deb", "-e", deb_.string(), control.string()});
    ASSERT_EQ(extract.status, 0) << extract.output;

    // A stand-in udevadm first in PATH records its calls instead of touching
    // the machine's udev; the script's /run/udev is pointed at a scratch path.
    const fs::path bin = work.path() / "bin";
    fs::create_directory(bin);
    const fs::path runUdev = work.path() / "run-udev";
    struct Case {
        const char* script;
        const char* action;
        bool udevRuns;
        int controlExit;  // of the stand-in "udevadm control"
        int triggerExit;  // of the stand-in "udevadm trigger"
    };
    const Case cases[] = {
        {"postinst", "configure", true, 0, 0}, {"postinst", "configure", true, 1, 0},
        {"postinst", "configure", true, 0, 1}, {"postinst", "configure", false, 0, 0},
        {"postrm", "remove", true, 0, 0},      {"postrm", "remove", true, 0, 1},
        {"postrm", "purge", false, 0, 0},      {"postrm", "upgrade", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.action + (c.udevRuns ? ", udev runs" : "") +
                     ", control exits " + std::to_string(c.controlExit) + ", trigger exits " +
                     std::to_string(c.triggerExit));
        const fs::path original = control / c.script;
        ASSERT_TRUE(fs::is_regular_file(original));
        EXPECT_EQ(fs::status(original).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
        std::string text = readFile(original);
        const auto at = text.find("/run/udev");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string("/run/udev").size(), runUdev.string());
        const fs::path script = work.path() / c.script;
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

        CommandResult r = run(
            {"env", "PATH=" + bin.string() + ":/usr/bin:/bin", "sh", script.string(), c.action});
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string calls = readFile(log);
        const bool acts = c.udevRuns && std::string(c.action) != "upgrade";
        if (!acts) {
            EXPECT_EQ(calls, "");
        } else if (c.controlExit == 0) {
            EXPECT_EQ(calls, "control --reload-rules\ntrigger --subsystem-match=hidraw\n");
        } else {
            EXPECT_EQ(calls, "control --reload-rules\n");
        }
    }
}

// lintian -I --pedantic, as a distribution would check the package: no error,
// no warning, and none of the hardening tags (which lintian only reports as
// information) may remain.
TEST_F(DebPackage, LintianReportsNoErrorWarningOrHardeningTag) {
    if (!ZORVIK_HARDENED)
        GTEST_SKIP() << "this build goes without the hardening flags (sanitizers, fuzzing or "
                        "no optimisation)";
    if (!haveProgram("lintian")) GTEST_SKIP() << "lintian missing (scripts/install-deps.sh)";
    CommandResult r = run({"lintian", "-I", "--pedantic", deb_.string()});
    const std::vector<std::string> faults = lintianFaults(r.output);
    EXPECT_TRUE(faults.empty()) << faults.size() << " to fix, of lintian's output:\n" << r.output;
    // Errors make lintian fail even where the output above was not understood.
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
