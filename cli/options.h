// The command line's options and its usage text.
#pragma once

#include <QString>
#include <QStringList>

#include "worker/messages.h"

namespace cli {

struct Options {
    enum Command { Help, Version, List, Update };
    Command command = Help;
    bool json = false;            // --list --json
    UpdateTarget target = Mouse;  // --update
    bool force = false;           // --update: write the version the device already runs
    bool allowOlder = false;      // --update: write over a newer version
    bool verbose = false;         // the debug category on stderr
};

struct ParsedOptions {
    Options options;
    QString error;  // one line, empty when the arguments were understood
};

ParsedOptions parseOptions(const QStringList& args);

QString usage();

}  // namespace cli
