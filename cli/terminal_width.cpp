/*
 * A resize signal bumps a process-wide counter, and columns() queries the terminal again only when
 * that count differs from the one it last saw.
 */
#include "cli/terminal_width.h"

#include <sys/ioctl.h>

#include <atomic>

namespace cli {

namespace {

// Counts resizes; lock-free, so the handler may touch it.
std::atomic<unsigned> resizes{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

void onResize(int) {
    resizes.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TerminalWidth::TerminalWidth(int fd) : fd_(fd) {
    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    // Lets restartable blocking calls resume after a resize instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previous_);
}

TerminalWidth::~TerminalWidth() {
    sigaction(SIGWINCH, &previous_, nullptr);
}

int TerminalWidth::columns() {
    // Loaded before the ioctl, so a resize during the query leaves seenResizes_ behind and the
    // next call asks again.
    const unsigned now = resizes.load(std::memory_order_relaxed);
    if (read_ && now == seenResizes_) return columns_;
    read_ = true;
    seenResizes_ = now;
    struct winsize size {};
    if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        columns_ = size.ws_col;
    } else {
        columns_ = kFallback;
    }
    return columns_;
}

}  // namespace cli
