#include "platform/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<WarningSink> installed{nullptr};

}  // namespace

void warn(const char* line) {
    if (WarningSink sink = installed.load()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "zorvik-updater: %s\n", line);
}

WarningSinkInstall::WarningSinkInstall(WarningSink sink) : previous_(installed.exchange(sink)) {}

WarningSinkInstall::~WarningSinkInstall() {
    installed.store(previous_);
}

}  // namespace platform
