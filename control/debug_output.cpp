/*
 * The sinks share one category and one trimming step, and differ only in severity.
 */
#include "control/debug_output.h"

#include <QString>
#include <cstring>

namespace control {

namespace {

// Drops all trailing CRs and LFs: "ok\r\n" gives "ok", "\n" an empty string. The text must not be
// null.
QString lineOf(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

}  // namespace

void OutputDebugString(const char* text) {
    qCDebug(lcZorvikDebug).noquote() << lineOf(text);
}

void warningAsWarning(const char* line) {
    qCWarning(lcZorvikDebug).noquote() << lineOf(line);
}

void warningAsDebug(const char* line) {
    qCDebug(lcZorvikDebug).noquote() << lineOf(line);
}

}  // namespace control
