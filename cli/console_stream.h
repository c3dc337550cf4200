// Where the command line's output goes: one stdio stream that remembers it
// failed. A reader that went away (a closed pipe), a full disk behind a
// redirect or a terminal that hung up must not stop an update: after the
// first failed write the rest of the output is dropped quietly and the update
// runs to its result.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace cli {

class ConsoleStream {
public:
    explicit ConsoleStream(std::FILE* file) : file_(file) {}
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    // Writes bytes and flushes them, unless an earlier write failed.
    void write(const QByteArray& bytes);
    // line and a line break.
    void line(const QString& line);
    // An error of the command line: every line of text starts with the
    // program's name, as scripts and logs expect of it.
    void error(const QString& text);

    // The descriptor behind the stream, or -1 (a memory stream).
    int fd() const;

private:
    std::FILE* file_;
    bool failed_ = false;
};

// text with "zorvik-updater: " in front of each line that lacks it.
QString errorLines(const QString& text);

}  // namespace cli
