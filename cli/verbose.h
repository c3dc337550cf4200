// -v, --verbose: the updater's debug category on the command line's error
// stream for one run. The window gets the same lines from Qt's own rules
// (QT_LOGGING_RULES="zorvik.debug.debug=true").
#pragma once

#include <QLoggingCategory>
#include <cstdio>

#include "platform/debug_log.h"

namespace cli {

// While it lives (and only when `on`), debug lines of the category are
// enabled whatever the logging rules say and go to `err`. Everything else
// keeps its usual handling.
class VerboseOutput {
public:
    VerboseOutput(bool on, std::FILE* err);
    ~VerboseOutput();
    VerboseOutput(const VerboseOutput&) = delete;
    VerboseOutput& operator=(const VerboseOutput&) = delete;

private:
    bool on_;
    QLoggingCategory::CategoryFilter previousFilter_ = nullptr;
    QtMessageHandler previousHandler_ = nullptr;
};

}  // namespace cli
