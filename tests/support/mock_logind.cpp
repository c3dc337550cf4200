/*
 * Starts a private D-Bus daemon and a mocked login service as child processes, and asks that
 * service which inhibitors are held. The daemon has to accept connections before a mock starts,
 * and queries need both. Every bus in the process shares one socket path, and each query opens and
 * closes its own connection. The probe looks synchronously inside receive, stores the outcome
 * under its mutex and then passes the message on.
 */
#include "tests/support/mock_logind.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tests/support/eventually.h"
#include "worker/messages.h"

extern char** environ;

namespace logind_test {

using namespace std::chrono_literals;

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
constexpr char kPython[] = "/usr/bin/python3";  // Debian's, with dbusmock

// The folder of the process's bus socket; kept until the process ends.
const std::string& socketPath() {
    static const std::string path = [] {
        // Static, because a local QTemporaryDir would delete the folder as soon as the lambda
        // returned.
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zorvik-system-bus-XXXXXX"));
        std::string p = dir.path().toStdString() + "/system_bus_socket";
        // Replaces an inherited address. Children spawned later get it through environ, which is
        // how a mock started with --system finds this bus.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + p).c_str(), 1);
        return p;
    }();
    return path;
}

// Connects instead of checking for the file: the socket file appears at bind, but connections
// succeed only once the daemon listens.
bool socketAccepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// Calls one method on a connection of its own (the test's view, apart from
// the product's connections). An invalid message when there was no answer.
QDBusMessage callOnOwnConnection(QDBusMessage call) {
    static std::atomic<int> count{0};
    // connectToBus hands back the existing connection for a name already in use, so each call
    // needs a fresh one. The counter is atomic because the probe calls from the worker's thread.
    const QString name = QStringLiteral("logind-test-%1").arg(++count);
    QDBusMessage reply;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + QString::fromStdString(socketPath()), name);
        if (bus.isConnected()) reply = bus.call(call, QDBus::Block, 30000);
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

// Errors and timeouts fail the type check. The argument check lets callers use constFirst().
bool isReply(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

}  // namespace

void PrintTo(const Inhibitor& inhibitor, std::ostream* os) {
    *os << '(' << inhibitor.what << ", " << inhibitor.who << ", " << inhibitor.why << ", "
        << inhibitor.mode << ')';
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool quiet) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno, and may leave the pid unspecified on
    // failure; -1 keeps stop() from signalling a stray process.
    if (error != 0) pid_ = -1;
    return error == 0;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    const pid_t pid = pid_;
    // Cleared first, so a repeated stop(), such as the destructor's, cannot signal a pid that has
    // been reused.
    pid_ = -1;
    kill(pid, SIGTERM);
    // waitpid gives 0 while the child runs, its pid once reaped and -1 on error; both nonzero
    // results end the wait.
    auto reaped = [pid] { return waitpid(pid, nullptr, WNOHANG) != 0; };
    if (eventually(reaped, 20s)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

MockSystemBus::MockSystemBus() {
    socketPath();
}

bool MockSystemBus::startBus() {
    const std::string& path = socketPath();
    // A socket file left by an earlier bus at this path would make the new daemon's bind fail.
    unlink(path.c_str());
    // --nofork keeps the daemon under the spawned pid, so stop() reaches it. The session
    // configuration lets an ordinary user's process own the login1 name.
    if (!bus_.start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--address=unix:path=" + path},
                    true))
        return false;
    return eventually([&] { return socketAccepts(path); }, 60s);
}

bool MockSystemBus::startLogind() {
    return logind_.start({kPython, "-m", "dbusmock", "--template", "logind", "--system"}, true) &&
           waitForLogind();
}

bool MockSystemBus::startHungLogind() {
    if (!logind_.start({kPython, "-m", "dbusmock", "--system", kLogind.toStdString(),
                        kLogindPath.toStdString(), kManager.toStdString()},
                       true) ||
        !waitForLogind())
        return false;
    QDBusMessage add =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kMock, QStringLiteral("AddMethod"));
    // Inhibit takes four strings and returns a descriptor (h); its Python body sleeps 120 seconds
    // first, so a caller gets no answer in that time.
    add << QString() << QStringLiteral("Inhibit") << QStringLiteral("ssss") << QStringLiteral("h")
        << QStringLiteral("import time; time.sleep(120)");
    // Only the type is checked: unlike in isReply, a reply without arguments counts as success.
    return callOnOwnConnection(add).type() == QDBusMessage::ReplyMessage;
}

bool MockSystemBus::waitForLogind() const {
    return eventually(
        [] {
            // Asks the daemon, not the mock, so there is an answer even before the mock has
            // claimed its name.
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            ask << kLogind;
            const QDBusMessage reply = callOnOwnConnection(ask);
            return isReply(reply) && reply.arguments().constFirst().toBool();
        },
        60s);
}

void MockSystemBus::stop() {
    logind_.stop();
    bus_.stop();
}

std::optional<std::vector<Inhibitor>> MockSystemBus::inhibitors() const {
    const QDBusMessage reply = callOnOwnConnection(
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, "ListInhibitors"));
    if (!isReply(reply)) return std::nullopt;
    // a(ssssuu): what, who, why, mode, uid, pid
    const auto list = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    std::vector<Inhibitor> out;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // uid and pid are read to consume the whole structure, then dropped; comparisons use the
        // four strings.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        out.push_back(
            {what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
    }
    list.endArray();
    return out;
}

// Counts recorded calls, so an inhibitor released since still counts.
std::optional<int> MockSystemBus::inhibitCalls() const {
    QDBusMessage ask = QDBusMessage::createMethodCall(kLogind, kLogindPath, kMock,
                                                      QStringLiteral("GetMethodCalls"));
    ask << QStringLiteral("Inhibit");
    const QDBusMessage reply = callOnOwnConnection(ask);
    if (!isReply(reply)) return std::nullopt;
    // a(tav): one entry per call
    const auto calls = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        // Reading the element is what advances the iterator; without it atEnd() would never become
        // true.
        calls.asVariant();
        ++count;
    }
    calls.endArray();
    return count;
}

void InhibitorProbe::receive(const PostedMessage& message) {
    // With progress 48, 53, 60, the look happens at 53; at 60 the flag is already set.
    if (message.message == WM_UPDATE_PROGRESS && message.lParam >= 50) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The flag is set before the look, so halfwayReached() can be true while
            // halfway().taken is still false.
            first = !halfwayStarted_;
            halfwayStarted_ = true;
        }
        if (first) {
            if (atHalfway) atHalfway();
            // Taken without the lock, since each of its two bus calls may block for up to 30
            // seconds and readers would wait too.
            Look seen = look();
            std::lock_guard<std::mutex> lock(mutex_);
            halfway_ = std::move(seen);
        }
    } else if (message.message == WM_UPDATE_RESULT) {
        Look seen = look();
        std::lock_guard<std::mutex> lock(mutex_);
        atResult_ = std::move(seen);
    }
    // Forwarded last, so by the time the receiver gets the result, atResult() already holds its
    // look.
    if (!forwardTo_.post(message.message, message.wParam, message.lParam))
        discardUndelivered(message);
}

InhibitorProbe::Look InhibitorProbe::look() const {
    // taken is true even if neither query was answered, which tells a failed look from one that
    // never happened.
    return {true, bus_.inhibitors(), bus_.inhibitCalls()};
}

InhibitorProbe::Look InhibitorProbe::halfway() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return halfway_;
}

InhibitorProbe::Look InhibitorProbe::atResult() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return atResult_;
}

bool InhibitorProbe::halfwayReached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return halfwayStarted_;
}

}  // namespace logind_test
