/*
 * Builds a private desktop out of child processes and gives tests the means to act on it and to
 * listen to it. XSession::start() goes in order of dependence: X server, session bus, window
 * manager, accessibility bus, and it polls for a sign of life from the parts that later steps
 * need. environment() then carries the display and bus addresses to each client. The processes go
 * through spawn(), and SessionChild owns the lasting ones, while run() handles short commands.
 * AtspiListener talks to its Python child over two pipes, line by line.
 */
#include "tests/support/desktop/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using namespace std::chrono_literals;

bool onPath(const std::string& program) {
    // A name with a slash is taken as a path and not looked up, as exec does it.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        // With "/usr/local/bin:/usr/bin" the colon is at 14: the first folder is tried, then 15
        // characters are erased. For the last folder colon is npos and substr() takes all that is
        // left.
        const std::string dir = rest.substr(0, colon);
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return false;
}

// The test's environment without the emulated devices' preload, plus `add`.
std::vector<std::string> childEnvironment(const std::vector<std::string>& add) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) == 0) continue;
        bool replaced = false;
        // An inherited entry that `add` sets again is left out, because getenv() would normally
        // find the earlier one. The "=" is part of the comparison, so DISPLAY= does not match
        // DISPLAY_X=.
        for (const std::string& a : add)
            if (entry.substr(0, entry.find('=') + 1) == a.substr(0, a.find('=') + 1))
                replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

// Returns the child's pid, or -1 when fork() fails. A program that cannot be executed shows up as
// the child's exit status 127, so a positive pid does not prove that it runs. A negative `in` or
// `out` means /dev/null.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int in, int out) {
    std::vector<std::string> env = childEnvironment(environment);
    const pid_t pid = ::fork();
    // From here on this is the child. A process group of its own keeps a Ctrl+C in the test's
    // terminal from reaching it.
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    // The copies dup2() makes do not carry close-on-exec, so the standard streams survive the exec
    // while a caller's O_CLOEXEC originals close.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(in >= 0 ? in : null, STDIN_FILENO);
    ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
}

template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last try, for a condition that came true during the final sleep. After a success the
    // predicate is not called again, which matters to those that reap a child: a second waitpid()
    // would fail.
    return pred();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs a command to its end (bounded); true for exit status 0.
bool run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    const pid_t pid = spawn(argv, environment, -1, -1);
    if (pid <= 0) return false;
    int status = 0;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        // The overdue child has been killed and reaped by now, so no zombie is left.
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// --- SessionChild ---

bool SessionChild::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& out) {
    int fd = -1;
    if (!out.empty()) fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // This overwrites pid_, so an earlier child has to be stopped first. If `out` could not be
    // opened, fd is still -1 and the output goes to /dev/null.
    pid_ = spawn(argv, environment, -1, fd);
    if (fd >= 0) ::close(fd);
    return pid_ > 0;
}

bool SessionChild::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // A match also reaps the child, after which the kernel may reuse its pid. Clearing pid_ keeps
    // stop() from signalling a stranger.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void SessionChild::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const pid_t pid = pid_;
    // The child has 3 s to act on SIGTERM. After SIGKILL the wait can block, since that signal
    // cannot be ignored.
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 3s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid_ = -1;
}

// --- XSession ---

XSession::~XSession() {
    // Clients end before the servers they are connected to, and the folder with the bus socket
    // goes last.
    a11y_.stop();
    wm_.stop();
    bus_.stop();
    x_.stop();
    if (!folder_.empty()) {
        const std::string command = "rm -rf '" + folder_ + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder_.c_str());
    }
}

bool XSession::start(std::string& why) {
    const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    for (const char* program : {"Xvfb", "dbus-daemon", "gdbus"})
        if (!onPath(program)) {
            why = std::string(program) + " is not installed (xvfb, dbus, libglib2.0-bin)";
            return false;
        }
    if (!onPath(launcher)) {
        why = "at-spi2-core's bus launcher is not installed (at-spi2-core)";
        return false;
    }
    // mkdtemp() writes the final name into this array, so it cannot be a literal. The folder is
    // made with mode 0700, which suits its use as XDG_RUNTIME_DIR.
    char folder[] = "/tmp/zorvik-xsession-XXXXXX";
    if (!::mkdtemp(folder)) {
        why = "no temporary folder";
        return false;
    }
    folder_ = folder;

    // A display number nobody uses; Xvfb takes its lock file atomically.
    for (int n = 120 + ::getpid() % 300, tries = 0; tries < 40; ++n, ++tries) {
        // Numbers start between 120 and 419, which spreads out tests running side by side: pid
        // 4567 gives 120 + 67 = 187 and tries up to 226. This check just skips numbers plainly
        // taken; if another server wins the race for a free one, our Xvfb exits and the loop moves
        // on.
        if (exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!x_.start({"Xvfb", ":" + std::to_string(n), "-noreset", "-nolisten", "tcp", "-screen",
                       "0", "1280x1024x24"},
                      {}))
            break;
        // The wait ends on the socket or on Xvfb's death, and the second running() tells the two
        // apart.
        if (waitFor([&] { return exists(socket) || !x_.running(); }, 10s) && x_.running()) {
            display_ = ":" + std::to_string(n);
            break;
        }
        // Reaps an Xvfb that exited, or ends one that was too slow, before x_ is used for the next
        // number.
        x_.stop();
    }
    if (display_.empty()) {
        why = "Xvfb did not start";
        return false;
    }
    const std::string busSocket = folder_ + "/session-bus";
    sessionBus_ = "unix:path=" + busSocket;
    if (!bus_.start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + sessionBus_},
                    {}) ||
        !waitFor([&] { return exists(busSocket); }, 10s)) {
        why = "the private session bus did not start";
        return false;
    }
    // Taken no earlier than this, because display_ and sessionBus_ are both set only now.
    const std::vector<std::string> env = environment();
    // The window manager is optional and its start is not checked. windowManager() reports whether
    // there is one, and closeWindow() picks its route by that.
    if (onPath("openbox")) wm_.start({"openbox"}, env);
    if (!a11y_.start({launcher, "--launch-immediately"}, env)) {
        why = "the accessibility bus launcher did not start";
        return false;
    }
    // Ready once it answers on the session bus with the accessibility bus.
    const std::vector<std::string> address = {"gdbus",         "call",         "--session",
                                              "--dest",        "org.a11y.Bus", "--object-path",
                                              "/org/a11y/bus", "--method",     "org.a11y.Bus.GetAddress"};
    // Each probe is bounded by run()'s own 10 s, so with a hanging gdbus this can take about 30 s
    // rather than 10.
    if (!waitFor([&] { return run(address, env); }, 10s)) {
        why = "the accessibility bus did not come up";
        return false;
    }
    // What a screen reader sets when it starts: applications then join the
    // accessibility bus.
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"})
        if (!run({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                  "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                  "org.a11y.Status", property, "<true>"},
                 env)) {
            why = "the accessibility bus refused to be enabled";
            return false;
        }
    return true;
}

std::vector<std::string> XSession::environment() const {
    // NO_AT_BRIDGE=0 replaces a value in the test's own environment that could keep applications
    // off the accessibility bus.
    return {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_,
            "XDG_RUNTIME_DIR=" + folder_, "NO_AT_BRIDGE=0"};
}

void XSession::exportToThisProcess() const {
    for (const std::string& entry : environment()) {
        // Split at the first "=", so the one inside the bus address (unix:path=...) stays in the
        // value.
        const size_t eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
}

bool closeWindow(const XSession& session, unsigned long window) {
    xcb_connection_t* connection = xcb_connect(session.display().c_str(), nullptr);
    // xcb_connect() returns a connection object even when it fails, and that object still has to
    // be disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char* name) {
        // The 0 for only_if_exists has the server create the atom if it is new. Each lookup waits
        // for a round trip, and a failed one gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the server treat the data as 32-bit words, matching the use of data32 below.
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    if (session.windowManager()) {
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;  // from a pager or a close box: the user's
        // The event goes to the root window, where the window manager listens through these two
        // masks; message.window names the window to close.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(connection, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }
    // A round trip before letting go: the server drops what it has not read
    // yet from a connection that has hung up, and a loaded server may not
    // have read the close by then.
    xcb_generic_error_t* error = nullptr;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error);
    // The server handles a connection's requests in order, so a reply here means it has processed
    // the event before it. The window itself may still be open.
    const bool sent = reply != nullptr;
    std::free(reply);
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}

// --- AtspiListener ---

AtspiListener::~AtspiListener() {
    stop();
}

bool AtspiListener::start(const XSession& session, const std::string& application,
                          std::string& why) {
    // The system's Python, where python3-pyatspi installs itself (not one a
    // user's PATH may put first).
    const std::string python = "/usr/bin/python3";
    // Importing the module in a short-lived process shows whether it is there: a failed import
    // gives a non-zero exit status.
    if (!onPath(python) || !run({python, "-c", "import pyatspi"}, session.environment())) {
        why = "python3-pyatspi is not installed";
        return false;
    }
    int in[2], out[2];
    // Close-on-exec keeps both pipes out of other children. One that held a copy of the write end
    // would keep the listener from seeing the end of its input.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    // The child reads commands from in[0] and writes events to out[1]. The parent then closes its
    // copies of those ends, so that reading reports end of file once the listener is gone.
    const pid_t pid = spawn({python, ZORVIK_ATSPI_LISTENER, application},
                            session.environment(), in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    // Stored before the pid is checked, so that stop() closes them even when the fork failed.
    toChild_ = in[1];
    fromChild_ = out[0];
    ::fcntl(fromChild_, F_SETFL, O_NONBLOCK);
    if (pid <= 0) return false;
    child_.adopt(pid);
    const bool ready = waitFor(
        [&] {
            // lines() collects while it is polled, and "ready" stays in lines_, so callers find it
            // among the events.
            for (const std::string& line : lines())
                if (line == "ready") return true;
            return false;
        },
        15s);
    if (!ready) why = "the listener did not start";
    return ready;
}

const std::vector<std::string>& AtspiListener::lines() {
    char buffer[4096];
    // The descriptor is non-blocking: read() gives -1 when nothing is waiting and 0 at end of
    // file, and either ends the loop.
    for (ssize_t n; fromChild_ >= 0 && (n = ::read(fromChild_, buffer, sizeof buffer)) > 0;) {
        pending_.append(buffer, static_cast<size_t>(n));
        // A read can end in the middle of a line. From "ready\nfoc" the first line is stored and
        // "foc" waits in pending_ for the rest.
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines_.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
    }
    // The reference is to the member itself, so a later call may add lines and invalidate
    // iterators into it.
    return lines_;
}

void AtspiListener::command(const std::string& line) {
    const std::string text = line + "\n";
    if (toChild_ >= 0 && ::write(toChild_, text.data(), text.size()) < 0) return;
}

void AtspiListener::stop() {
    // Closing the pipe gives the listener the end of its input before SIGTERM arrives. The
    // descriptors are reset to -1, so a second stop(), such as the destructor's, does nothing
    // more.
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    child_.stop();
    // Output not yet collected by lines() is lost here; lines already in lines_ stay readable.
    if (fromChild_ >= 0) ::close(fromChild_);
    fromChild_ = -1;
}

}  // namespace test_support
