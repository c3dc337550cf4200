/*
 * Starts private bus daemons and dbusmock services as child processes and talks to them from the
 * test. Both socket paths come from one temporary folder, made on first use and shared by the
 * whole process, so a restarted daemon listens at the same path as before. Each start helper
 * spawns its process and then polls for a visible sign of readiness: an accepted connection for a
 * daemon, an owned name for a mock.
 */
#include "tests/support/dbus/private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tests/support/eventually.h"

extern char** environ;

namespace logind_test {

using namespace std::chrono_literals;

namespace {

constexpr char kPython[] = "/usr/bin/python3";  // Debian's, with dbusmock

struct Sockets {
    std::string system, session;
};

const Sockets& sockets() {
    static const Sockets paths = [] {
        // Static, so that the folder outlives this lambda; QTemporaryDir removes its folder when
        // it is destroyed.
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zorvik-buses-XXXXXX"));
        const std::string folder = dir.path().toStdString();
        Sockets s{folder + "/system_bus_socket", folder + "/session_bus_socket"};
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + s.system).c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + s.session).c_str(), 1);
        return s;
    }();
    return paths;
}

bool socketAccepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zero-filled, so copying at most one byte less than the array leaves a
    // terminating zero.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, bool quiet) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn() does not search PATH, so argv[0] has to be a path. It returns the error number
    // itself rather than setting errno.
    const int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the pid's value is unspecified; -1 keeps stop() from signalling some
    // other process.
    if (error != 0) pid_ = -1;
    return error == 0;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    const pid_t pid = pid_;
    pid_ = -1;
    kill(pid, SIGTERM);
    // waitpid() gives 0 while the child still runs. Its pid, or -1 when there is no such child
    // left to wait for, both count as gone.
    auto reaped = [pid] { return waitpid(pid, nullptr, WNOHANG) != 0; };
    if (eventually(reaped, 20s)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

const std::string& busSocket(BusKind kind) {
    return kind == BusKind::System ? sockets().system : sockets().session;
}

bool startBusDaemon(ChildProcess& daemon, BusKind kind) {
    const std::string& path = busSocket(kind);
    // A socket file left by an earlier daemon would make the new one's bind fail.
    unlink(path.c_str());
    if (!daemon.start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                       "--address=unix:path=" + path},
                      true))
        return false;
    return eventually([&] { return socketAccepts(path); }, 60s);
}

bool startDbusmock(ChildProcess& mock, BusKind kind, std::vector<std::string> arguments,
                   const QString& name) {
    // The caller's arguments follow the interpreter's: "--template", ... becomes /usr/bin/python3
    // -m dbusmock --session --template ...
    arguments.insert(arguments.begin(), {kPython, "-m", "dbusmock",
                                         kind == BusKind::System ? "--system" : "--session"});
    if (!mock.start(arguments, true)) return false;
    return eventually(
        [&] {
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            ask << name;
            const QDBusMessage reply = callOnOwnConnection(kind, ask);
            return isReply(reply) && reply.arguments().constFirst().toBool();
        },
        60s);
}

QDBusMessage callOnOwnConnection(BusKind kind, QDBusMessage call) {
    static std::atomic<int> count{0};
    // Qt hands back an existing connection for a name already in use, so each call takes a fresh
    // one: logind-test-1, logind-test-2 and so on.
    const QString name = QStringLiteral("logind-test-%1").arg(++count);
    QDBusMessage reply;
    {
        // The inner scope drops this handle before disconnectFromBus(), since Qt closes the
        // connection once no handle refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + QString::fromStdString(busSocket(kind)), name);
        if (bus.isConnected()) reply = bus.call(call, QDBus::Block, 30000);
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

bool isReply(const QDBusMessage& reply) {
    // The argument check lets callers use constFirst() at once; a reply without arguments counts
    // as no reply.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

}  // namespace logind_test
