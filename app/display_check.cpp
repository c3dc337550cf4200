// Whether the window can open, and what to say when it cannot: which display
// Qt was given, and whether the Wayland platform plugin is there at all.
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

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

// The platforms Qt tries, in its order: the one(s) QT_QPA_PLATFORM names, or
// Wayland first on a Wayland session, then X11.
QStringList platformsTried() {
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    QStringList platforms;
    if (!chosen.isEmpty()) {
        // "name:option=value;name2"
        for (const QString& entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            platforms << entry.section(QLatin1Char(':'), 0, 0);
        return platforms;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        platforms << QStringLiteral("wayland");
    platforms << QStringLiteral("xcb");
    return platforms;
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
    for (const QString& platform : platformsTried()) {
        QString line;
        if (platform.startsWith(QLatin1String("wayland"))) {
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
    previousHandler = qInstallMessageHandler(displayGuard);
    guarding = true;
    return true;
}

void displayOpened() {
    if (!guarding) return;
    guarding = false;
    qInstallMessageHandler(previousHandler);
    for (const QString& line : std::as_const(heldPlatformLines))
        std::fprintf(stderr, "%s\n", qPrintable(line));
    heldPlatformLines.clear();
}
