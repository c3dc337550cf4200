// The width of the terminal behind a descriptor, followed as the window is
// resized: SIGWINCH only marks the width stale, and the next columns() reads
// it again.
#pragma once

#include <signal.h>

namespace cli {

class TerminalWidth {
public:
    // One at a time per process.
    explicit TerminalWidth(int fd);
    ~TerminalWidth();  // restores the previous SIGWINCH action
    TerminalWidth(const TerminalWidth&) = delete;
    TerminalWidth& operator=(const TerminalWidth&) = delete;

    // Columns of the terminal, or kFallback when fd is not one (or says 0).
    int columns();

    static constexpr int kFallback = 80;

private:
    int fd_;
    int columns_ = kFallback;
    unsigned seenResizes_ = 0;
    bool read_ = false;
    struct sigaction previous_ {};
};

}  // namespace cli
