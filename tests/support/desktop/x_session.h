// A desktop session of a test's own, as a screen reader user has it: a real
// X server (Xvfb, unix path socket only), a window manager where one is
// installed (openbox), a private session bus and the accessibility bus
// (at-spi2-core's bus launcher), with a screen reader announced as running.
// Nothing here touches the machine's own display or buses. Plain POSIX, so
// both the in-process window tests and the window process tests use it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// A child process, ended (SIGTERM, then SIGKILL, bounded) with its owner.
class SessionChild {
public:
    SessionChild() = default;
    SessionChild(const SessionChild&) = delete;
    SessionChild& operator=(const SessionChild&) = delete;
    ~SessionChild() { stop(); }
    // argv[0] is looked up in PATH; `environment` entries are added to the
    // test's own (LD_PRELOAD removed: the session is no emulated device's).
    // stdout goes to `out` (a file) when it is not empty, else nowhere.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& out = {});
    // Takes on a process started elsewhere.
    void adopt(pid_t pid) {
        stop();
        pid_ = pid;
    }
    void stop();
    pid_t pid() const { return pid_; }
    bool running();

private:
    pid_t pid_ = -1;
};

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts everything; false with the reason (a missing program is named)
    // when the session cannot be had on this machine.
    bool start(std::string& why);

    // DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR for a client.
    std::vector<std::string> environment() const;
    // The same, set in this process (for a QApplication made afterwards).
    void exportToThisProcess() const;
    const std::string& display() const { return display_; }
    const std::string& folder() const { return folder_; }
    bool windowManager() const { return wm_.pid() > 0; }

private:
    std::string folder_;
    std::string display_;
    std::string sessionBus_;
    SessionChild x_;
    SessionChild bus_;
    SessionChild wm_;
    SessionChild a11y_;
};

// Asks for a window's close as its close box does: through the window
// manager (_NET_CLOSE_WINDOW) when one runs, else as WM_DELETE_WINDOW
// straight to the window. True once the server has taken the request in;
// false if the display could not be reached.
bool closeWindow(const XSession& session, unsigned long window);

// What the listener (tests/support/desktop/atspi_listener.py) heard on the
// accessibility bus, one event a line: "type<TAB>role<TAB>name<TAB>detail1
// <TAB>value". It also answers "tree" with the application's accessible
// tree, one "node<TAB>depth<TAB>role<TAB>name<TAB>description" line each,
// ended by "end-tree".
class AtspiListener {
public:
    ~AtspiListener();
    // Starts it for applications named `application`; waits (bounded) until
    // it listens.
    bool start(const XSession& session, const std::string& application, std::string& why);
    // Lines so far (non-blocking read of what has arrived).
    const std::vector<std::string>& lines();
    void command(const std::string& line);
    void stop();

private:
    SessionChild child_;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace test_support
