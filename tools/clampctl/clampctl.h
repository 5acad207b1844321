#pragma once

// The clampctl program: one subcommand per run, on one unit or a list of
// units, in words or as JSON. run() parses, acts and returns the exit status.

#include "linksettings.h"
#include "unitresult.h"

#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class Console;
class DriveLink;
namespace TrafficTrace {
class TraceRecorder;
}

class ClampCtl
{
public:
    ClampCtl();
    ~ClampCtl();

    int run(const QStringList &arguments);

private:
    struct Command
    {
        QString name;
        QString syntax; // positional arguments as the help shows them
        QString summary;
        QString details; // more words and examples for `clampctl COMMAND --help`
        int minArgs;
        int maxArgs; // -1: any number
    };

    static const QList<Command> &commands();
    static QString generalHelp();
    void addOptions(const QString &command);
    QString commandHelp(const Command &command);
    bool readLinkOptions(QString &why);
    bool readUnitOptions(QString &why);

    int runCommand(const QStringList &arguments);
    bool openTrace(QString &why);
    int closeTrace(int status);
    int runScan();
    int runPorts();
    int runFlash();
    int runRecord();
    // Runs action on each unit in turn with the summary table of a list.
    int forEachUnit(const std::function<UnitResult(DriveLink &, int)> &action);
    int usage(const QString &why);

    // The action of each per-unit command, or null with the reason (exit status 2).
    std::function<UnitResult(DriveLink &, int)> unitAction(QString &why, int &status);
    std::function<UnitResult(DriveLink &, int)> restoreAction(QString &why, int &status);

    QCommandLineParser m_parser;
    std::unique_ptr<Console> m_console;
    QString m_command;
    QStringList m_args;
    LinkSettings m_link;
    QList<LinkSettings> m_scanLines;
    QList<int> m_units;
    bool m_unitList = false;
    bool m_json = false;
    bool m_statusToStderr = false; // standard output carries a file
    std::unique_ptr<TrafficTrace::TraceRecorder> m_trace; // --trace: every frame of the command
};
