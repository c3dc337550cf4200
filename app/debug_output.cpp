/*
 * Sends UTF-8 text to one Qt logging category, unquoted, as debug lines or warnings.
 */
#include "app/debug_output.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcZorvikDebug, "zorvik.debug", QtInfoMsg)

void OutputDebugString(const char* text) {
    // Trailing line ends are not counted: "abc\r\n" goes from 5 to 3.
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    qCDebug(lcZorvikDebug).noquote() << QString::fromUtf8(text, static_cast<qsizetype>(length));
}

void warningToDebugOutput(const char* line) {
    qCWarning(lcZorvikDebug).noquote() << QString::fromUtf8(line);
}
