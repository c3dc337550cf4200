#include "cli/cli.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <memory>

#include "cli/options.h"
#include "cli/session.h"
#include "cli/verbose.h"
#include "control/debug_output.h"
#include "control/translations.h"
#include "platform/diagnostics.h"
#include "platform/version_data.h"
#include "update/image_store.h"

namespace cli {

int run(const QStringList& args, const Streams& streams, const Limits& limits) {
    // A core application: the translators need one from the first line on,
    // and the workers' notifications an event loop. No display.
    static int appArgc = 1;
    static char appName[] = "zorvik-updater";
    static char* appArgv[] = {appName, nullptr};
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QCoreApplication>(appArgc, appArgv);
    const control::Translations translations;

    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.isEmpty()) {
        std::fprintf(
            streams.err, "zorvik-updater: %s\n%s\n", parsed.error.toUtf8().constData(),
            control::translated(QT_TRANSLATE_NOOP("zorvik", "Try 'zorvik-updater --help'."))
                .toUtf8()
                .constData());
        return kUsage;
    }
    const Options& options = parsed.options;

    VersionData version;
    const bool haveVersion = readVersionData("/proc/self/exe", version);
    if (options.command == Options::Help) {
        std::fputs(usage().toUtf8().constData(), streams.out);
        return kOk;
    }
    if (options.command == Options::Version) {
        if (haveVersion) {
            std::fprintf(streams.out, "zorvik-updater %u.%u.%u.%u%s\n", version.fileVersion[0],
                         version.fileVersion[1], version.fileVersion[2], version.fileVersion[3],
                         update::placeholderImages() ? " (placeholder firmware images)" : "");
        } else {
            std::fputs("zorvik-updater (built without version data)\n", streams.out);
        }
        return kOk;
    }

    // Both outlive the session, whose workers log until they are joined.
    const VerboseOutput verbose(options.verbose, streams.err);
    const platform::WarningSinkInstall warnings(control::warningAsDebug);
    Session session(streams, haveVersion ? announcedVersions(version) : AnnouncedVersions{},
                    limits.restartMs);
    if (options.command == Options::List) return session.list(options.json);
    return session.update(options.target, {options.force, options.allowOlder});
}

int main(int argc, char** argv) {
    // A reader that goes away (`| head -n 1`) must not end the process in the
    // middle of an update: failed writes are ConsoleStream's to drop.
    ::signal(SIGPIPE, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Streams streams;
    streams.outIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    return run(args, streams);
}

}  // namespace cli

int control::commandLineMain(int argc, char** argv) {
    return cli::main(argc, argv);
}
