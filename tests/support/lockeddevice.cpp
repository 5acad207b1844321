/*
 * Makes a pseudo-terminal whose slave side this process cannot open, so a test can exercise a
 * serial port it has no permission for. Under root the slave goes to user nobody and a group (the
 * one given by number, else "dialout"), mode 0660, and the process then gives up both
 * permission-override capabilities; otherwise the slave just gets mode 0. The constructor then
 * records the slave's group and tries to open it, and sets the path only when that open fails. The
 * master stays open for the object's lifetime, and the destructor closes it.
 */
#include "lockeddevice.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool dropPermissionOverride(QString *why)
{
    // Dropping these from the bounding set is permanent for this process, and it also stops
    // programs it later execs from regaining them.
    for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH }) {
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
            *why = QStringLiteral("PR_CAPBSET_DROP: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    __user_cap_header_struct header {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        *why = QStringLiteral("capget: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Both capabilities number below 32, so only the first 32-bit word of the capability data
    // needs masking.
    const quint32 mask = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    data[0].effective &= mask;
    data[0].permitted &= mask;
    data[0].inheritable &= mask;
    if (::syscall(SYS_capset, &header, data) != 0) {
        *why = QStringLiteral("capset: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

LockedDevice::LockedDevice(qint64 groupId)
{
    // Only root can chown the slave to an arbitrary group, so a non-root caller asking for one
    // fails here.
    if (groupId >= 0 && ::geteuid() != 0) {
        why = QStringLiteral("only root can give a device to group %1").arg(groupId);
        return;
    }
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps started children from inheriting the master.
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        why = QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    const QByteArray path = QFile::encodeName(slave);

    if (::geteuid() == 0) {
        // Owned by nobody, open to a group root is not in: what a USB serial
        // adapter looks like to a user outside "dialout".
        const struct group *dialout = ::getgrnam("dialout");
        // A given id is used as it is; with -1 the gid of "dialout" is used when that group
        // exists.
        const gid_t gid = groupId >= 0 ? gid_t(groupId) : dialout ? dialout->gr_gid : 20;
        if (::chown(path.constData(), 65534, gid) != 0 || ::chmod(path.constData(), 0660) != 0
            || !dropPermissionOverride(&why)) {
            // When why is still empty, chown or chmod failed and errno still describes it;
            // dropPermissionOverride fills in why itself.
            if (why.isEmpty())
                why = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
    } else if (::chmod(path.constData(), 0) != 0) {
        why = QStringLiteral("chmod: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }

    struct stat info
    {
    };
    ::stat(path.constData(), &info);
    const struct group *owner = ::getgrgid(info.st_gid);
    groupName = owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(info.st_gid);

    // O_NONBLOCK keeps the probe from hanging on the terminal; a successful open means the lock
    // did not take effect.
    const int probe = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe >= 0) {
        ::close(probe);
        why = QStringLiteral("%1 still opens; the test cannot lock it").arg(slave);
        return;
    }
    // This is only reached after the probe has failed, so isValid() is false after every earlier
    // return.
    devicePath = slave;
}

LockedDevice::~LockedDevice()
{
    if (master >= 0)
        ::close(master);
}
