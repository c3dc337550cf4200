#include "cli/display_width.h"

#include <QList>
#include <locale.h>
#include <wchar.h>

namespace cli {

namespace {

// wcwidth follows the thread's LC_CTYPE; a UTF-8 one gives Unicode widths
// even where the process runs under the C locale.
class Utf8Ctype {
public:
    Utf8Ctype() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (locale_) previous_ = ::uselocale(locale_);
    }
    ~Utf8Ctype() {
        if (!locale_) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    Utf8Ctype(const Utf8Ctype&) = delete;
    Utf8Ctype& operator=(const Utf8Ctype&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

int columnsOf(char32_t c) {
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    return width < 0 ? 1 : width;
}

}  // namespace

int displayColumns(const QString& text) {
    const Utf8Ctype utf8;
    int columns = 0;
    for (const uint c : text.toUcs4()) columns += columnsOf(static_cast<char32_t>(c));
    return columns;
}

}  // namespace cli
