#pragma once

#include <QList>
#include <QString>

// Finding and ending processes of this user by program file name.
namespace Platform::ProcessList {

// IDs of this user's running processes whose program file is named exactly
// name (case-sensitive).
QList<qint64> findByName(const QString &name);

// Whether the process is still running.
bool isRunning(qint64 pid);

// Asks the process to end and waits up to graceMs for it; true when it ended
// in that time, false also when it could not be asked (not ours, not there).
bool askToEnd(qint64 pid, int graceMs);

// Ends the process and every process it started, at once, without waiting.
void kill(qint64 pid);

} // namespace Platform::ProcessList
