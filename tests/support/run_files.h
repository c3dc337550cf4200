// The files a harness process leaves for its test: the device's report
// ("firmware XXXX updates N errors N", written by the harness when it ends)
// and the process's stderr, in a folder of their own removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

struct Report {
    unsigned firmware = 0;
    unsigned updates = 0;
    unsigned errors = 0;
    bool read = false;
};

class RunFiles {
public:
    explicit RunFiles(const std::string& prefix) {
        std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~RunFiles() {
        std::remove(report().c_str());
        std::remove(err().c_str());
        if (!dir_.empty()) ::rmdir(dir_.c_str());
    }
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    std::string report() const { return dir_ + "/report"; }
    std::string err() const { return dir_ + "/stderr"; }

    Report readReport() const {
        Report r;
        std::ifstream in(report());
        std::string firmware, updates, errors;
        in >> firmware >> std::hex >> r.firmware >> std::dec >> updates >> r.updates >> errors >>
            r.errors;
        r.read = static_cast<bool>(in) && firmware == "firmware";
        return r;
    }
    std::string readErr() const {
        std::ifstream in(err());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string dir_;
};

}  // namespace test_support
