// clampctl on a serial port the user may not open: it names the group to join.
#include "clampctlrun.h"
#include "lockeddevice.h"

#include <QTemporaryDir>
#include <QtTest>

class TestClampCtlPermission : public QObject
{
    Q_OBJECT

private slots:
    void lockedPortNamesItsGroup_data();
    void lockedPortNamesItsGroup();

private:
    // device supplies the path of a port the user may not open and the group that would grant
    // access. folder holds the firmware image used by the flash row.
    LockedDevice device;
    QTemporaryDir folder;
};

void TestClampCtlPermission::lockedPortNamesItsGroup_data()
{
    // The fixture is checked and the image written here, in the _data function, because the rows
    // need device.path() and the image path.
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    QVERIFY(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("fw.bin"));
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, '\x5a'));
    file.close();

    QTest::addColumn<QStringList>("args");
    QTest::newRow("info") << QStringList { QStringLiteral("info"), QStringLiteral("--rtu"), device.path() };
    QTest::newRow("flash") << QStringList { QStringLiteral("flash"), image, QStringLiteral("--rtu"),
                                            device.path() };
}

void TestClampCtlPermission::lockedPortNamesItsGroup()
{
    QFETCH(QStringList, args);
    const ClampCtlRun run = ClampCtlRun::start(args);
    QVERIFY(run.exitCode != 0);
    // Standard output and error are searched together, since the test only requires the usermod
    // hint somewhere in what was printed.
    const QString printed = QString::fromLocal8Bit(run.out + run.err);
    QVERIFY2(printed.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(device.group())),
             qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestClampCtlPermission)
#include "tst_clampctlpermission.moc"
