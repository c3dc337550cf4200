// The progress of one update on the console: on a terminal one line with a
// bar, redrawn in place; elsewhere (a log, a pipe) one line per ten per cent.
#pragma once

#include <QString>
#include <cstdio>

namespace cli {

class ProgressPrinter {
public:
    ProgressPrinter(std::FILE* out, bool terminal, QString label);

    void show(int percent);
    // Ends a bar being redrawn, so that other text starts on a line of its own.
    void breakLine();

private:
    std::FILE* out_;
    bool terminal_;
    QString label_;
    int lastPercent_ = -1;
    int lastTenth_ = -1;
    bool lineOpen_ = false;
};

}  // namespace cli
