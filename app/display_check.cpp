// Whether the window can open, and what to say when it cannot: which display
// Qt was given, and whether the Wayland platform plugin is there at all.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/display_check.h"
#include "control/faces.h"

namespace {

const char* const kNoneNamed =
    "zorvik-updater: no display for the window (DISPLAY and WAYLAND_DISPLAY unset).\n";
const char* const kTried = "zorvik-updater: no display could be opened for the window; tried ";
const char* const kNoWaylandPlugin =
    "zorvik-updater: Qt's Wayland platform plugin is not installed: install qt6-wayland.\n";
const char* const kWorksWithout =
    "zorvik-updater: --list and --update work without one (see --help).\n";

QString described(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QStringLiteral("%1 (unset)").arg(QLatin1String(variable))
                           : QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
}

// The platforms Qt tries, in its order, as "name" or "name:options": the
// one(s) QT_QPA_PLATFORM names, or Wayland first on a Wayland session, then
// X11.
QStringList platformsNamed() {
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) return chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList platforms;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        platforms << QStringLiteral("wayland");
    platforms << QStringLiteral("xcb");
    return platforms;
}

QString platformName(const QString& entry) {
    return entry.section(QLatin1Char(':'), 0, 0);
}

bool isWayland(const QString& entry) {
    return platformName(entry).startsWith(QLatin1String("wayland"));
}

// What the user's environment named, before this process set QT_QPA_PLATFORM
// (whether it did, and what was there).
QStringList platformsTried;
bool platformChanged = false;
QByteArray userPlatform;

// The socket a Wayland client connects to, found as libwayland finds it.
// Empty when libwayland would fail before connecting.
std::string waylandSocketPath() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name) name = "wayland-0";
    if (name[0] == '/') return name;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || runtimeDir[0] != '/') return {};
    return std::string(runtimeDir) + "/" + name;
}

// Whether a compositor listens on the Wayland socket. Qt's Wayland plugin
// prints its failure to connect itself, with no logging category to hold it
// back, before anything of ours; a socket nobody listens on is therefore not
// given to Qt at all.
bool waylandReachable() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;  // a connection handed over
    const std::string path = waylandSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct Socket {
        int fd;
        ~Socket() {
            if (fd >= 0) ::close(fd);
        }
    } const socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) return true;  // cannot tell: Qt decides
    return ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
           errno == EAGAIN;  // it listens, its queue is full
}

bool waylandPluginInstalled() {
    QStringList dirs{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    dirs += qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        const QDir platforms(dir + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// What was tried, in one line, and the Wayland plugin's absence.
QByteArray unreachableMessage() {
    QStringList tried;
    bool wayland = false;
    for (const QString& entry : std::as_const(platformsTried)) {
        const QString platform = platformName(entry);
        QString line;
        if (isWayland(entry)) {
            wayland = true;
            line = described("WAYLAND_DISPLAY");
        } else if (platform == QLatin1String("xcb")) {
            line = described("DISPLAY");
        } else {
            line = QStringLiteral("QT_QPA_PLATFORM platform %1").arg(platform);
        }
        if (!tried.contains(line)) tried << line;
    }
    QString text =
        QString::fromLatin1(kTried) + tried.join(QStringLiteral(", then ")) + QStringLiteral(".\n");
    if (wayland && !waylandPluginInstalled()) text += QString::fromLatin1(kNoWaylandPlugin);
    return text.toUtf8() + kWorksWithout;
}

QtMessageHandler previousHandler = nullptr;
bool guarding = false;
// Qt's own lines about the platform (qt.qpa.*) while the display opens:
// said only if it opens, since on failure ours say it better.
QStringList heldPlatformLines;

// Qt gives up on a display it cannot open with a fatal message and an abort.
void displayGuard(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg &&
        message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        std::fputs(unreachableMessage().constData(), stderr);
        std::_Exit(control::kUsage);
    }
    if (type != QtFatalMsg && context.category &&
        QLatin1String(context.category).startsWith(QLatin1String("qt.qpa."))) {
        heldPlatformLines << qFormatLogMessage(type, context, message);
        return;
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

bool checkDisplay() {
    const bool named = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                       !qEnvironmentVariableIsEmpty("DISPLAY") ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!named) {
        std::fputs(kNoneNamed, stderr);
        std::fputs(kWorksWithout, stderr);
        return false;
    }
    platformsTried = platformsNamed();
    if (std::any_of(platformsTried.cbegin(), platformsTried.cend(), isWayland) &&
        !waylandReachable()) {
        QStringList rest;
        for (const QString& entry : std::as_const(platformsTried))
            if (!isWayland(entry)) rest << entry;
        // Without a platform of the user's own, X11 is left only with DISPLAY.
        const bool userChose = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
        if (rest.isEmpty() || (!userChose && qEnvironmentVariableIsEmpty("DISPLAY"))) {
            std::fputs(unreachableMessage().constData(), stderr);
            return false;
        }
        userPlatform = qgetenv("QT_QPA_PLATFORM");
        platformChanged = true;
        qputenv("QT_QPA_PLATFORM", rest.join(QLatin1Char(';')).toLocal8Bit());
    }
    previousHandler = qInstallMessageHandler(displayGuard);
    guarding = true;
    return true;
}

void displayOpened() {
    if (!guarding) return;
    guarding = false;
    // Qt has read it; what this process starts gets the user's own.
    if (platformChanged) {
        if (userPlatform.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", userPlatform);
        platformChanged = false;
    }
    qInstallMessageHandler(previousHandler);
    for (const QString& line : std::as_const(heldPlatformLines))
        std::fprintf(stderr, "%s\n", qPrintable(line));
    heldPlatformLines.clear();
}
