#include "platform/logind_inhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <atomic>

#include "platform/debug_log.h"

namespace platform {

namespace {

// logind keeps the inhibitor while any copy of the descriptor it handed out
// is open; this holds the process's only copy.
class LogindLock : public SleepLock {
public:
    explicit LogindLock(QDBusUnixFileDescriptor fd) : fd_(std::move(fd)) {}

private:
    QDBusUnixFileDescriptor fd_;
};

class LogindSleepLocks : public SleepLockProvider {
public:
    explicit LogindSleepLocks(std::chrono::milliseconds replyTimeout)
        : replyTimeout_(static_cast<int>(replyTimeout.count())) {}

    // The same texts for every device: logind's list names the program.
    std::unique_ptr<SleepLock> take(const std::string&) override {
        // A connection of its own per update: two workers may update at once,
        // and a system bus that restarted since the last update is found again.
        const QString name = QStringLiteral("zorvik-sleep-lock-%1").arg(++connections_);
        std::unique_ptr<SleepLock> lock =
            takeOn(QDBusConnection::connectToBus(QDBusConnection::SystemBus, name));
        // The descriptor stays valid without the connection.
        QDBusConnection::disconnectFromBus(name);
        return lock;
    }

private:
    std::unique_ptr<SleepLock> takeOn(const QDBusConnection& bus) const {
        if (!bus.isConnected()) {
            qCDebug(lcZorvikDebug).noquote() << QStringLiteral(
                                                    "Sleep inhibitor: system bus unavailable (%1); "
                                                    "the update goes on without it")
                                                    .arg(bus.lastError().message());
            return nullptr;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep:shutdown")
             << QStringLiteral("Zorvik Mouse - Firmware Updater")
             << QStringLiteral("Updating the firmware") << QStringLiteral("block");
        const QDBusMessage reply = bus.call(call, QDBus::Block, replyTimeout_);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
            if (fd.isValid()) return std::make_unique<LogindLock>(fd);
        }
        qCDebug(lcZorvikDebug).noquote()
            << QStringLiteral(
                   "Sleep inhibitor: logind unavailable (%1: %2); the update goes on "
                   "without it")
                   .arg(reply.errorName(), reply.errorMessage());
        return nullptr;
    }

    const int replyTimeout_;
    std::atomic<unsigned> connections_{0};
};

}  // namespace

std::unique_ptr<SleepLockProvider> logindSleepLocks(std::chrono::milliseconds replyTimeout) {
    return std::make_unique<LogindSleepLocks>(replyTimeout);
}

}  // namespace platform
