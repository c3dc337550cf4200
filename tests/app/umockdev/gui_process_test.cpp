// The window as a desktop runs it, in a process of its own (gui_harness, on
// an emulated mouse): a logout's SIGTERM, a closed terminal's SIGHUP, Ctrl-C
// and Ctrl-\ in the terminal that started it, and its own close, each given
// at a moment of an update. Every one of them must end the program once the
// update has its result, with the device on its new firmware. The child
// starts with every signal at its default (`env --default-signal`), as a
// terminal's foreground job: a background job of a script would have
// SIGINT and SIGQUIT ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/umockdev/run_files.h"
#include "tests/support/desktop/x_session.h"

namespace {

using namespace std::chrono_literals;

// Generous: an update lasts a few seconds.
constexpr auto kRunLimit = 120s;
// Long enough that a signal sent when "entering" shows lands while bootloader
// entry holds the window, and short enough that the bootloader comes well
// within the 2.2 s the window searches for it, also on a loaded machine,
// where the device's timer and its plug into the testbed run late (1.5 s
// left them 0.7 s).
constexpr const char* kSlowSwitchMs = "800";
constexpr unsigned kNewFirmware = 0x1016;

using test_support::Report;

// A folder for one run's report and stderr, removed afterwards.
class RunFiles : public test_support::RunFiles {
public:
    RunFiles() : test_support::RunFiles("gui-process") {}
};

// A harness process whose wait is bounded by kRunLimit.
class Child : public test_support::Child {
public:
    using test_support::Child::Child;
    int wait() { return test_support::Child::wait(kRunLimit); }
};

std::string describe(int status) {
    if (status == -1) return "still running";
    if (WIFSIGNALED(status)) return "killed by SIG" + std::string(sigabbrev_np(WTERMSIG(status)));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

enum class Moment { Entry, Transfer, ResultBox };

const char* momentName(Moment moment) {
    switch (moment) {
        case Moment::Entry:
            return "entry";
        case Moment::Transfer:
            return "transfer";
        case Moment::ResultBox:
            return "box";
    }
    return "";
}

// How the close is given: a signal from outside, or (0) the window's own
// close, which the harness gives itself at the moment. With `session`, the
// window runs on that X server with the accessibility bus up, and the close
// comes from the window manager 0.2 s after the transfer has begun.
struct CloseCase {
    int signal;
    Moment at;
    test_support::XSession* session = nullptr;
};

// The updated mouse stays away this long before it restarts: the close must
// have been handled long before the result could open a box.
constexpr const char* kSlowRestartMs = "3000";
constexpr auto kCloseAfterTransferStart = 200ms;

struct Run {
    int status = -1;
    std::string out;  // the harness's lines
    bool given = false;
    Report report;
    std::string err;
};

// One run of the harness; a signal is sent when its moment shows on stdout.
Run runWindow(const CloseCase& c) {
    Run run;
    RunFiles files;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(files.err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        const char* switchMs = c.at == Moment::Entry ? kSlowSwitchMs : "20";
        const char* ownClose = c.signal || c.session ? "none" : momentName(c.at);
        std::vector<std::string> args = {"env", "--default-signal"};
        if (c.session) {
            for (const std::string& entry : c.session->environment()) args.push_back(entry);
            args.push_back("QT_QPA_PLATFORM=xcb");
        }
        for (const std::string& a :
             {std::string(ZORVIK_GUI_HARNESS), files.report(), std::string(switchMs),
              std::string(ownClose)})
            args.push_back(a);
        if (c.session) args.push_back(kSlowRestartMs);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/usr/bin/env", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return run;
    }
    Child child(pid);

    std::string pending;
    unsigned long window = 0;
    // When the window manager is to close the window; none yet while unset.
    bool closeSet = false;
    std::chrono::steady_clock::time_point closeAt{};
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < until) {
        if (closeSet && std::chrono::steady_clock::now() >= closeAt) {
            closeSet = false;
            run.given = test_support::closeWindow(*c.session, window);
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, closeSet ? 5 : 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the child is gone
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            run.out += line + "\n";
            if (line.rfind("window ", 0) == 0) window = std::stoul(line.substr(7));
            bool now = false;
            if (c.at == Moment::Entry) now = line == "entering";
            if (c.at == Moment::ResultBox) now = line.rfind("box ", 0) == 0;
            if (c.at == Moment::Transfer && line.rfind("progress ", 0) == 0) {
                const int percent = std::atoi(line.c_str() + 9);
                now = c.session ? percent >= 1 : percent >= 10 && percent < 90;
            }
            if (now && !run.given && c.session && c.at == Moment::Transfer) {
                // Once: "given" is set when the close has been sent.
                if (!closeSet && window) {
                    closeSet = true;
                    closeAt = std::chrono::steady_clock::now() + kCloseAfterTransferStart;
                }
                continue;
            }
            if (now && !run.given) {
                run.given = true;
                if (c.signal) ::kill(child.pid(), c.signal);
            }
        }
    }
    ::close(fds[0]);
    run.status = child.wait();
    run.report = files.readReport();
    run.err = files.readErr();
    return run;
}

void expectEndedAfterTheResult(const CloseCase& c, const Run& run) {
    ASSERT_TRUE(run.given) << run.out << run.err;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << describe(run.status) << "\n"
        << run.out << run.err;
    EXPECT_NE(run.out.find("ended\n"), std::string::npos) << run.out;
    // A close given before the result wins over the result's box.
    if (c.at != Moment::ResultBox) {
        EXPECT_EQ(run.out.find("box "), std::string::npos) << run.out;
    }
    ASSERT_TRUE(run.report.read) << run.out << run.err;
    EXPECT_EQ(run.report.firmware, kNewFirmware) << run.out << run.err;
    EXPECT_EQ(run.report.updates, 1u);
    EXPECT_EQ(run.report.errors, 0u);
}

std::string caseName(const CloseCase& c) {
    const std::string how = c.signal ? "SIG" + std::string(sigabbrev_np(c.signal)) : "close";
    return how + " at " + momentName(c.at);
}

// The signals a desktop or a terminal sends to end a program: each closes the
// window as its close box does.
TEST(WindowSignals, EndTheProgramAfterTheUpdateDuringBootloaderEntry) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        const CloseCase c{signal, Moment::Entry};
        SCOPED_TRACE(caseName(c));
        expectEndedAfterTheResult(c, runWindow(c));
    }
}

TEST(WindowSignals, EndTheProgramAfterTheUpdateMidTransfer) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        const CloseCase c{signal, Moment::Transfer};
        SCOPED_TRACE(caseName(c));
        expectEndedAfterTheResult(c, runWindow(c));
    }
}

// A close at any moment ends the program, every time: bootloader entry
// (which holds the UI thread) several times over, and once the result's box
// is open, by the window's own close and by a signal.
TEST(WindowClose, EndsTheProgramAfterTheResultEveryTime) {
    const CloseCase cases[] = {
        {0, Moment::Entry},     {0, Moment::Entry},           {0, Moment::Entry},
        {0, Moment::Entry},     {0, Moment::Entry},           {0, Moment::Transfer},
        {0, Moment::ResultBox}, {SIGTERM, Moment::ResultBox},
    };
    int runNumber = 0;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(caseName(c) + ", run " + std::to_string(++runNumber));
        expectEndedAfterTheResult(c, runWindow(c));
    }
}

// The close box of a window on a real X server, with a screen reader's
// listener on the accessibility bus, given just after the transfer has
// begun: the program ends once the update has its result, with no box left
// waiting for an OK that nobody gives.
TEST(WindowClose, ThroughTheWindowManagerWithTheAccessibilityBusUpIsNeverLost) {
    test_support::XSession session;
    std::string why;
    if (!session.start(why)) GTEST_SKIP() << why;
    test_support::AtspiListener listener;
    if (!listener.start(session, "zorvik-updater", why)) GTEST_SKIP() << why;
    constexpr int kRuns = 4;
    for (int n = 1; n <= kRuns; ++n) {
        const CloseCase c{0, Moment::Transfer, &session};
        SCOPED_TRACE("close box at transfer, run " + std::to_string(n));
        expectEndedAfterTheResult(c, runWindow(c));
        listener.lines();
    }
}

}  // namespace
