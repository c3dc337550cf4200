// Helpers for the packaging tests: running the build's tools, scratch folders,
// and reading the device table and udev rules into comparable sets.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace packaging_test {

namespace fs = std::filesystem;

struct CommandResult {
    int status = -1;     // exit code; -1 if it could not run or died from a signal
    std::string output;  // stdout and stderr together
};

// Runs argv[0] (searched in PATH) and collects its output.
inline CommandResult run(const std::vector<std::string>& argv) {
    CommandResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        result.output = "cannot run " + argv[0];
        return result;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline bool haveProgram(const std::string& name) {
    return run({"sh", "-c", "command -v " + name}).status == 0;
}

// A scratch folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "zorvik-packaging-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One package made by CPack from a build tree's CPackConfig.cmake, into a
// scratch folder of its own: what cpack said, and the package file.
struct BuiltPackage {
    ScratchDir dir;
    CommandResult build;
    fs::path file;  // empty when cpack made none
};

inline std::unique_ptr<BuiltPackage> buildPackage(const std::string& cpack,
                                                  const std::string& binaryDir,
                                                  const std::string& generator,
                                                  const std::string& extension,
                                                  const std::string& config = "CPackConfig.cmake") {
    auto package = std::make_unique<BuiltPackage>();
    // -B keeps the package and CPack's staging out of the build folder.
    package->build = run({cpack, "-G", generator, "--config", binaryDir + "/" + config, "-B",
                          package->dir.path().string()});
    for (const auto& entry : fs::directory_iterator(package->dir.path()))
        if (entry.path().extension() == extension) package->file = entry.path();
    return package;
}

// lintian's hints that a package must not have: errors, warnings, and the
// hardening tags (which lintian only reports as information). Hints look like
// "W: zorvik-updater: no-manual-page [usr/bin/zorvik-updater]".
inline std::vector<std::string> lintianFaults(const std::string& output) {
    static const std::regex hint(R"(^([EWIPXOC]): [^ ]+: ([^ ]+).*$)");
    std::vector<std::string> faults;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, hint)) continue;
        if (m[1] == "E" || m[1] == "W" || m[2].str().rfind("hardening-", 0) == 0)
            faults.push_back(line);
    }
    return faults;
}

// An RPM's scriptlets by rpm's name for them ("postinstall"), from
// `rpm -qp --scripts`: "postinstall scriptlet (using /bin/sh):" and the body.
// `interpreters` gets each one's interpreter.
inline std::map<std::string, std::string> rpmScriptlets(const std::string& text,
                                                        std::map<std::string, std::string>& interpreters) {
    static const std::regex header(R"(^(\w+) scriptlet \(using ([^)]+)\):$)");
    std::map<std::string, std::string> scriptlets;
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            current = m[1];
            interpreters[current] = m[2];
            scriptlets[current];
        } else if (!current.empty()) {
            scriptlets[current] += line + "\n";
        }
    }
    return scriptlets;
}

// The lines of `text` that are not empty.
inline std::set<std::string> lineSet(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.insert(line);
    return lines;
}

// The files (not folders) of `dpkg-deb -c`'s listing, as "usr/bin/x". Lines
// look like "-rwxr-xr-x root/root 12345 2026-01-01 00:00 ./usr/bin/zorvik-updater".
inline std::set<std::string> debFiles(const std::string& listing) {
    std::set<std::string> files;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == 'd') continue;
        const auto at = line.find(" ./");
        if (at != std::string::npos) files.insert(line.substr(at + 3));
    }
    return files;
}

// Where a path relative to the prefix /usr lands under a DESTDIR root.
inline fs::path underPrefix(const fs::path& root, const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return root / relative.substr(1);
    return root / "usr" / relative;
}

// The installed udev rule, relative to the prefix (or absolute).
inline std::string rulePath() {
    return std::string(ZORVIK_UDEV_RULES_DIR) + "/" +
           fs::path(ZORVIK_UDEV_RULES_FILE).filename().string();
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What is wrong with `path` as `text` gzipped the way Debian wants it (gzip
// -9n: deflate, no file name, no time stamp); empty when nothing is.
inline std::string gzipProblem(const fs::path& path, const std::string& text) {
    const std::string packed = readFile(path);
    if (packed.size() < 10 || packed.compare(0, 3, std::string("\x1f\x8b\x08", 3)) != 0)
        return path.string() + " is not gzip data";
    if (packed[3] & 0x08) return path.string() + " stores a file name";
    if (packed.compare(4, 4, std::string(4, '\0')) != 0)
        return path.string() + " stores a time stamp";
    if (packed[8] != 2) return path.string() + " is not compressed with -9";
    const CommandResult unpacked = run({"gzip", "-dc", path.string()});
    if (unpacked.status != 0) return "gzip -dc " + path.string() + ": " + unpacked.output;
    if (unpacked.output != text) return path.string() + " does not unpack to its source";
    return {};
}

// The name /usr/share/doc/<package> holds a document under: Debian's tools
// gzip the ones over 4 kB.
inline std::string installedDocName(const fs::path& source) {
    const std::string name = source.filename().string();
    return fs::file_size(source) > 4096 ? name + ".gz" : name;
}

inline std::string usbId(unsigned vendorId, unsigned productId) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendorId, productId);
    return text;
}

// The identities of the device table, read by the C preprocessor exactly as
// the product's tables are, so the rule's own parser is checked against it.
inline std::set<std::string> tableIdentities() {
    std::set<std::string> ids;
#define ZORVIK_ENTRY_CODE(code)
#define ZORVIK_DEVICE(table, vid, pid, dcdu, boot, mi) ids.insert(usbId(vid, pid));
#include "devices/supported_devices.def"
#undef ZORVIK_DEVICE
#undef ZORVIK_ENTRY_CODE
    return ids;
}

struct ParsedRules {
    std::vector<std::string> ids;     // "vvvv:pppp" per rule, in file order
    std::vector<std::string> errors;  // one per line that is not an access rule
};

// Accepts only rules of the form
//   SUBSYSTEM=="hidraw", ATTRS{idVendor}=="vvvv", ATTRS{idProduct}=="pppp", TAG+="uaccess"
// (keys in any order). Any other key (MODE, GROUP, OWNER, RUN...) is an error.
inline ParsedRules parseRules(const std::string& text) {
    static const std::regex token(
        R"re(^\s*([A-Z]+(\{[A-Za-z]+\})?)\s*(==|\+=|=|!=)\s*"([^"]*)"\s*$)re");
    static const std::regex usbHex("^[0-9a-f]{4}$");
    ParsedRules parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        std::string where = "line " + std::to_string(number) + ": " + line;
        std::string vendor, product;
        bool hidraw = false, uaccess = false, other = false;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            std::smatch m;
            if (!std::regex_match(field, m, token)) {
                other = true;
                continue;
            }
            std::string key = m[1], op = m[3], value = m[4];
            if (key == "SUBSYSTEM" && op == "==" && value == "hidraw" && !hidraw)
                hidraw = true;
            else if (key == "ATTRS{idVendor}" && op == "==" && vendor.empty())
                vendor = value;
            else if (key == "ATTRS{idProduct}" && op == "==" && product.empty())
                product = value;
            else if (key == "TAG" && op == "+=" && value == "uaccess" && !uaccess)
                uaccess = true;
            else
                other = true;
        }
        if (other || !hidraw || !uaccess || !std::regex_match(vendor, usbHex) ||
            !std::regex_match(product, usbHex)) {
            parsed.errors.push_back(where);
            continue;
        }
        parsed.ids.push_back(vendor + ":" + product);
    }
    return parsed;
}

}  // namespace packaging_test
