// The progress bar on a terminal counts the columns its text takes, not its
// characters: a label of wide (CJK) characters must not make the line wrap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
        line.remove(QStringLiteral("\x1b[K"));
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

}  // namespace
