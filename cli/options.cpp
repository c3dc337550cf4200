#include "cli/options.h"

#include <optional>

namespace cli {

namespace {

std::optional<UpdateTarget> targetNamed(const QString& name) {
    if (name == QLatin1String("mouse")) return Mouse;
    if (name == QLatin1String("dongle")) return Dongle;
    return std::nullopt;
}

}  // namespace

QString usage() {
    return QStringLiteral(
        "Usage: zorvik-updater [OPTION]\n"
        "Without an option the updater opens its window.\n"
        "\n"
        "  --list                 list the connected mice and dongles with their firmware\n"
        "  --list --json          the same as a JSON array\n"
        "  --update mouse|dongle  update the firmware of the mouse or of the dongle\n"
        "  -V, --version          print the updater's version\n"
        "  -h, --help             print this help\n"
        "\n"
        "Exit status: 0 done; 1 the update failed; 2 wrong usage, or no display for the\n"
        "window; 3 no device; 4 a device is there but cannot be opened (udev rule\n"
        "missing); 5 two or more devices of the target; 6 the device did not come back\n"
        "with the new firmware; 130 interrupted.\n");
}

ParsedOptions parseOptions(const QStringList& args) {
    ParsedOptions parsed;
    std::optional<Options::Command> command;
    bool json = false;
    const auto fail = [&parsed](const QString& error) {
        parsed.error = error;
        return parsed;
    };
    const auto setCommand = [&command](Options::Command wanted) {
        if (command && *command != wanted) return false;
        command = wanted;
        return true;
    };
    const QString conflict =
        QStringLiteral("give only one of --list, --update, --version and --help");

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            if (!setCommand(Options::Help)) return fail(conflict);
        } else if (arg == QLatin1String("-V") || arg == QLatin1String("--version")) {
            if (!setCommand(Options::Version)) return fail(conflict);
        } else if (arg == QLatin1String("--list")) {
            if (!setCommand(Options::List)) return fail(conflict);
        } else if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--update") || arg.startsWith(QLatin1String("--update="))) {
            if (!setCommand(Options::Update)) return fail(conflict);
            QString name;
            if (arg.contains(QLatin1Char('='))) {
                name = arg.section(QLatin1Char('='), 1);
            } else if (i + 1 < args.size()) {
                name = args[++i];
            }
            const std::optional<UpdateTarget> target = targetNamed(name);
            if (!target)
                return fail(name.isEmpty()
                                ? QStringLiteral("--update needs a device: mouse or dongle")
                                : QStringLiteral("--update: unknown device '%1' (mouse or dongle)")
                                      .arg(name));
            parsed.options.target = *target;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(arg));
        }
    }
    if (json && command != Options::List) return fail(QStringLiteral("--json goes with --list"));
    if (!command) return fail(QStringLiteral("no command given"));
    parsed.options.command = *command;
    parsed.options.json = json;
    return parsed;
}

}  // namespace cli
