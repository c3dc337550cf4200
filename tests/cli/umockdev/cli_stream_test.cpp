// The command line as a shell user runs it, in a process of its own
// (cli_harness, on an emulated device): output into a pipe whose reader goes
// away, into a full disk, and onto pseudo-terminals of several widths, with a
// Ctrl-C or Ctrl-\ typed mid-update; and stopped and continued, as by Ctrl-Z
// and fg. The child gets every signal at its default disposition, as a
// shell's foreground job; umockdev-wrapper would otherwise hand down its
// "ignore" of SIGPIPE, a background job that of SIGINT and SIGQUIT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/umockdev/run_files.h"

namespace {

using namespace std::chrono_literals;

// Generous: an update lasts a few seconds.
constexpr auto kRunLimit = 120s;

using test_support::Report;

// A folder for one run's report and stderr, removed afterwards.
class RunFiles : public test_support::RunFiles {
public:
    RunFiles() : test_support::RunFiles("cli-stream") {}
};

// A harness process whose wait is bounded by kRunLimit.
class Child : public test_support::Child {
public:
    using test_support::Child::Child;
    int wait() { return test_support::Child::wait(kRunLimit); }
};

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// In the child: the harness through `env --default-signal`, with a locale
// variable ("LANG=ja_JP.UTF-8") when one is given. No allocation after the
// fork.
[[noreturn]] void execHarness(const char* device, const char* pace, const std::string& report,
                              const char* target, const char* locale = nullptr) {
    const char* argv[12] = {"env", "--default-signal"};
    size_t n = 2;
    if (locale) argv[n++] = locale;
    for (const char* arg :
         {ZORVIK_CLI_HARNESS, device, pace, report.c_str(), "--", "--update", target})
        argv[n++] = arg;
    argv[n] = nullptr;
    ::execv("/usr/bin/env", const_cast<char* const*>(argv));
    ::_exit(127);
}

std::string describe(int status) {
    if (status == -1) return "still running";
    if (WIFSIGNALED(status)) return "killed by " + std::string(sigabbrev_np(WTERMSIG(status)));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

struct Family {
    const char* device;
    const char* target;
    unsigned newVersion;
};
const Family kMouse{"mouse-dcdu", "mouse", 0x1016};
const Family kDongle{"dongle-23dg", "dongle", 0x0125};

// --- stdout that fails ---

enum class Sink { ReaderLeavesAfterFirstLine, FullDisk };

struct SinkCase {
    const char* name;
    Family family;
    Sink sink;
};

TEST(FailingOutput, TheUpdateRunsToItsResult) {
    const SinkCase cases[] = {
        {"MouseIntoHead", kMouse, Sink::ReaderLeavesAfterFirstLine},
        {"DongleIntoHead", kDongle, Sink::ReaderLeavesAfterFirstLine},
        {"MouseIntoDevFull", kMouse, Sink::FullDisk},
    };
    for (const SinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunFiles files;
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int out = c.sink == Sink::FullDisk ? ::open("/dev/full", O_WRONLY) : fds[1];
            const int err = ::open(files.err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
                ::dup2(err, STDERR_FILENO) < 0)
                ::_exit(126);
            execHarness(c.family.device, "fast", files.report(), c.family.target);
        }
        Child child(pid);
        ::close(fds[1]);
        // `head -n 1`: one line, then the reader is gone.
        std::string firstLine;
        char byte = 0;
        while (c.sink == Sink::ReaderLeavesAfterFirstLine && ::read(fds[0], &byte, 1) == 1 &&
               byte != '\n')
            firstLine += byte;
        ::close(fds[0]);

        const int status = child.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                                   << files.readErr();
        if (c.sink == Sink::ReaderLeavesAfterFirstLine) {
            EXPECT_EQ(firstLine.rfind("Updating the " + std::string(c.family.target), 0), 0u)
                << firstLine;
        }
        const Report report = files.readReport();
        ASSERT_TRUE(report.read);
        EXPECT_EQ(report.firmware, c.family.newVersion);
        EXPECT_EQ(report.updates, 1u);
        EXPECT_EQ(report.errors, 0u);
    }
}

// --- a pseudo-terminal ---

// The columns a terminal gives UTF-8 text, counted here without the C
// library's tables, which the program itself uses: East Asian wide and
// fullwidth characters two, combining marks none, anything else (a control
// character, a byte that is no character) one.
int columnsOfCharacter(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kCombining[] = {
        {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD},
    };
    auto in = [c](const auto& ranges) {
        for (const Range& r : ranges)
            if (c >= r.first && c <= r.last) return true;
        return false;
    };
    if (in(kCombining)) return 0;
    return in(kWide) ? 2 : 1;
}

size_t columnsOf(const std::string& text) {
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC0 ? 2
                                             : 0;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool whole = length != 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!whole) {
            ++columns;
            ++i;
            continue;
        }
        columns += static_cast<size_t>(columnsOfCharacter(c));
        i += length;
    }
    return columns;
}

// The measure the display tests below rely on, against widths known from a
// terminal.
TEST(TerminalColumns, OfKnownTexts) {
    struct Case {
        const char* text;
        size_t columns;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"Maus", 4},
        {"[####    ] 100%", 15},
        {"\u30de\u30a6\u30b9", 6},        // マウス
        {"\u9f20\u6807\uff1a", 6},        // 鼠标： (a fullwidth colon)
        {"\ub9c8\uc6b0\uc2a4", 6},        // 마우스
        {"e\u0301", 1},                   // a combining accent takes none
        {"Aktualisierung \u00e4", 16},    // precomposed: one each
        {"\u30de\u30a6\u30b9 1016", 11},  // wide and narrow mixed
        {"a\tb", 3},                      // a control character counts one
        {"^C", 2},                        // an echoed Ctrl-C
        {"\xff", 1},                      // a byte that is no character
        {"\xe3\x83", 2},                  // a character cut short: a byte each
    };
    for (const Case& c : cases) EXPECT_EQ(columnsOf(c.text), c.columns) << c.text;
}

// The terminal's own "\r\n" for each "\n" the program wrote, folded back.
std::string foldCrLf(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += raw[i];
    }
    return out;
}

// Index just past the escape sequence that starts at i ("\x1b[" ... final).
size_t skipEscape(const std::string& text, size_t i) {
    size_t end = i + 1;
    if (end < text.size() && text[end] == '[') {
        ++end;
        while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) ++end;
    }
    return end + 1;
}

// The pieces of text drawn from a line's start: split on "\n" and "\r",
// escape sequences left out. `redrawn` marks what is drawn over in place:
// pieces a "\r" follows, and the progress (which has a percentage).
struct Piece {
    std::string text;
    bool redrawn = false;
};
std::vector<Piece> drawnPieces(const std::string& text) {
    std::vector<Piece> pieces(1);
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\x1b') {
            i = skipEscape(text, i);
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r') pieces.back().redrawn = true;
            pieces.emplace_back();
        } else {
            pieces.back().text += c;
        }
        ++i;
    }
    for (Piece& piece : pieces)
        piece.redrawn = piece.redrawn || piece.text.find('%') != std::string::npos;
    return pieces;
}

// What stays on screen (no wrapping): "\r" returns, "\x1b[K" erases to the
// end of the line, "\x1b[J" to the end of the screen, other characters
// overwrite.
std::vector<std::string> finalLines(const std::string& text) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\x1b') {
            const size_t end = skipEscape(text, i);
            const char final = text[end - 1];
            if ((final == 'K' || final == 'J') && lines.back().size() > column)
                lines.back().resize(column);
            i = end;
            continue;
        }
        if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else if (column < lines.back().size()) {
            lines.back()[column++] = c;
        } else {
            lines.back() += c;
            column = lines.back().size();
        }
        ++i;
    }
    return lines;
}

// The percentage of the last bar drawn, or -1.
int lastPercent(const std::string& text, const std::string& label) {
    const size_t bar = text.rfind(label);
    if (bar == std::string::npos) return -1;
    const size_t sign = text.find('%', bar);
    if (sign == std::string::npos) return -1;
    size_t start = sign;
    while (start > bar && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    return start == sign ? -1 : std::stoi(text.substr(start, sign - start));
}

// The language the mouse's update speaks, and its words the test looks for.
struct Language {
    const char* locale;  // a variable for env, or nullptr: the tests' C.UTF-8
    const char* label;   // the bar's
    const char* updated;
};
const Language kEnglish{nullptr, "mouse update", "mouse updated: firmware 1016"};
// Two columns a character: the bar's room is counted in columns, not bytes.
const Language kJapanese{"LANG=ja_JP.UTF-8", "マウスの更新",
                         "マウスを更新しました：ファームウェア 1016"};

struct TerminalCase {
    const char* name;
    unsigned short columns;
    unsigned short resizedTo;  // 0, or the width set once the bar shows
    char key;                  // typed while the image is being written, or 0
    const char* echo;          // how the terminal echoes it
    const Language* language = &kEnglish;
};

TEST(OnATerminal, TheDisplayFitsItsWidth) {
    const TerminalCase cases[] = {
        // 16 columns: only the percentage.
        {"Columns16", 16, 0, 0, ""},
        {"Columns40", 40, 0, 0, ""},
        {"Columns61", 61, 0, 0, ""},
        {"Columns100", 100, 0, 0, ""},
        {"Columns100ResizedTo40", 100, 40, 0, ""},
        {"Columns40CtrlC", 40, 0, '\x03', "^C"},
        // Ctrl-\: SIGQUIT, held off as SIGINT is.
        {"Columns40CtrlBackslash", 40, 0, '\x1c', "^\\"},
        {"Columns40Japanese", 40, 0, 0, "", &kJapanese},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunFiles files;
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = c.columns;
        Descriptor master;
        const pid_t pid = ::forkpty(&master.fd, nullptr, nullptr, &size);
        ASSERT_GE(pid, 0);
        // Paced: long enough for a key or a resize to land mid-update.
        const bool paced = c.key || c.resizedTo;
        if (pid == 0)
            execHarness(kMouse.device, paced ? "paced" : "fast", files.report(), "mouse",
                        c.language->locale);
        Child child(pid);

        std::string raw;
        bool typed = false;
        bool resized = false;
        int percentWhenTyped = -1;
        const auto until = std::chrono::steady_clock::now() + kRunLimit;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{master.fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master.fd, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO: the child's side is closed
            raw.append(buffer, static_cast<size_t>(n));
            const int percent = lastPercent(raw, c.language->label);
            if (c.key && !typed && percent >= 0) {
                typed = true;
                percentWhenTyped = percent;
                ASSERT_EQ(::write(master.fd, &c.key, 1), 1);
            }
            if (c.resizedTo && !resized && percent >= 0 && percent < 90) {
                resized = true;
                size.ws_col = c.resizedTo;
                ASSERT_EQ(::ioctl(master.fd, TIOCSWINSZ, &size), 0);  // SIGWINCH to the child
            }
        }
        const int status = child.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                                   << raw;
        const Report report = files.readReport();
        ASSERT_TRUE(report.read);
        EXPECT_EQ(report.firmware, kMouse.newVersion);
        EXPECT_EQ(report.updates, 1u);

        if (c.resizedTo) {
            EXPECT_TRUE(resized) << raw;
        }
        const std::string text = foldCrLf(raw);
        const unsigned short finalColumns = c.resizedTo ? c.resizedTo : c.columns;
        bool barAt100 = false;
        for (const Piece& piece : drawnPieces(text)) {
            // Redrawn in place, with any echo behind it: one column short of
            // the width, or the terminal wraps it. Everything else: under 80
            // columns.
            const size_t columns = columnsOf(piece.text);
            if (piece.redrawn) {
                EXPECT_LT(columns, c.columns) << piece.text;
            }
            EXPECT_LT(columns, 80u) << piece.text;
            // The last bar fits the terminal's width at that time; from 40
            // columns on, with its label.
            const bool labelled = finalColumns < 40 || piece.text.rfind(c.language->label, 0) == 0;
            barAt100 = barAt100 || (piece.redrawn && piece.text.find("100%") != std::string::npos &&
                                    labelled && columns < finalColumns);
        }
        EXPECT_TRUE(barAt100) << raw;
        EXPECT_NE(text.find("\n" + std::string(c.language->updated) + "\n"), std::string::npos)
            << raw;

        if (!c.key) continue;
        ASSERT_TRUE(typed) << raw;
        // Typed while the image was still being written, and echoed.
        EXPECT_LT(percentWhenTyped, 98);
        EXPECT_NE(raw.find(c.echo), std::string::npos) << raw;
        const std::vector<std::string> lines = finalLines(text);
        size_t finishing = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find(c.echo), std::string::npos) << lines[i];
            if (lines[i] == "Interrupted: the update is finishing; waiting for its result.")
                finishing = i;
        }
        ASSERT_LT(finishing, lines.size()) << raw;
        // The bar goes on below the message, to its end.
        bool barAfter = false;
        for (size_t i = finishing + 1; i < lines.size(); ++i)
            barAfter = barAfter || lines[i].find("] 100%") != std::string::npos;
        EXPECT_TRUE(barAfter) << raw;
    }
}

// --- stopped and continued (Ctrl-Z and fg, or a debugger) ---

// Where the stop falls: right after the first output line that contains
// `after`, plus `delay`.
struct StopCase {
    const char* name;
    Family family;
    const char* after;
    std::chrono::milliseconds delay;
    std::chrono::milliseconds stopped;
};

// The tenths are the progress lines of output that is not a terminal.
const StopCase kStopCases[] = {
    {"MouseDuringBootloaderEntry", kMouse, "Updating the", 0ms, 2000ms},
    {"DongleWhileTheBootloaderComes", kDongle, "Updating the", 150ms, 1500ms},
    {"MouseEarlyFrames", kMouse, "update 0%", 0ms, 1500ms},
    {"DongleEarlyFrames", kDongle, "update 0%", 20ms, 3000ms},
    {"MouseMidTransfer", kMouse, "update 50%", 0ms, 3000ms},
    {"DongleMidTransfer", kDongle, "update 40%", 0ms, 2000ms},
    {"MouseNearTheEnd", kMouse, "update 90%", 0ms, 1000ms},
    {"DongleNearTheEnd", kDongle, "update 90%", 0ms, 2500ms},
    {"MouseWhileItRestarts", kMouse, "waiting for the mouse to restart", 0ms, 2000ms},
    // Longer than the 15 s a restart is given: the device (in the stopped
    // process here) restarts only after the continue.
    {"MouseStoppedPastTheRestartLimit", kMouse, "waiting for the mouse to restart", 0ms, 16000ms},
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedAndContinued : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedAndContinued, TheUpdateSucceedsAsIfNeverStopped) {
    const StopCase& c = GetParam();
    RunFiles files;
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = ::open(files.err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        // Paced: the transfer lasts long enough to be stopped at each point.
        execHarness(c.family.device, "paced", files.report(), c.family.target);
    }
    Child child(pid);
    ::close(fds[1]);
    Descriptor out;
    out.fd = fds[0];

    std::string text;
    bool stopped = false;
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{out.fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(out.fd, buffer, sizeof buffer);
        if (n <= 0) break;  // the child's end is closed
        text.append(buffer, static_cast<size_t>(n));
        if (stopped || text.find(c.after) == std::string::npos) continue;
        std::this_thread::sleep_for(c.delay);
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        int status = 0;
        // Stopped for certain before the time starts.
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << describe(status);
        std::this_thread::sleep_for(c.stopped);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        stopped = true;
    }
    const int status = child.wait();
    ASSERT_TRUE(stopped) << text << files.readErr();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                               << text << files.readErr();
    EXPECT_NE(text.find(std::string(c.family.target) + " updated: firmware"), std::string::npos)
        << text;
    const Report report = files.readReport();
    ASSERT_TRUE(report.read);
    EXPECT_EQ(report.firmware, c.family.newVersion);
    EXPECT_EQ(report.updates, 1u);
    EXPECT_EQ(report.errors, 0u);
}

INSTANTIATE_TEST_SUITE_P(AtSeveralPoints, StoppedAndContinued, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
