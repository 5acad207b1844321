/*
 * Checks how the platform layer works out why a serial device can't be opened, and the advice text
 * it builds from that. A pseudo-terminal pair made by Pty supplies a real, openable tty path. A
 * child shell holding that path open gives the busy case, and LockedDevice gives the no-permission
 * case. Hand-built SerialAccessProblem values then pin down the exact advice wording for each kind
 * of group.
 */
#include "lockeddevice.h"
#include "serialaccess.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using Platform::SerialAccessProblem;

class TestSerialAccess : public QObject
{
    Q_OBJECT

private slots:
    void freeAndMissingDevicesHaveNoProblem();
    void heldDeviceNamesItsHolder();
    void deviceWithoutPermissionNamesItsGroup();
    void noPermissionAdviceByGroup_data();
    void noPermissionAdviceByGroup();
};

namespace {

// The master descriptor is held for the object's lifetime, keeping the slave path alive; slave
// stays empty if any of the three setup calls fails, which each test checks first.
struct Pty
{
    int master = -1;
    QString slave;
    Pty()
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_CLOEXEC
        // keeps the master out of child processes such as the holder shell.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

} // namespace

void TestSerialAccess::freeAndMissingDevicesHaveNoProblem()
{
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    // A free tty and a path that doesn't exist both count as no problem, and no problem gives
    // empty advice.
    QCOMPARE(Platform::diagnoseSerialAccess(pty.slave).kind, SerialAccessProblem::None);
    QCOMPARE(Platform::diagnoseSerialAccess(QStringLiteral("/dev/ttyClampdeskNone")).kind,
             SerialAccessProblem::None);
    QVERIFY(Platform::serialAccessAdvice(pty.slave).isEmpty());
}

void TestSerialAccess::heldDeviceNamesItsHolder()
{
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    QProcess holder;
    // The shell opens the slave as standard input, and exec then replaces the shell with sleep in
    // the same process, so the holder's name is sleep and its PID is the one QProcess reports.
    holder.start(QStringLiteral("sh"),
                 { QStringLiteral("-c"), QStringLiteral("exec sleep 30 <%1").arg(pty.slave) });
    QVERIFY(holder.waitForStarted());
    // The shell's redirection has opened the device once the program is sleep.
    QTRY_COMPARE(Platform::diagnoseSerialAccess(pty.slave).holder, QStringLiteral("sleep"));

    const SerialAccessProblem problem = Platform::diagnoseSerialAccess(pty.slave);
    QCOMPARE(problem.kind, SerialAccessProblem::Busy);
    QCOMPARE(problem.holderPid, holder.processId());
    // The advice must name the device, the holding program and its PID.
    const QString advice = Platform::serialAccessAdvice(problem);
    QVERIFY2(advice.contains(pty.slave) && advice.contains(QLatin1String("sleep"))
                 && advice.contains(QString::number(holder.processId())),
             qPrintable(advice));
    // Ends the holder so that the pty is no longer held when it closes.
    holder.kill();
    holder.waitForFinished();
}

void TestSerialAccess::deviceWithoutPermissionNamesItsGroup()
{
    LockedDevice device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    const SerialAccessProblem problem = Platform::diagnoseSerialAccess(device.path());
    QCOMPARE(problem.kind, SerialAccessProblem::NoPermission);
    QCOMPARE(problem.group, device.group());
    const QString advice = Platform::serialAccessAdvice(problem);
    QVERIFY2(advice.contains(device.path()), qPrintable(advice));
    // For an ordinary group the advice carries the exact usermod command for that group.
    QVERIFY2(advice.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(device.group())),
             qPrintable(advice));
}

void TestSerialAccess::noPermissionAdviceByGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<qint64>("groupId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dialout") << QStringLiteral("dialout") << qint64(20)
                             << QStringLiteral(
                                    "No permission to open /dev/ttyUSB0 (group \"dialout\"): add your user "
                                    "to it with \"sudo usermod -aG dialout $USER\", then log in again.");
    // Joining root would hand over the machine: never suggested.
    QTest::newRow("root") << QStringLiteral("root") << qint64(0)
                          << QStringLiteral("No permission to open /dev/ttyUSB0 (group \"root\"): ask your "
                                            "administrator to give you access to it.");
    // With no group name, the advice shows the numeric group ID and falls back to asking the
    // administrator.
    QTest::newRow("group without a name")
        << QString() << qint64(4242)
        << QStringLiteral("No permission to open /dev/ttyUSB0 (group \"4242\"): ask your administrator to "
                          "give you access to it.");
}

void TestSerialAccess::noPermissionAdviceByGroup()
{
    QFETCH(QString, group);
    QFETCH(qint64, groupId);
    QFETCH(QString, expected);

    SerialAccessProblem problem;
    problem.kind = SerialAccessProblem::NoPermission;
    problem.device = QStringLiteral("/dev/ttyUSB0");
    problem.group = group;
    problem.groupId = groupId;
    // Only the kind, device and group fields are set, and the advice must match the expected text
    // exactly.
    QCOMPARE(Platform::serialAccessAdvice(problem), expected);
}

QTEST_GUILESS_MAIN(TestSerialAccess)
#include "tst_serialaccess.moc"
