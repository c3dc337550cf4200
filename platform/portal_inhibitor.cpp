#include "platform/portal_inhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <atomic>

#include "platform/debug_log.h"

namespace platform {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr uint kLogout = 1;

// Names the connections of the whole process: one held by a lock must not be
// found again, and dropped, by another provider's take.
std::atomic<unsigned> connections{0};

// The portal keeps the inhibition until its request is closed or the
// caller's connection goes away, so the lock keeps the connection it asked on.
class PortalLock : public SleepLock {
public:
    PortalLock(QString connection, QString request, int replyTimeout)
        : connection_(std::move(connection)),
          request_(std::move(request)),
          replyTimeout_(replyTimeout) {}

    ~PortalLock() override {
        {
            const QDBusConnection bus(connection_);
            // Waited for (bounded), so the Close is on the bus before the
            // connection is dropped; dropping it ends the inhibition anyway.
            const QDBusMessage reply =
                bus.call(QDBusMessage::createMethodCall(
                             kPortal, request_, QStringLiteral("org.freedesktop.portal.Request"),
                             QStringLiteral("Close")),
                         QDBus::Block, replyTimeout_);
            if (reply.type() != QDBusMessage::ReplyMessage)
                qCDebug(lcZorvikDebug).noquote()
                    << QStringLiteral("Logout inhibitor: the portal did not close it (%1: %2)")
                           .arg(reply.errorName(), reply.errorMessage());
        }
        QDBusConnection::disconnectFromBus(connection_);
    }

private:
    const QString connection_;
    const QString request_;
    const int replyTimeout_;
};

class PortalLogoutLocks : public SleepLockProvider {
public:
    explicit PortalLogoutLocks(std::chrono::milliseconds replyTimeout)
        : replyTimeout_(static_cast<int>(replyTimeout.count())) {}

    std::unique_ptr<SleepLock> take(const std::string& device) override {
        // A connection of its own per update, held by the lock: two workers
        // may update at once, and a session bus that restarted since the last
        // update is found again.
        const QString name = QStringLiteral("zorvik-logout-lock-%1").arg(++connections);
        QString request;
        {
            const QDBusConnection bus =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            request = inhibitOn(bus, QString::fromStdString(device));
        }
        if (!request.isEmpty()) return std::make_unique<PortalLock>(name, request, replyTimeout_);
        // Also takes back an inhibition that is granted after the wait.
        QDBusConnection::disconnectFromBus(name);
        return nullptr;
    }

private:
    // The request's object path, or empty.
    QString inhibitOn(const QDBusConnection& bus, const QString& device) const {
        if (!bus.isConnected()) {
            qCDebug(lcZorvikDebug).noquote() << QStringLiteral(
                                                    "Logout inhibitor: session bus unavailable "
                                                    "(%1); the update goes on without it")
                                                    .arg(bus.lastError().message());
            return {};
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        const QVariantMap options{
            {QStringLiteral("reason"), QStringLiteral("Updating the %1 firmware").arg(device)}};
        call << QString() << kLogout << options;
        const QDBusMessage reply = bus.call(call, QDBus::Block, replyTimeout_);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            const auto path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst());
            if (!path.path().isEmpty()) return path.path();
        }
        qCDebug(lcZorvikDebug).noquote()
            << QStringLiteral(
                   "Logout inhibitor: desktop portal unavailable (%1: %2); the update goes on "
                   "without it")
                   .arg(reply.errorName(), reply.errorMessage());
        return {};
    }

    const int replyTimeout_;
};

}  // namespace

std::unique_ptr<SleepLockProvider> portalLogoutLocks(std::chrono::milliseconds replyTimeout) {
    return std::make_unique<PortalLogoutLocks>(replyTimeout);
}

}  // namespace platform
