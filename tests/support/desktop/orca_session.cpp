/*
 * Runs Orca with a private speech server inside an XSession and reads what it said from its debug
 * log. start() checks the installed programs, lays out a folder below the session's, starts the
 * server, waits for its socket and then launches Orca with the same environment, which names that
 * socket. spoken() can be called repeatedly while Orca runs. The XSession has to be started first,
 * as its folder and environment are used here.
 */
#include "tests/support/desktop/orca_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace test_support {

namespace {

using namespace std::chrono_literals;

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

OrcaSession::~OrcaSession() {
    // Both processes have to end before the folder goes, because their logs and the server's
    // socket are in it.
    stop();
    if (!folder_.empty()) {
        const std::string command = "rm -rf '" + folder_ + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder_.c_str());
    }
}

bool OrcaSession::start(const XSession& session, const std::string& language, std::string& why) {
    const char* server = "/usr/bin/speech-dispatcher";
    const char* module = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";
    // The installation checks come before folder_ is set, so a refusal here leaves nothing for the
    // destructor to remove.
    if (::access("/usr/bin/orca", X_OK) != 0) {
        why = "orca is not installed";
        return false;
    }
    if (::access(server, X_OK) != 0 || ::access(module, X_OK) != 0) {
        why =
            "speech-dispatcher or its espeak-ng module is not installed "
            "(speech-dispatcher-espeak-ng)";
        return false;
    }
    folder_ = session.folder() + "/orca";
    const std::string config = folder_ + "/config";
    const std::string speechConfig = config + "/speech-dispatcher";
    // mkdir() makes one level at a time, so each parent is listed before its children. A folder
    // that already exists counts as a failure too.
    for (const std::string& dir : {folder_, config, speechConfig, speechConfig + "/modules",
                                   folder_ + "/data", folder_ + "/cache", folder_ + "/speech-log"})
        if (::mkdir(dir.c_str(), 0700) != 0) {
            why = "cannot create " + dir;
            return false;
        }
    // The server's output is ALSA's "null" device. Autospawn is off: an Orca
    // that lost this server must not start one of the user's.
    if (!write(speechConfig + "/speechd.conf",
               "LogLevel 1\n"
               "AudioOutputMethod \"alsa\"\n"
               "AudioALSADevice \"null\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n"
               "DisableAutoSpawn\n") ||
        !write(speechConfig + "/modules/espeak-ng.conf", "")) {
        why = "cannot write the speech server's configuration";
        return false;
    }
    const std::string socket = folder_ + "/speechd.sock";
    std::vector<std::string> env = session.environment();
    // These replace entries of the same name inherited from the test, because SessionChild drops
    // the inherited ones.
    env.insert(env.end(), {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + folder_ + "/data",
                           "XDG_CACHE_HOME=" + folder_ + "/cache",
                           "SPEECHD_ADDRESS=unix_socket:" + socket, "GSETTINGS_BACKEND=memory",
                           "LANGUAGE=" + language, "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"});
    // --run-single keeps the server from going into the background, so speech_ holds the server's
    // own pid and running() tells the truth about it.
    if (!speech_.start({server, "--run-single", "--timeout", "0", "--communication-method",
                        "unix_socket", "--socket-path", socket, "--config-dir", speechConfig,
                        "--log-dir", folder_ + "/speech-log"},
                       env)) {
        why = "the speech server did not start";
        return false;
    }
    struct stat st;
    // Up to 500 waits of 20 ms, about 10 s, cut short if the server exits. The stat() after the
    // loop decides, since the loop can end with or without a socket.
    for (int i = 0; i < 500 && ::stat(socket.c_str(), &st) != 0; ++i) {
        if (!speech_.running()) break;
        std::this_thread::sleep_for(20ms);
    }
    if (::stat(socket.c_str(), &st) != 0) {
        why = "the speech server did not come up (see " + folder_ + "/speech-log)";
        return false;
    }
    log_ = folder_ + "/orca.log";
    // Success means that the process was created, not that Orca is ready. Its speech shows up in
    // log_ later, so callers have to poll spoken().
    if (!orca_.start({"/usr/bin/python3", ZORVIK_ORCA_LAUNCHER, log_}, env)) {
        why = "orca did not start";
        return false;
    }
    return true;
}

std::vector<std::string> OrcaSession::spoken() const {
    std::vector<std::string> lines;
    // The log is read from its beginning on each call. While it does not exist yet, the loop finds
    // no line and the result is empty.
    std::ifstream in(log_);
    const std::string mark = "SPEECH OUTPUT: '";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        // 'utterance' and, where Orca gives one, its voice: '...'{...}.
        std::string text = line.substr(at + mark.size());
        // For 'Save button'{...} the text is now Save button'{...}; the last "'{" is at 11 and
        // cutting there leaves Save button. Without a voice, just the closing quote is dropped.
        const size_t voice = text.back() == '}' ? text.rfind("'{") : std::string::npos;
        if (voice != std::string::npos)
            text.erase(voice);
        else if (!text.empty() && text.back() == '\'')
            text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

void OrcaSession::stop() {
    // Orca goes first, so the speech server is still there while it shuts down.
    orca_.stop();
    speech_.stop();
}

}  // namespace test_support
