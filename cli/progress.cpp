#include "cli/progress.h"

#include <algorithm>

#include "cli/display_width.h"

namespace cli {

namespace {
constexpr int kMaxBarWidth = 40;
constexpr int kMinBarWidth = 5;
// Narrower than this, only the percentage.
constexpr int kMinLabelColumns = 20;
// Erases from the cursor to the end of the screen: the rest of the bar's
// row, what the terminal echoed, and the rows a terminal that reflows its
// lines on a resize (VTE, kitty, Konsole) made of a wider bar.
constexpr char kClearToEnd[] = "\x1b[J";

// The bar line for a terminal of `columns`, at most columns - 3 wide.
QString barText(const QString& label, int percent, int columns) {
    // A terminal wraps a line that reaches its last column; two more columns
    // keep a ^C the terminal echoes behind the bar on the bar's line, where
    // the next redraw erases it.
    const int room = columns - 3;
    const QString number = QString::asprintf("%3d%%", percent);
    const int labelColumns = displayColumns(label);
    const int frame = labelColumns + static_cast<int>(number.size()) + 4;  // " [" "] "
    const int barWidth = std::min(kMaxBarWidth, room - frame);
    if (barWidth >= kMinBarWidth) {
        const int filled = percent * barWidth / 100;
        return label + QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
               QString(barWidth - filled, QLatin1Char('-')) + QStringLiteral("] ") + number;
    }
    if (columns >= kMinLabelColumns && labelColumns + 1 + number.size() <= room)
        return label + QLatin1Char(' ') + number;
    return number.trimmed();
}

}  // namespace

ProgressPrinter::ProgressPrinter(ConsoleStream& out, bool terminal, QString label)
    : out_(out), label_(std::move(label)) {
    if (terminal) width_ = std::make_unique<TerminalWidth>(out.fd());
}

void ProgressPrinter::show(int percent) {
    const int shown = std::clamp(percent, 0, 100);
    if (width_) {
        const int columns = width_->columns();
        if (shown == lastPercent_ && columns == lastColumns_ && lineOpen_) return;
        lastColumns_ = columns;
        // The cursor waits at the bar's first column: when a narrower terminal
        // reflows the line, it stays at the line's start, so the next redraw
        // covers it all; a cursor at the end would be on its last row.
        out_.write(QByteArray("\r") + barText(label_, shown, columns).toUtf8() + kClearToEnd +
                   "\r");
        lineOpen_ = true;
    } else {
        const int tenth = shown / 10;
        if (tenth <= lastTenth_) return;
        lastTenth_ = tenth;
        out_.line(QStringLiteral("%1 %2%").arg(label_).arg(tenth * 10));
    }
    lastPercent_ = shown;
}

void ProgressPrinter::breakLine() {
    if (!lineOpen_) return;
    out_.write("\n");
    lineOpen_ = false;
}

void ProgressPrinter::clearLine() {
    // A terminal may have echoed into the line even before the first bar.
    if (!lineOpen_ && !width_) return;
    out_.write(QByteArray("\r") + kClearToEnd);
    lineOpen_ = false;
}

}  // namespace cli
