// The window's start on real displays, as a desktop gives them: a Wayland
// socket left behind by a compositor that is gone beside a working X server
// (Xvfb), and a native Wayland compositor (weston, headless). Each time the
// window opens and the program's stderr stays empty: Qt is never handed a
// socket nobody listens on. Both the product and the demo, which make their
// application the same way.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "tests/support/desktop/x_session.h"
#include "tests/support/eventually.h"
#include "tests/support/unix_socket.h"

namespace {

using namespace std::chrono_literals;

const char* const kTitle = "Zorvik Mouse - Firmware Updater";
// Generous: the window starts on a loaded machine.
constexpr auto kOpenLimit = 60s;
constexpr int kEndLimitMs = 30000;

const std::pair<const char*, const char*> kPrograms[] = {
    {"zorvik-updater", ZORVIK_UPDATER_EXE},
    {"zorvik-updater-demo", ZORVIK_DEMO_EXE},
};

// The test's environment without any display or platform of its own.
QProcessEnvironment withoutDisplays() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE", "LD_PRELOAD"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// A top-level window of that title anywhere under the root (a window
// manager reparents it into its frame).
bool windowTitled(xcb_connection_t* connection, xcb_window_t window, const std::string& title) {
    xcb_get_property_reply_t* name =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr);
    bool found = false;
    if (name) {
        const auto* text = static_cast<const char*>(xcb_get_property_value(name));
        found =
            std::string(text, static_cast<size_t>(xcb_get_property_value_length(name))) == title;
        std::free(name);
    }
    if (found) return true;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = windowTitled(connection, children[i], title);
    std::free(tree);
    return found;
}

bool xWindowShown(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool found = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        found = windowTitled(connection, screen->root, kTitle);
    }
    xcb_disconnect(connection);
    return found;
}

// Starts the program, waits until `opened` holds, then ends it as a logout
// does (SIGTERM, which the window takes as its close). The window's end must
// be its own: exit status 0, nothing on stderr.
void expectOpensQuietly(const char* program, const char* path, const QProcessEnvironment& env,
                        const std::function<bool()>& opened) {
    SCOPED_TRACE(program);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromLatin1(path), {});
    ASSERT_TRUE(process.waitForStarted());
    bool shown = false;
    const auto until = std::chrono::steady_clock::now() + kOpenLimit;
    while (!shown && std::chrono::steady_clock::now() < until && !process.waitForFinished(50))
        shown = opened();
    const bool running = process.state() == QProcess::Running;
    EXPECT_TRUE(shown && running) << "exit " << process.exitCode() << "\n"
                                  << process.readAllStandardError().toStdString();
    if (running) process.terminate();
    if (!process.waitForFinished(kEndLimitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "did not end after SIGTERM";
        return;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

TEST(DisplayStart, AStaleWaylandSocketBesideXOpensTheWindowOnX) {
    test_support::XSession session;
    std::string why;
    if (!session.start(why)) GTEST_SKIP() << why;
    const std::string socket = session.folder() + "/wayland-0";
    ASSERT_TRUE(test_support::leaveDeadSocket(socket));
    QProcessEnvironment env = withoutDisplays();
    for (const std::string& entry : session.environment()) {
        const size_t eq = entry.find('=');
        env.insert(QString::fromStdString(entry.substr(0, eq)),
                   QString::fromStdString(entry.substr(eq + 1)));
    }
    // As the session of a compositor that has gone would have left them.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    for (const auto& [program, path] : kPrograms)
        expectOpensQuietly(program, path, env, [&] { return xWindowShown(session.display()); });
}

bool waylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

TEST(DisplayStart, NativeWaylandOpensTheWindowQuietly) {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        GTEST_SKIP() << "weston is not installed";
    if (!waylandPluginInstalled())
        GTEST_SKIP() << "Qt's Wayland plugin is not installed (qt6-wayland)";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString log = runtime.filePath(QStringLiteral("weston.log"));
    QProcessEnvironment westonEnv = withoutDisplays();
    westonEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The compositor's side of the protocol, in its log: the window's title
    // shows when the window is made.
    westonEnv.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("server"));
    QProcess weston;
    weston.setProcessEnvironment(westonEnv);
    weston.setStandardOutputFile(QProcess::nullDevice());
    weston.setStandardErrorFile(log);
    weston.start(
        QStringLiteral("weston"),
        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=wayland-t"),
         QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
    ASSERT_TRUE(weston.waitForStarted());
    const std::string socket = runtime.filePath(QStringLiteral("wayland-t")).toStdString();
    ASSERT_TRUE(eventually([&] { return test_support::listening(socket); }, kOpenLimit))
        << "weston did not listen";

    QProcessEnvironment env = withoutDisplays();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-t"));
    // Under AddressSanitizer: what libwayland-client keeps to the end is not
    // the program's leak.
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("print_suppressions=0:suppressions=" ZORVIK_LSAN_SUPPRESSIONS));
    const QByteArray titled = QByteArrayLiteral("set_title(\"") + kTitle + "\")";
    for (const auto& [program, path] : kPrograms) {
        const qint64 before = QFileInfo(log).size();
        expectOpensQuietly(program, path, env, [&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly)) return false;
            file.seek(before);
            return file.readAll().contains(titled);
        });
    }
    weston.terminate();
    if (!weston.waitForFinished(kEndLimitMs)) weston.kill();
    weston.waitForFinished();
}

}  // namespace
