#include "platform/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

void toStderr(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<WarningSink> sink{toStderr};

}  // namespace

WarningSink setWarningSink(WarningSink replacement) {
    return sink.exchange(replacement ? replacement : toStderr);
}

void warn(const char* line) {
    sink.load()(line);
}

}  // namespace platform
