#include "tests/support/dbus/mock_logind.h"

#include <QDBusArgument>
#include <QDBusMessage>

#include "worker/messages.h"

namespace logind_test {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// The mock's own control interface, served on the same object as the logind one. It adds methods
// and reports the calls received.
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

QDBusMessage callLogind(QDBusMessage call) {
    return callOnOwnConnection(BusKind::System, std::move(call));
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in Inhibitor's namespace to
// be used in failure messages.
void PrintTo(const Inhibitor& inhibitor, std::ostream* os) {
    *os << '(' << inhibitor.what << ", " << inhibitor.who << ", " << inhibitor.why << ", "
        << inhibitor.mode << ')';
}

MockSystemBus::MockSystemBus() {
    busSocket(BusKind::System);
}

bool MockSystemBus::startBus() {
    return startBusDaemon(bus_, BusKind::System);
}

bool MockSystemBus::startLogind() {
    return startDbusmock(logind_, BusKind::System, {"--template", "logind"}, kLogind);
}

// Starts a bare object under logind's name, path and interface instead of the template, then gives
// it an Inhibit that stalls.
bool MockSystemBus::startHungLogind() {
    if (!startDbusmock(logind_, BusKind::System,
                       {kLogind.toStdString(), kLogindPath.toStdString(), kManager.toStdString()},
                       kLogind))
        return false;
    QDBusMessage add =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kMock, QStringLiteral("AddMethod"));
    // In order: interface, method name, input signature, output signature, Python body. The sleep
    // holds back the reply for 120 seconds, so a caller has to rely on its own timeout.
    add << QString() << QStringLiteral("Inhibit") << QStringLiteral("ssss") << QStringLiteral("h")
        << QStringLiteral("import time; time.sleep(120)");
    return callLogind(add).type() == QDBusMessage::ReplyMessage;
}

// Logind goes first, while the bus it is connected to still runs.
void MockSystemBus::stop() {
    logind_.stop();
    bus_.stop();
}

std::optional<std::vector<Inhibitor>> MockSystemBus::inhibitors() const {
    const QDBusMessage reply = callLogind(
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, "ListInhibitors"));
    // No answer is kept apart from an empty list, which means that nobody holds an inhibitor.
    if (!isReply(reply)) return std::nullopt;
    // a(ssssuu): what, who, why, mode, uid, pid
    const auto list = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    std::vector<Inhibitor> out;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // Fields come out strictly in sequence. The uid and pid are read and dropped, so a
        // comparison with kUpdateInhibitor rests on the four strings alone.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        out.push_back(
            {what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
    }
    list.endArray();
    return out;
}

// Counts the Inhibit calls the mock has logged, which also shows an inhibitor that was taken and
// released again between two looks.
std::optional<int> MockSystemBus::inhibitCalls() const {
    QDBusMessage ask = QDBusMessage::createMethodCall(kLogind, kLogindPath, kMock,
                                                      QStringLiteral("GetMethodCalls"));
    ask << QStringLiteral("Inhibit");
    const QDBusMessage reply = callLogind(ask);
    if (!isReply(reply)) return std::nullopt;
    // a(tav): one entry per call
    const auto calls = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        // The value is not needed, but extracting it moves on to the next entry. Without this the
        // loop would not end.
        calls.asVariant();
        ++count;
    }
    calls.endArray();
    return count;
}

void InhibitorProbe::receive(const PostedMessage& message) {
    if (message.message == WM_UPDATE_PROGRESS && message.lParam >= 50) {
        bool first = false;
        {
            // The lock covers just the flag, so readers are not blocked during the bus calls. With
            // progress 40, 50, 60, only 50 triggers the look.
            std::lock_guard<std::mutex> lock(mutex_);
            first = !halfwayStarted_;
            halfwayStarted_ = true;
        }
        if (first) {
            if (atHalfway) atHalfway();
            Look seen = look();
            std::lock_guard<std::mutex> lock(mutex_);
            halfway_ = std::move(seen);
        }
    } else if (message.message == WM_UPDATE_RESULT) {
        Look seen = look();
        std::lock_guard<std::mutex> lock(mutex_);
        atResult_ = std::move(seen);
    }
    // Forwarded last, so the receiver cannot act on a result before the look at it is stored. When
    // the post fails the message is still the probe's to discard.
    if (!forwardTo_.post(message.message, message.wParam, message.lParam))
        discardUndelivered(message);
}

InhibitorProbe::Look InhibitorProbe::look() const {
    // The leading true marks a look that took place, unlike a default Look. Without a session bus
    // the portal entry stays nullopt.
    Look seen{true, bus_.inhibitors(), bus_.inhibitCalls(), std::nullopt};
    if (session_) seen.portal = session_->inhibitions();
    return seen;
}

InhibitorProbe::Look InhibitorProbe::halfway() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return halfway_;
}

InhibitorProbe::Look InhibitorProbe::atResult() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return atResult_;
}

// Turns true before atHalfway and the look have run, so halfway() may still return an empty Look
// at that moment. Check its taken flag.
bool InhibitorProbe::halfwayReached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return halfwayStarted_;
}

}  // namespace logind_test
