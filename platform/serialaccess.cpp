/*
 * Explains why a serial device cannot be opened and turns that into a message for the user.
 * diagnoseSerialAccess stats the device and opens it briefly, records a permission problem
 * together with the owning group, and on Linux searches /proc for another process holding it.
 * serialAccessAdvice maps the resulting SerialAccessProblem to one of several translated texts. A
 * missing device, or one that opens with no other holder found, yields kind None and an empty
 * message.
 */
#include "serialaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform {

namespace {

#ifdef Q_OS_LINUX
QStringList processIds()
{
    return QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The first other process with the device open, found through /proc.
SerialAccessProblem findHolder(SerialAccessProblem problem)
{
    // Resolving symlinks lets a device given through a link match the fd links, which name the
    // real node.
    const QString target = QFileInfo(problem.device).canonicalFilePath();
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString &entry : processIds()) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Skipping this process keeps its own open descriptors from being reported as a holder.
        if (!isPid || pid == self)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // Other users' fd directories cannot be read and list nothing, so only holders of this
        // user can be found.
        const QStringList links = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &link : links) {
            if (QFile::symLinkTarget(fds.filePath(link)) != target)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                problem.holder = QString::fromLocal8Bit(comm.readAll()).trimmed();
            problem.holderPid = pid;
            problem.kind = SerialAccessProblem::Busy;
            return problem;
        }
    }
    return problem;
}

// ModemManager runs as root: an ordinary user cannot see which ports it holds,
// only that it runs.
bool modemManagerRuns()
{
    for (const QString &entry : processIds()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        // comm is truncated to 15 characters; "ModemManager" has 12, so it matches in full.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ModemManager")
            return true;
    }
    return false;
}
#endif

// Joining root would give the user the whole machine, and a group without a
// name cannot be joined: access to such a device is the administrator's call.
bool groupIsJoinable(const QString &group)
{
    return !group.isEmpty() && group != QLatin1String("root") && group != QLatin1String("nogroup");
}

} // namespace

SerialAccessProblem diagnoseSerialAccess(const QString &devicePath)
{
    SerialAccessProblem problem;
    problem.device = devicePath;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(devicePath);
    struct stat info
    {
    };
    // A missing device or an empty path returns kind None: there is nothing to diagnose.
    if (devicePath.isEmpty() || ::stat(path.constData(), &info) != 0)
        return problem;

    // O_NONBLOCK keeps the open from waiting on the line, O_NOCTTY keeps the port from becoming
    // the controlling terminal; the descriptor is closed at once, only the error counts.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // errno is taken right after open, before close can change it.
    const int openError = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);

    // Permission failures return at once, without searching for holders.
    if (openError == EACCES || openError == EPERM) {
        problem.kind = SerialAccessProblem::NoPermission;
        // The gid is kept as well, so the advice can still identify a group that has no name.
        problem.groupId = info.st_gid;
        // getgrgid returns null for a gid without an entry, leaving the group name empty.
        if (const struct group *owner = ::getgrgid(info.st_gid))
            problem.group = QString::fromLocal8Bit(owner->gr_name);
        return problem;
    }
#ifdef Q_OS_LINUX
    // Runs also when open succeeded: the port may still be open in another program, and a holder
    // found then marks it Busy.
    problem = findHolder(problem);
#endif
    // EBUSY with no holder found, such as one of another user whose descriptors are unreadable;
    // only then is ModemManager looked for.
    if (problem.kind == SerialAccessProblem::None && openError == EBUSY) {
        problem.kind = SerialAccessProblem::Busy;
#ifdef Q_OS_LINUX
        problem.modemManagerRuns = modemManagerRuns();
#endif
    }
#endif
    return problem;
}

QString serialAccessAdvice(const SerialAccessProblem &problem)
{
    switch (problem.kind) {
    case SerialAccessProblem::None:
        break;
    case SerialAccessProblem::NoPermission:
        // For root, nogroup or an unnamed group no usermod command is offered, and the numeric gid
        // is shown when the name is empty.
        if (!groupIsJoinable(problem.group))
            return QCoreApplication::translate("SerialAccess",
                                               "No permission to open %1 (group \"%2\"): ask your "
                                               "administrator to give you access to it.")
                .arg(problem.device,
                     problem.group.isEmpty() ? QString::number(problem.groupId) : problem.group);
        // Short enough for one status-bar line at the window's opening size.
        return QCoreApplication::translate(
                   "SerialAccess",
                   "No permission to open %1 (group \"%2\"): add your user to it with "
                   "\"sudo usermod -aG %2 $USER\", then log in again.")
            .arg(problem.device, problem.group);
    case SerialAccessProblem::Busy:
        // Unknown holder with ModemManager running, unknown holder otherwise, then a named holder
        // with its pid.
        if (problem.holder.isEmpty() && problem.modemManagerRuns)
            return QCoreApplication::translate(
                       "SerialAccess",
                       "%1 is busy: another program has it open. ModemManager often "
                       "takes serial ports: \"sudo systemctl stop ModemManager\", then "
                       "try again.")
                .arg(problem.device);
        if (problem.holder.isEmpty())
            return QCoreApplication::translate(
                       "SerialAccess",
                       "%1 is busy: another program has it open. Close that program and try again.")
                .arg(problem.device);
        return QCoreApplication::translate("SerialAccess",
                                           "%1 is busy: %2 (process %3) holds it. Close that program and try "
                                           "again; for ModemManager: \"sudo systemctl stop ModemManager\".")
            .arg(problem.device, problem.holder)
            .arg(problem.holderPid);
    }
    // Reached for None, giving an empty string that callers can test with isEmpty().
    return QString();
}

QString serialAccessAdvice(const QString &devicePath)
{
    // Diagnoses and advises in one call; like diagnoseSerialAccess it opens the device briefly.
    return serialAccessAdvice(diagnoseSerialAccess(devicePath));
}

} // namespace Platform
