// The failure lines in the user's language without Qt below control/: the
// English patterns are marked for lupdate here, and the faces' translations
// hand the workers a lookup for them.
#pragma once

#include <atomic>
#include <string>

// Marks an English pattern for lupdate, which reads it as QT_TRANSLATE_NOOP
// (control/CMakeLists.txt); the program sees the pattern itself.
#define ZORVIK_TRANSLATE_NOOP(context, text) text

namespace update {

// A marked pattern in the user's language, as UTF-8. A plain function: it is
// called on the workers' threads.
using TextLookup = std::string (*)(const char* pattern);

// The pattern as written: English.
inline std::string untranslated(const char* pattern) {
    return pattern;
}

namespace detail {
inline std::atomic<TextLookup> userLookup{nullptr};
}

// The lookup for the lines the faces show; English while none is set.
inline TextLookup userTextLookup() {
    const TextLookup lookup = detail::userLookup.load(std::memory_order_acquire);
    return lookup ? lookup : untranslated;
}

// Sets the user's lookup while it lives; made before the workers start and
// gone after they stop, so no worker sees a lookup whose translators left.
class UserTextLookupScope {
public:
    explicit UserTextLookupScope(TextLookup lookup)
        : previous_(detail::userLookup.exchange(lookup, std::memory_order_acq_rel)) {}
    ~UserTextLookupScope() { detail::userLookup.store(previous_, std::memory_order_release); }
    UserTextLookupScope(const UserTextLookupScope&) = delete;
    UserTextLookupScope& operator=(const UserTextLookupScope&) = delete;

private:
    // Nested scopes (a test's translations around the command line's) give
    // back the outer one's.
    TextLookup previous_;
};

}  // namespace update
