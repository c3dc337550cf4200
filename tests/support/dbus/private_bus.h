// Private stand-ins for the system and session buses (dbus-daemon on sockets
// in a fresh folder) and the pieces the mock services on them share. Nothing
// here touches the real buses.
#pragma once

#include <sys/types.h>

#include <QDBusMessage>
#include <QString>
#include <string>
#include <vector>

namespace logind_test {

// A process started by a test, stopped (SIGTERM, then SIGKILL, bounded) by
// stop() or its destruction.
class ChildProcess {
public:
    ~ChildProcess() { stop(); }
    bool start(const std::vector<std::string>& argv, bool quiet);
    void stop();
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

enum class BusKind { System, Session };

// The socket of the process's stand-in for that bus. The first call points
// DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS at their sockets, and
// every bus of the process listens there: the D-Bus library reads both
// addresses at once, and only once per process.
const std::string& busSocket(BusKind kind);

// Starts a dbus-daemon on the bus's socket and waits (bounded) until it
// accepts connections.
bool startBusDaemon(ChildProcess& daemon, BusKind kind);

// Starts `python3 -m dbusmock` with these arguments and waits (bounded) until
// `name` is on the bus.
bool startDbusmock(ChildProcess& mock, BusKind kind, std::vector<std::string> arguments,
                   const QString& name);

// Calls one method on a connection of its own (the test's view, apart from
// the product's connections). An invalid message when there was no answer.
QDBusMessage callOnOwnConnection(BusKind kind, QDBusMessage call);

bool isReply(const QDBusMessage& reply);

}  // namespace logind_test
