/*
 * Runs clampctl as a separate process, found through the CLAMPDESK_BIN_DIR environment variable,
 * optionally feeding it standard input. It keeps the exit code and both output streams for the
 * caller, and json() parses standard output as one JSON object.
 */
#pragma once

// Runs the clampctl program as a process and keeps what it printed.

#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

struct ClampCtlRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }

    static QString program()
    {
        return QDir(qEnvironmentVariable("CLAMPDESK_BIN_DIR")).filePath(QStringLiteral("clampctl"));
    }

    static ClampCtlRun start(const QStringList &args, int timeoutMs = 30000, const QByteArray &input = {})
    {
        QProcess process;
        process.start(program(), args);
        if (!input.isEmpty())
            process.write(input);
        // Closing the write channel gives the program end of input even when nothing was written.
        process.closeWriteChannel();
        ClampCtlRun run;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
        // A crash, or a run killed after the timeout, leaves exitCode at -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
};
