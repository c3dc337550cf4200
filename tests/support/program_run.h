// Runs a program to its end for a test, with a bound: one that does not end
// is killed and fails the test instead of stalling the suite.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

struct ProgramRun {
    int code = -1;  // -1 when it crashed or did not end
    QProcess::ExitStatus status = QProcess::CrashExit;
    std::string out;
    std::string err;
    QString outText() const { return QString::fromStdString(out); }
    QString errText() const { return QString::fromStdString(err); }
};

inline ProgramRun runProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
        return run;
    }
    run.status = process.exitStatus();
    run.code = run.status == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
