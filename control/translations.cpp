/*
 * Turns the environment's language variables into an ordered list, installs translators for the
 * first entry that has a translation, and looks user texts up through them. The constructor
 * without arguments feeds uiLanguages() into the other one, which does the loading. translated()
 * and the workers' failureText() ask QCoreApplication with the same context, so they answer from
 * the same translators. claimedElsewhereText() picks a sentence that way and passes foreign names
 * through plainText() before inserting them.
 */
#include "control/translations.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "control/texts.h"

namespace control {

namespace {

// Where qt_add_translations puts the compiled .ts files of translations/.
constexpr char kEmbedded[] = ":/i18n";

// The underscore keeps out longer codes that merely begin alike: "en_GB" matches, "enm" does not.
bool isEnglish(const QString& language) {
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

// The workers' lookup. QCoreApplication::translate is safe on any thread.
std::string failureText(const char* pattern) {
    return QCoreApplication::translate(kTextContext, pattern).toStdString();
}

}  // namespace

QString installedUdevRule() {
    return QStringLiteral(ZORVIK_UDEV_RULE_PATH);
}

QString withUdevRule(QString text, const QString& installed) {
    return text.replace(QLatin1String(kPackagedUdevRule), installed);
}

QString translated(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

QStringList uiLanguages(const Getenv& getenv) {
    const auto variable = [&getenv](const char* name) {
        const char* value = getenv(name);
        return QString::fromLocal8Bit(value ? value : "");
    };
    QString locale;
    // A variable that is set but empty counts as unset: LC_ALL="" with LANG="de_DE.UTF-8" ends on
    // LANG's value.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.isEmpty()) break;
    }
    // Qt's own list (QLocale::system().uiLanguages()) takes LANGUAGE under C
    // too and is read once per process; gettext programs, and so the rest of
    // the user's desktop, stay English there.
    if (locale.isEmpty() || locale == QLatin1String("C") ||
        locale.startsWith(QLatin1String("C.")) || locale == QLatin1String("POSIX"))
        return {};
    QStringList wanted = variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The locale goes last, as the fallback: LANGUAGE="de:fr" with LANG="ja_JP.UTF-8" gives de,
    // fr, ja_JP.
    wanted << locale;
    QStringList languages;
    for (QString name : wanted) {
        // Duplicates are checked after cutting, because "de_DE.UTF-8" and "de_DE@euro" both become
        // "de_DE".
        name = name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
        if (!name.isEmpty() && !languages.contains(name)) languages << name;
    }
    return languages;
}

Translations::Translations()
    : Translations(uiLanguages([](const char* name) { return std::getenv(name); })) {}

Translations::Translations(const QStringList& languages) : failureTexts_(failureText) {
    for (const QString& language : languages) {
        if (isEnglish(language)) return;
        auto updater = std::make_unique<QTranslator>();
        // load() also tries shorter names, cutting at underscores, so "de_DE" can be served by a
        // file for "de". That is why language_ is taken from the loaded file and not from the
        // request.
        if (!updater->load(QStringLiteral("zorvik-updater_") + language, QLatin1String(kEmbedded)))
            continue;
        language_ = updater->language();
        updater_ = std::move(updater);
        QCoreApplication::installTranslator(updater_.get());
        // Missing (qt6-translations-l10n is only recommended): the buttons
        // stay English.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + language,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            qt_ = std::move(qt);
            QCoreApplication::installTranslator(qt_.get());
        }
        return;
    }
}

Translations::~Translations() {
    // The members are freed after this body, so the application drops its pointers while the
    // translators still exist.
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
    if (updater_) QCoreApplication::removeTranslator(updater_.get());
}

QString claimedElsewhereText(uint8_t target, const std::optional<platform::ClaimHolder>& holder,
                             uid_t self) {
    const texts::TargetTexts& lines = texts::of(target);
    if (!holder) return translated(lines.claimedUnknown);
    const QString program = plainText(
        QString::fromStdString(holder->program.empty() ? std::string("?") : holder->program));
    // Tested before isUpdater(), so an updater run by another user gets the text that names the
    // user. The arguments go into one arg() call, which fills the places in a single pass: a "%1"
    // inside a program's name stays as it is.
    if (holder->uid != self)
        return translated(lines.claimedByUser)
            .arg(QString::number(holder->pid), program,
                 plainText(QString::fromStdString(holder->userText())));
    if (holder->isUpdater()) return translated(lines.claimedElsewhere).arg(holder->pid);
    return translated(lines.claimedByProgram).arg(QString::number(holder->pid), program);
}

QString plainText(const QString& text) {
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        // One character replaces one, so the length stays: ESC (0x1B) becomes "?", while 0xA0 and
        // above pass.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = QLatin1Char('?');
    }
    return plain;
}

}  // namespace control
