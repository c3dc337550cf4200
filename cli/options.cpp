#include "cli/options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <optional>

#include "control/translations.h"

namespace cli {

namespace {

std::optional<UpdateTarget> targetNamed(const QString& name) {
    if (name == QLatin1String("mouse")) return Mouse;
    if (name == QLatin1String("dongle")) return Dongle;
    return std::nullopt;
}

// How an option was written on the command line, from the name the parser
// reports: one letter was a short option (also when combined, as in -vx).
QString spelled(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Whether the parser's errors come in Qt's own English: no installed
// translator (qtbase_*, see control::Translations) answers for the parser.
bool parserSpeaksEnglish() {
    static constexpr char kProbe[] = "Unexpected value after '%1'.";
    return QCoreApplication::translate("QCommandLineParser", kProbe) == QLatin1String(kProbe);
}

}  // namespace

// The user texts here are marked for lupdate in the context of
// control/texts.h. Options, their values (mouse, dongle) and the exit
// statuses' numbers stay as they are in every language.
using control::translated;

QString usage() {
    //: The --help text. Keep the options, "mouse|dongle", QT_LOGGING_RULES=... and the
    //: numbers of the exit statuses as they are; the columns may move.
    return translated(QT_TRANSLATE_NOOP(
        "zorvik",
        "Usage: zorvik-updater [OPTION]...\n"
        "Without an option the updater opens its window.\n"
        "\n"
        "  --list                 list the connected mice and dongles with their firmware\n"
        "  --json                 with --list: the same as a JSON array\n"
        "  --update mouse|dongle  update the firmware of the mouse or of the dongle\n"
        "  --force                with --update: rewrite the version the device runs\n"
        "  --allow-older          with --update: write over a newer version on the device\n"
        "  -v, --verbose          print debug output on stderr\n"
        "  -V, --version          print the updater's version\n"
        "  -h, --help             print this help\n"
        "\n"
        "The window prints the same debug output when it is started with\n"
        "QT_LOGGING_RULES=\"zorvik.debug.debug=true\" in the environment.\n"
        "\n"
        "Exit status: 0 done, or nothing to do; 1 the update failed; 2 wrong usage, or\n"
        "no display for the window; 3 no device; 4 a device is there but cannot be\n"
        "opened (udev rule missing); 5 two or more devices of the target; 6 the device\n"
        "did not come back with the new firmware; 7 the device runs a newer version\n"
        "(see --allow-older); 8 another program is updating the device;\n"
        "130 interrupted.\n"));
}

ParsedOptions parseOptions(const QStringList& args) {
    QCommandLineParser parser;
    // GNU style: -vV is -v -V. No option takes a value after a single dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")});
    const QCommandLineOption list(QStringLiteral("list"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption update(QStringLiteral("update"), QString(), QStringLiteral("device"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption allowOlder(QStringLiteral("allow-older"));
    const QCommandLineOption verbose(QStringList{QStringLiteral("v"), QStringLiteral("verbose")});
    parser.addOptions({help, version, list, json, update, force, allowOlder, verbose});

    ParsedOptions parsed;
    const auto fail = [&parsed](const QString& error) {
        parsed.error = error;
        return parsed;
    };
    // The parser skips the first argument, the program's name.
    if (!parser.parse(QStringList(QStringLiteral("zorvik-updater")) + args)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(translated(QT_TRANSLATE_NOOP("zorvik", "unknown option '%1'"))
                            .arg(spelled(parser.unknownOptionNames().constFirst())));
        if (args.constLast() == QLatin1String("--update"))
            return fail(translated(
                QT_TRANSLATE_NOOP("zorvik", "--update needs a device: mouse or dongle")));
        // A value given to an option without one, e.g. --list=x: the parser's
        // own words ("Unexpected value after '--list'."), as one of our lines.
        // Only Qt's English is lowercased: in German the first word is
        // usually a noun.
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) error.chop(1);
        if (!error.isEmpty() && parserSpeaksEnglish()) error[0] = error[0].toLower();
        return fail(error);
    }

    std::optional<Options::Command> command;
    for (const auto& [option, named] :
         {std::pair{&help, Options::Help}, std::pair{&version, Options::Version},
          std::pair{&list, Options::List}, std::pair{&update, Options::Update}}) {
        if (!parser.isSet(*option)) continue;
        if (command)
            return fail(translated(QT_TRANSLATE_NOOP(
                "zorvik", "give only one of --list, --update, --version and --help")));
        command = named;
    }

    Options& options = parsed.options;
    if (command == Options::Update) {
        QStringList names = parser.values(update);
        names.removeDuplicates();
        if (names.size() > 1)
            return fail(translated(QT_TRANSLATE_NOOP("zorvik", "--update: give one device, not %1"))
                            .arg(names.join(
                                //: Joins the devices named: "not mouse and dongle".
                                translated(QT_TRANSLATE_NOOP("zorvik", " and ")))));
        const QString& name = names.constFirst();
        const std::optional<UpdateTarget> target = targetNamed(name);
        if (!target)
            return fail(
                name.isEmpty()
                    ? translated(
                          QT_TRANSLATE_NOOP("zorvik", "--update needs a device: mouse or dongle"))
                    : translated(QT_TRANSLATE_NOOP(
                                     "zorvik", "--update: unknown device '%1' (mouse or dongle)"))
                          .arg(name));
        options.target = *target;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(translated(QT_TRANSLATE_NOOP("zorvik", "unexpected argument '%1'"))
                        .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(json) && command != Options::List)
        return fail(translated(QT_TRANSLATE_NOOP("zorvik", "--json goes with --list")));
    for (const QCommandLineOption* updateOnly : {&force, &allowOlder})
        if (parser.isSet(*updateOnly) && command != Options::Update)
            return fail(translated(QT_TRANSLATE_NOOP("zorvik", "%1 goes with --update"))
                            .arg(spelled(updateOnly->names().constFirst())));
    if (!command) return fail(translated(QT_TRANSLATE_NOOP("zorvik", "no command given")));

    options.command = *command;
    options.json = parser.isSet(json);
    options.force = parser.isSet(force);
    options.allowOlder = parser.isSet(allowOlder);
    options.verbose = parser.isSet(verbose);
    return parsed;
}

}  // namespace cli
