/*
 * Keeps one process-wide warning sink in an atomic pointer that threads share.
 */
#include "platform/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<WarningSink> installed{nullptr};

}  // namespace

void warn(const char* line) {
    // Loaded once, since another thread may swap in null before the call.
    if (WarningSink sink = installed.load()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "zorvik-updater: %s\n", line);
}

WarningSink setWarningSink(WarningSink sink) {
    return installed.exchange(sink);
}

WarningSinkInstall::WarningSinkInstall(WarningSink sink) : previous_(setWarningSink(sink)) {}

// Nested installs must end in reverse order, or a replaced sink returns.
WarningSinkInstall::~WarningSinkInstall() {
    setWarningSink(previous_);
}

}  // namespace platform
