/*
 * Lists, tests and ends processes: on Windows through a Toolhelp snapshot, process handles and
 * taskkill, elsewhere by reading /proc and sending signals. askToEnd sends a polite request, then
 * polls isRunning until a deadline. kill ends a whole tree; on Unix the tree is built by mapping
 * each process's parent from /proc/<pid>/stat. The Unix side sends signals only to processes whose
 * /proc entry belongs to the current user, and treats zombies as ended.
 */
#include "processlist.h"

#include <QDeadlineTimer>
#include <QMultiHash>
#include <QThread>

#ifdef Q_OS_WIN
#include <tlhelp32.h>
#include <windows.h>
#else
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform::ProcessList {

namespace {

bool waitUntilEnded(qint64 pid, int graceMs)
{
    // Polls every 10 ms; a graceMs of 0 allows one check, and -1 makes the deadline never expire.
    QDeadlineTimer deadline(graceMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    // Also true when the process was gone before the first check.
    return true;
}

#ifndef Q_OS_WIN

struct ProcStat
{
    char state = 0;
    qint64 parent = 0;
};

// The state and parent from /proc/<pid>/stat; the name field may hold spaces
// and parentheses, so the fields are read after its last ')'.
bool readStat(qint64 pid, ProcStat *stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // For "1234 (a) b) S 1 ..." the last ')' closes the name, and the state starts two bytes after
    // it, past the space.
    const int end = text.lastIndexOf(')');
    if (end < 0)
        return false;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return false;
    // The state letter, such as R, S or Z; the parent pid is the next field.
    stat->state = fields.at(0).at(0);
    stat->parent = fields.at(1).toLongLong();
    return true;
}

bool ownedByUs(qint64 pid)
{
    struct stat info
    {
    };
    // The owner of the process's /proc directory is compared with this process's user; a vanished
    // process fails stat and counts as not ours.
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) == 0
        && info.st_uid == ::getuid();
}

// The file name of the process's program; the short command name when the
// program link cannot be read.
QString programName(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!target.isEmpty()) {
        const QString deleted = QStringLiteral(" (deleted)");
        // The kernel appends " (deleted)" to the link when the program file was removed or
        // replaced, so it is cut before taking the file name.
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    // comm ends with a newline and the kernel truncates it to 15 characters, so a longer program
    // name never matches here.
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QList<qint64> allProcesses()
{
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Non-numeric entries such as self or sys fail the conversion and are skipped.
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid > 0)
            pids.append(pid);
    }
    return pids;
}

void collectDescendants(qint64 pid, const QMultiHash<qint64, qint64> &children, QList<qint64> *out)
{
    for (qint64 child : children.values(pid)) {
        // Skipping pids already listed ends the recursion even if the parent map, read from a
        // changing process list, forms a loop.
        if (!out->contains(child)) {
            out->append(child);
            collectDescendants(child, children, out);
        }
    }
}

#endif

} // namespace

#ifdef Q_OS_WIN

QList<qint64> findByName(const QString &name)
{
    QList<qint64> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    // Only the program file name is compared, case-sensitively: "App.exe" does not match
    // "app.exe".
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (QString::fromWCharArray(entry.szExeFile) == name)
            pids.append(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return pids;
}

bool isRunning(qint64 pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return false;
    DWORD code = 0;
    // OpenProcess fails for a pid that no longer exists or cannot be queried, and both count as
    // not running.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

bool askToEnd(qint64 pid, int graceMs)
{
    if (pid <= 0)
        return false;
    // Without /F taskkill asks the process's windows to close.
    WinExec(QStringLiteral("taskkill /PID %1 /T").arg(pid).toLocal8Bit().constData(), SW_HIDE);
    // WinExec returns before taskkill has finished, so the wait covers both the tool running and
    // the process closing.
    return waitUntilEnded(pid, graceMs);
}

void kill(qint64 pid)
{
    // /T takes the child processes along; nothing waits for or checks the result.
    WinExec(QStringLiteral("taskkill /F /PID %1 /T").arg(pid).toLocal8Bit().constData(), SW_HIDE);
}

#else

QList<qint64> findByName(const QString &name)
{
    QList<qint64> pids;
    for (qint64 pid : allProcesses()) {
        ProcStat stat;
        // Zombies are left out because they have ended and only wait to be reaped.
        if (ownedByUs(pid) && readStat(pid, &stat) && stat.state != 'Z' && programName(pid) == name)
            pids.append(pid);
    }
    return pids;
}

bool isRunning(qint64 pid)
{
    ProcStat stat;
    return pid > 0 && readStat(pid, &stat) && stat.state != 'Z';
}

bool askToEnd(qint64 pid, int graceMs)
{
    // A send failure, for example a vanished pid, returns false without waiting.
    if (pid <= 0 || !ownedByUs(pid) || ::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    return waitUntilEnded(pid, graceMs);
}

void kill(qint64 pid)
{
    if (pid <= 0 || !ownedByUs(pid))
        return;
    // Maps each parent pid to its children in one pass over /proc; processes started after this
    // pass are not included.
    QMultiHash<qint64, qint64> children;
    for (qint64 other : allProcesses()) {
        ProcStat stat;
        if (readStat(other, &stat))
            children.insert(stat.parent, other);
    }
    // The root comes first, so SIGKILL reaches the process before its descendants.
    QList<qint64> tree { pid };
    collectDescendants(pid, children, &tree);
    for (qint64 member : tree) {
        // Each member is checked again, so a descendant running as another user is skipped.
        if (ownedByUs(member))
            ::kill(pid_t(member), SIGKILL);
    }
}

#endif

} // namespace Platform::ProcessList
