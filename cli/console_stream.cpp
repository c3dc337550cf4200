/*
 * Sends line() and error() through write(), whose failed_ flag is set once and never cleared, so
 * one failure silences the stream for good.
 */
#include "cli/console_stream.h"

#include <stdio_ext.h>

#include <QStringList>

namespace cli {

void ConsoleStream::write(const QByteArray& bytes) {
    if (failed_ || !file_) return;
    const auto size = static_cast<size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, file_) != size || std::fflush(file_) != 0) {
        failed_ = true;
        // What stdio still holds would only fail again when the process exits.
        __fpurge(file_);
    }
}

void ConsoleStream::line(const QString& line) {
    write(line.toUtf8() + '\n');
}

void ConsoleStream::error(const QString& text) {
    line(errorLines(text));
}

QString errorLines(const QString& text) {
    const QString name = QStringLiteral("zorvik-updater: ");
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line that already has the prefix stays as it is, so prefixing twice changes nothing.
    for (QString& line : lines)
        if (!line.startsWith(name)) line.prepend(name);
    return lines.join(QLatin1Char('\n'));
}

int ConsoleStream::fd() const {
    return file_ ? ::fileno(file_) : -1;
}

}  // namespace cli
