// A harness process and the files it leaves for its test: the device's
// report ("firmware XXXX updates N errors N", written by the harness when it
// ends) and the process's stderr, in a folder of their own removed
// afterwards.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// A child process, killed and reaped if the test leaves before it ended.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status, or -1 when it did not end within `limit`.
    int wait(std::chrono::steady_clock::duration limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_;
};

}  // namespace test_support
