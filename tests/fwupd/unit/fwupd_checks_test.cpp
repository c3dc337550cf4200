// fwupd's own source and licence checks over the plugin's folder, run from
// the fwupd source this build compiles against, so that the folder stays one
// fwupd could carry as plugins/zorvik/ unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packaging/package/packaging_support.h"

namespace {

using namespace packaging_test;

const fs::path kPluginDir = ZORVIK_FWUPD_PLUGIN_SOURCE_DIR;
const fs::path kCheckDir = fs::path(ZORVIK_FWUPD_SOURCE) / "contrib" / "ci";

std::vector<std::string> pluginSources() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kPluginDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".c" || ext == ".h" || ext == ".rs") files.push_back(entry.path().string());
    }
    return files;
}

class FwupdChecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ZORVIK_FWUPD_SOURCE).empty())
            GTEST_SKIP() << "this tree does not build the fwupd plugin (ZORVIK_BUILD_FWUPD=OFF, "
                            "or no fwupd installed)";
        if (!fs::exists(kCheckDir / "check-source.py"))
            GTEST_SKIP() << "no fwupd source at " << ZORVIK_FWUPD_SOURCE
                         << " (scripts/install-deps.sh fetches it)";
        if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    }
};

// check-source.py imports its tokenizer from its own folder.
TEST_F(FwupdChecks, SourceCheckFindsNoFailure) {
    std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec python3 check-source.py \"$@\"",
                                     kCheckDir.string()};
    const auto files = pluginSources();
    ASSERT_GE(files.size(), 5u) << "plugin sources not found in " << kPluginDir;
    argv.insert(argv.end(), files.begin(), files.end());
    const CommandResult result = run(argv);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("failures"), std::string::npos) << result.output;
}

// check-license.py reads the folders named in its globs below its working
// folder. Of fwupd 2.0.20's globs only "libfwupd/*.[c|h|py|rs]" matches files
// (the plugins' one lacks its '*'), so the plugin's folder stands in there.
TEST_F(FwupdChecks, LicenceCheckAcceptsEveryPluginFile) {
    const ScratchDir dir;
    fs::create_directory_symlink(kPluginDir, dir.path() / "libfwupd");
    const CommandResult result =
        run({"sh", "-c", "cd \"$0\" && exec python3 \"$1\"", dir.path().string(),
             (kCheckDir / "check-license.py").string()});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    // and the check reads them: each file names the licence it checks for
    for (const auto& file : pluginSources()) {
        EXPECT_NE(readFile(file).find("SPDX-License-Identifier: LGPL-2.1-or-later"),
                  std::string::npos)
            << file;
    }
}

}  // namespace
