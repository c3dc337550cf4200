#include "cli/verbose.h"

#include <QString>

namespace cli {

namespace {

// Qt's filter and handler are plain functions: the run's state lives here,
// set before the workers start and reset after they are joined.
std::FILE* debugStream = nullptr;
QLoggingCategory::CategoryFilter chainedFilter = nullptr;
QtMessageHandler chainedHandler = nullptr;

bool isDebugCategory(const char* name) {
    // By name: the filter also runs while the category itself is being made.
    return name && qstrcmp(name, platform::kDebugCategory) == 0;
}

void enableDebug(QLoggingCategory* category) {
    if (chainedFilter) chainedFilter(category);
    if (isDebugCategory(category->categoryName())) category->setEnabled(QtDebugMsg, true);
}

void writeDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isDebugCategory(context.category) || !chainedHandler) {
        std::fprintf(debugStream, "%s\n",
                     qFormatLogMessage(type, context, message).toUtf8().constData());
        std::fflush(debugStream);
        return;
    }
    chainedHandler(type, context, message);
}

}  // namespace

VerboseOutput::VerboseOutput(bool on, std::FILE* err) : on_(on) {
    if (!on_) return;
    debugStream = err;
    previousHandler_ = qInstallMessageHandler(writeDebug);
    chainedHandler = previousHandler_;
    // Runs the filter over every category at once, so the rules' verdict
    // is overridden before anything is logged.
    chainedFilter = QLoggingCategory::installFilter(enableDebug);
    previousFilter_ = chainedFilter;
}

VerboseOutput::~VerboseOutput() {
    if (!on_) return;
    QLoggingCategory::installFilter(previousFilter_);
    qInstallMessageHandler(previousHandler_);
    chainedFilter = nullptr;
    chainedHandler = nullptr;
    debugStream = nullptr;
}

}  // namespace cli
