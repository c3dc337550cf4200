/*
 * Runs a mock desktop portal on the private session bus and reads back the inhibitions it has
 * recorded. The bus has to be started before a portal, because the mock claims its name there and
 * the start waits for that name. inhibitions() then asks the running mock over a separate
 * short-lived connection and unpacks the reply into plain structs.
 */
#include "tests/support/dbus/mock_portal.h"

#include <QDBusArgument>

namespace logind_test {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

bool startTemplate(ChildProcess& portal, const std::string& parameters) {
    return startDbusmock(portal, BusKind::Session,
                         {"--template", ZORVIK_MOCK_PORTAL, "--parameters", parameters}, kPortal);
}

}  // namespace

void PrintTo(const PortalInhibition& inhibition, std::ostream* os) {
    *os << '(' << inhibition.flags << ", " << inhibition.reason << ", " << inhibition.state << ')';
}

MockSessionBus::MockSessionBus() {
    // The returned path is not needed here. The call makes sure both bus address variables are set
    // once this object exists, even before startBus().
    busSocket(BusKind::Session);
}

bool MockSessionBus::startBus() {
    return startBusDaemon(bus_, BusKind::Session);
}

bool MockSessionBus::startPortal() {
    return startTemplate(portal_, "{}");
}

bool MockSessionBus::startHungPortal() {
    return startTemplate(portal_, R"({"hung": true})");
}

void MockSessionBus::stop() {
    portal_.stop();
    bus_.stop();
}

std::optional<std::vector<PortalInhibition>> MockSessionBus::inhibitions() const {
    const QDBusMessage reply = callOnOwnConnection(
        BusKind::Session,
        QDBusMessage::createMethodCall(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("Inhibitions")));
    if (!isReply(reply)) return std::nullopt;
    // a(uss): flags, reason, state
    const auto list = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    std::vector<PortalInhibition> out;
    // Extraction has to follow the signature: enter the array, then each structure, and read its
    // fields in order. An empty array gives an empty vector, which is distinct from nullopt.
    list.beginArray();
    while (!list.atEnd()) {
        uint flags = 0;
        QString reason, state;
        list.beginStructure();
        list >> flags >> reason >> state;
        list.endStructure();
        out.push_back({flags, reason.toStdString(), state.toStdString()});
    }
    list.endArray();
    return out;
}

}  // namespace logind_test
