// The progress bar on a terminal counts the columns its text takes, not its
// characters: a label of wide (CJK) characters must not make the line wrap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console_stream.h"
#include "cli/display_width.h"
#include "cli/progress.h"

namespace {

TEST(DisplayColumns, CountsWhatATerminalDraws) {
    struct Case {
        const char* text;
        int columns;
    };
    const Case cases[] = {
        {"mouse update", 12},
        {"", 0},
        {"Maus-Aktualisierung \u00e4\u00f6\u00fc", 23},
        {"\u30de\u30a6\u30b9\u306e\u66f4\u65b0", 12},  // six wide characters
        {"e\u0301", 1},                                // a combining accent takes none
        {"\U0001F5B1", 1},                             // outside the BMP: one character
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::displayColumns(QString::fromUtf8(c.text)), c.columns) << c.text;
}

// One progress printer on a pseudo-terminal of the given width.
struct Terminal {
    explicit Terminal(unsigned short columns) {
        struct winsize size {};
        size.ws_col = columns;
        size.ws_row = 24;
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        file = ::fdopen(slave, "w");
    }
    ~Terminal() {
        if (file) std::fclose(file);
        ::close(master);
    }
    std::string drained() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        return out;
    }
    int master = -1;
    int slave = -1;
    std::FILE* file = nullptr;
};

// The bar lines drawn, each without its "\r" and its erase to the end.
std::vector<QString> barLines(const std::string& written) {
    std::vector<QString> lines;
    for (const QString& piece : QString::fromStdString(written).split(QLatin1Char('\r'))) {
        QString line = piece;
        line.remove(QStringLiteral("\x1b[J"));
        line = line.trimmed();  // and the line break a terminal makes "\r\n"
        if (!line.isEmpty()) lines.push_back(line);
    }
    return lines;
}

TEST(ProgressOnATerminal, AWideLabelStaysOnOneLine) {
    // A label of 12 columns but 6 characters: counted by characters, the
    // bar would take 6 more columns than there are.
    const QString wide = QString::fromUtf8("\u30de\u30a6\u30b9\u306e\u66f4\u65b0");
    for (const unsigned short columns : {40, 30, 24}) {
        Terminal terminal(columns);
        ASSERT_NE(terminal.file, nullptr);
        {
            cli::ConsoleStream out(terminal.file);
            cli::ProgressPrinter progress(out, true, wide);
            for (int percent : {0, 50, 100}) progress.show(percent);
            progress.breakLine();
        }
        const std::vector<QString> lines = barLines(terminal.drained());
        ASSERT_FALSE(lines.empty()) << columns;
        for (const QString& line : lines)
            EXPECT_LT(cli::displayColumns(line), columns - 2)
                << columns << ": " << line.toStdString();
        EXPECT_TRUE(lines.back().endsWith(QStringLiteral("100%"))) << columns;
    }
}

// A terminal that reflows its lines when its width changes, as VTE, kitty
// and Konsole do: the text is kept as logical lines and cut into rows of
// the width of the moment, and the cursor keeps its place in its line.
// Knows "\r", "\n", "\x1b[K" and "\x1b[J"; one column a character.
class ReflowingScreen {
public:
    explicit ReflowingScreen(int columns) : columns_(columns) {}
    void resize(int columns) { columns_ = columns; }
    void write(const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\x1b')) {
                const QChar final = text[i + 2];
                i += 2;
                QString& line = lines_[row_];
                if (final == QLatin1Char('K'))
                    line.remove(offset_, rowEnd() - offset_);
                if (final == QLatin1Char('J')) {
                    line.truncate(offset_);
                    lines_.resize(row_ + 1);
                }
            } else if (c == QLatin1Char('\r')) {
                offset_ -= offset_ % columns_;
            } else if (c == QLatin1Char('\n')) {
                ++row_;
                offset_ = 0;
                if (lines_.size() <= static_cast<size_t>(row_)) lines_.emplace_back();
            } else {
                QString& line = lines_[row_];
                if (offset_ < line.size()) {
                    line[offset_] = c;
                } else {
                    line += c;
                }
                ++offset_;
            }
        }
    }
    // The rows shown, each line cut at the width.
    QStringList rows() const {
        QStringList shown;
        for (const QString& line : lines_) {
            for (qsizetype at = 0; at < line.size(); at += columns_)
                shown << line.mid(at, columns_);
            if (line.isEmpty()) shown << QString();
        }
        return shown;
    }

private:
    qsizetype rowEnd() const {
        return std::min(lines_[row_].size(), offset_ - offset_ % columns_ + columns_);
    }
    int columns_;
    std::vector<QString> lines_{QString()};
    int row_ = 0;
    qsizetype offset_ = 0;
};

TEST(ProgressOnATerminal, ANarrowerTerminalShowsNoPieceOfTheWiderBar) {
    struct Case {
        unsigned short from;
        unsigned short to;
    };
    const Case cases[] = {{100, 40}, {80, 30}, {120, 50}, {60, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Terminal terminal(c.from);
        ASSERT_NE(terminal.file, nullptr);
        ReflowingScreen screen(c.from);
        screen.write(QStringLiteral("Updating the mouse.\n"));
        {
            cli::ConsoleStream out(terminal.file);
            cli::ProgressPrinter progress(out, true, QStringLiteral("mouse update"));
            progress.show(30);
            screen.write(QString::fromStdString(terminal.drained()));
            struct winsize size {};
            size.ws_col = c.to;
            size.ws_row = 24;
            ASSERT_EQ(::ioctl(terminal.master, TIOCSWINSZ, &size), 0);
            screen.resize(c.to);
            // The terminal is not this process's own: the resize is told by hand.
            std::raise(SIGWINCH);
            progress.show(31);
            screen.write(QString::fromStdString(terminal.drained()));
            progress.breakLine();
            screen.write(QString::fromStdString(terminal.drained()));
        }
        QStringList rows = screen.rows();
        while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
        ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows[0], QStringLiteral("Updating the mouse."));
        static const QRegularExpression bar(QStringLiteral("^mouse update \\[#+-+\\] +31%$"));
        EXPECT_TRUE(bar.match(rows[1]).hasMatch()) << rows[1].toStdString();
    }
}

}  // namespace
