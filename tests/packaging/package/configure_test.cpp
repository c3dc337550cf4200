// The project configured as packagers and other projects meet it: the
// caller's hardening flags are kept, never lowered, and a project that adds
// this one as a subproject gets none of its tests or their dependencies.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Configures `source` into `build` with the product alone (no window: Qt's
// lookups only slow the configure down and decide nothing here).
CommandResult configure(const fs::path& source, const fs::path& build, const std::string& cxxFlags,
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{"env",
                                  "CXXFLAGS=" + cxxFlags,
                                  "CFLAGS=" + cxxFlags,
                                  ZORVIK_CMAKE_COMMAND,
                                  "-S",
                                  source.string(),
                                  "-B",
                                  build.string(),
                                  "-G",
                                  "Ninja",
                                  "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                                  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                                  "-DZORVIK_BUILD_GUI=OFF"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv);
}

TEST(Configure, HardeningNeverLowersWhatTheCallerAsked) {
    struct Case {
        const char* name;
        std::string cxxFlags;
        std::vector<std::string> wanted, unwanted;
    };
    const Case cases[] = {
        {"plain", "", {"-D_FORTIFY_SOURCE=2", "-fstack-protector-strong"}, {}},
        // Fedora's and Ubuntu's level, and a stronger stack protector.
        {"fortify 3",
         "-O2 -Wp,-D_FORTIFY_SOURCE=3 -fstack-protector-all",
         {"-D_FORTIFY_SOURCE=3", "-fstack-protector-all"},
         {"_FORTIFY_SOURCE=2", "-U_FORTIFY_SOURCE", "-fstack-protector-strong"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir build;
        const CommandResult result =
            configure(ZORVIK_SOURCE_DIR, build.path(), c.cxxFlags, {"-DBUILD_TESTING=OFF"});
        ASSERT_EQ(result.status, 0) << result.output;
        const std::string commands = readAll(build.path() / "compile_commands.json");
        ASSERT_NE(commands.find("hid_layer.cpp"), std::string::npos) << commands.substr(0, 2000);
        for (const std::string& flag : c.wanted) EXPECT_NE(commands.find(flag), std::string::npos) << flag;
        for (const std::string& flag : c.unwanted) EXPECT_EQ(commands.find(flag), std::string::npos) << flag;
    }
}

// Without the window the devices still need their rule at the seat: it is
// built and installed, the same file as the full build's.
TEST(Configure, WithoutTheWindowTheUdevRuleIsStillInstalled) {
    ScratchDir build;
    ScratchDir root;
    const CommandResult configured =
        configure(ZORVIK_SOURCE_DIR, build.path(), "",
                  {"-DBUILD_TESTING=OFF", "-DZORVIK_BUILD_BENCH=OFF", "-DZORVIK_BUILD_FWUPD=OFF",
                   "-DCMAKE_INSTALL_PREFIX=/usr"});
    ASSERT_EQ(configured.status, 0) << configured.output;
    const CommandResult built = run({ZORVIK_CMAKE_COMMAND, "--build", build.path().string(),
                                     "--target", "zorvik_device_files"});
    ASSERT_EQ(built.status, 0) << built.output;
    const CommandResult installed = run({"env", "DESTDIR=" + root.path().string(),
                                         ZORVIK_CMAKE_COMMAND, "--install", build.path().string()});
    ASSERT_EQ(installed.status, 0) << installed.output;
    // The rule and nothing else: there is no program to install.
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
        if (!entry.is_directory()) found.insert(entry.path());
    const fs::path rule = underPrefix(root.path(), rulePath());
    EXPECT_EQ(found, std::set<fs::path>{rule}) << installed.output;
    EXPECT_EQ(readAll(rule), readAll(ZORVIK_UDEV_RULES_FILE));
}

TEST(Configure, AsASubprojectItBuildsNoTestsOfItsOwn) {
    ScratchDir outer;
    std::ofstream(outer.path() / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\n"
           "project(outer LANGUAGES C CXX)\n"
           "include(CTest)\n"
           "add_subdirectory(\"" ZORVIK_SOURCE_DIR "\" zorvik)\n"
           "add_library(outer_lib STATIC outer.cpp)\n";
    std::ofstream(outer.path() / "outer.cpp") << "int outer() { return 1; }\n";
    const fs::path build = outer.path() / "build";
    const CommandResult result = configure(outer.path(), build, "");
    ASSERT_EQ(result.status, 0) << result.output;
    // The outer project asked for tests; ours are not among them, and nothing
    // that only they need was looked for.
    const std::string cache = readAll(build / "CMakeCache.txt");
    EXPECT_NE(cache.find("BUILD_TESTING:BOOL=ON"), std::string::npos);
    EXPECT_EQ(cache.find("GTest_DIR"), std::string::npos);
    EXPECT_EQ(cache.find("UMOCKDEV"), std::string::npos);
    EXPECT_FALSE(fs::exists(build / "zorvik" / "tests"));
    const std::string commands = readAll(build / "compile_commands.json");
    EXPECT_NE(commands.find("hid_layer.cpp"), std::string::npos);
    // Our warnings and hardening stay on our targets: the outer project's
    // own file is compiled with its flags alone.
    const size_t outerEntry = commands.find("outer.cpp");
    ASSERT_NE(outerEntry, std::string::npos);
    const size_t entryStart = commands.rfind('{', outerEntry);
    const std::string outerCommand = commands.substr(entryStart, commands.find('}', outerEntry) - entryStart);
    EXPECT_EQ(outerCommand.find("-Wextra"), std::string::npos) << outerCommand;
    EXPECT_EQ(outerCommand.find("FORTIFY"), std::string::npos) << outerCommand;
}

}  // namespace
