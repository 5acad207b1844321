#pragma once

#include <QString>

namespace Platform {

// Why a serial device could not be opened, as far as this process can tell:
// no permission (the device's group names who may; empty when that group has
// no name, only its number), or busy (another program
// holds it; named when it can be found).
struct SerialAccessProblem
{
    enum Kind
    {
        None,
        NoPermission,
        Busy
    };

    Kind kind = None;
    QString device;
    QString group;
    qint64 groupId = -1;
    QString holder;
    qint64 holderPid = 0;
    bool modemManagerRuns = false;
};

// Looks at a device that just failed to open. Opens it briefly itself, so call
// it only after an open has failed.
SerialAccessProblem diagnoseSerialAccess(const QString &devicePath);

// What the engineer can do about it, in the words of the current language; empty for None.
QString serialAccessAdvice(const SerialAccessProblem &problem);

// Both in one step: the advice for a device that just failed to open, or empty.
QString serialAccessAdvice(const QString &devicePath);

} // namespace Platform
