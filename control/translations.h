// The user texts in the user's language: the lookup both faces use, and the
// translators that answer it.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/node_lock.h"
#include "update/user_text.h"

class QTranslator;

namespace control {

// The one context of every user text (texts.h, the command line's options).
inline constexpr char kTextContext[] = "zorvik";

// A user text as the installed translators give it; the English source
// without one.
QString translated(const char* text);

// The languages the environment asks for, most wanted first, as gettext
// reads them: the first set of LC_ALL, LC_MESSAGES and LANG names the
// locale; under a locale other than C or POSIX, LANGUAGE (a colon-separated
// list) takes precedence. Under C, POSIX or no locale: none. Names keep their
// territory and lose codeset and modifier ("de_DE.UTF-8@euro" -> "de_DE").
using Getenv = std::function<const char*(const char*)>;
QStringList uiLanguages(const Getenv& getenv);

// The updater's translator and Qt's own (qtbase, for the message boxes'
// buttons and the option parser's errors) for the first wanted language the
// updater has a translation for, installed into the running application
// while this lives. English stops the search: "en:de" is English. The
// workers' failure lines take their patterns from these translators while
// this lives (update::userTextLookup): make it before the workers start.
class Translations {
public:
    // Reads the environment; needs a Q(Core)Application.
    Translations();
    explicit Translations(const QStringList& languages);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language installed ("de", "ja", ...), empty for English.
    const QString& language() const { return language_; }

private:
    QString language_;
    update::UserTextLookupScope failureTexts_;
    std::unique_ptr<QTranslator> updater_;
    std::unique_ptr<QTranslator> qt_;
};

// The udev rule's path as the permission texts carry it (where packages
// install it), and where this build installs it.
inline constexpr char kPackagedUdevRule[] = "/usr/lib/udev/rules.d/70-zorvik-updater.rules";
QString installedUdevRule();
// `text` with the packaged rule's path replaced by `installed`: the texts and
// their translations name one path, and a build that installs the rule
// elsewhere (e.g. /etc/udev/rules.d) must name its own.
QString withUdevRule(QString text, const QString& installed = installedUdevRule());

// Who updates the mouse (0) or the dongle (1) instead of us, and what to
// do: "the mouse is being updated by another zorvik-updater (pid N); try
// again when it has finished." for another updater of `self` (a uid), else
// the program's name, else its user and how to end it; nullopt: a holder
// that cannot be named. The program's and user's names are made plain text.
QString claimedElsewhereText(uint8_t target, const std::optional<platform::ClaimHolder>& holder,
                             uid_t self);

// Text from outside the program (a process's name, a user's, an error text)
// as plain text for a terminal: each control character (C0, DEL, C1) becomes
// "?", so none can move the cursor, hide the rest of the line or retitle the
// terminal. Markup is left as it is: the window shows every such text as
// plain text.
QString plainText(const QString& text);

}  // namespace control
