#include "cli/progress.h"

#include <algorithm>

namespace cli {

namespace {
constexpr int kBarWidth = 40;
}

ProgressPrinter::ProgressPrinter(std::FILE* out, bool terminal, QString label)
    : out_(out), terminal_(terminal), label_(std::move(label)) {}

void ProgressPrinter::show(int percent) {
    const int shown = std::clamp(percent, 0, 100);
    if (terminal_) {
        if (shown == lastPercent_ && lineOpen_) return;
        const int filled = shown * kBarWidth / 100;
        const QString bar =
            QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('-'));
        std::fprintf(out_, "\r%s [%s] %3d%%", qPrintable(label_), qPrintable(bar), shown);
        lineOpen_ = true;
    } else {
        const int tenth = shown / 10;
        if (tenth <= lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(out_, "%s %d%%\n", qPrintable(label_), tenth * 10);
    }
    lastPercent_ = shown;
    std::fflush(out_);
}

void ProgressPrinter::breakLine() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

}  // namespace cli
