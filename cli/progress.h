// The progress of one update on the console: on a terminal one line with a
// bar, redrawn in place and sized to the terminal; elsewhere (a log, a pipe)
// one line per ten per cent.
#pragma once

#include <QString>
#include <memory>

#include "cli/console_stream.h"
#include "cli/terminal_width.h"

namespace cli {

class ProgressPrinter {
public:
    ProgressPrinter(ConsoleStream& out, bool terminal, QString label);

    void show(int percent);
    // Ends a bar being redrawn, so that other text starts on a line of its own.
    void breakLine();
    // Clears the bar's line (and whatever the terminal echoed into it, such
    // as ^C) for other text; the bar is drawn again on the next line.
    void clearLine();

private:
    ConsoleStream& out_;
    std::unique_ptr<TerminalWidth> width_;  // only on a terminal
    QString label_;
    int lastPercent_ = -1;
    int lastColumns_ = -1;
    int lastTenth_ = -1;
    bool lineOpen_ = false;
};

}  // namespace cli
