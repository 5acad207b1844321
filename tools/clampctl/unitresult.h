#pragma once

#include "exitcodes.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What one action on one unit came to: the lines shown to a person, the same
// as data for --json, and the exit status with the failure in plain words.
struct UnitResult
{
    int exitCode = ExitCode::Ok;
    QString error;
    QStringList lines;
    QJsonObject data;

    bool ok() const { return exitCode == ExitCode::Ok; }
    static UnitResult failure(int code, const QString &why)
    {
        UnitResult result;
        result.exitCode = code;
        result.error = why;
        return result;
    }
};
