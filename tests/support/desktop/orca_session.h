// Orca in a test's own desktop session (x_session.h), with a speech server of
// its own. The server synthesises into ALSA's null device: Orca's speech
// calls return as on a machine with sound, and nobody hears it (without a
// working output Orca blocks in its next speech call). Orca starts through
// tests/support/desktop/orca_launcher.py: never with --replace, and beside
// any other Orca on the machine. Its settings, the server's configuration
// and both logs live in a folder of their own, never the user's.
#pragma once

#include <string>
#include <vector>

#include "tests/support/desktop/x_session.h"

namespace test_support {

class OrcaSession {
public:
    OrcaSession() = default;
    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;
    ~OrcaSession();

    // Starts the server, then Orca in `language` ("en", "de": its own words,
    // such as a role's name); false with the reason where Orca, the server
    // or its espeak-ng module is not installed, or either does not start.
    bool start(const XSession& session, const std::string& language, std::string& why);
    // What Orca has said so far, one utterance a line, from its debug log.
    std::vector<std::string> spoken() const;
    // Ends Orca (its own shutdown on SIGTERM), then the server.
    void stop();
    const std::string& log() const { return log_; }

private:
    std::string folder_;
    std::string log_;
    SessionChild speech_;
    SessionChild orca_;
};

}  // namespace test_support
