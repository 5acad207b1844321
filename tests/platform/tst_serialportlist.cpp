/*
 * Tests the caching in Platform::SerialPortList. With a watched folder, ports() enumerates only on
 * its first call and after the folder changes, and enumerations() counts each pass. With an empty
 * folder list, every call enumerates. The map that ports() returns pairs each port name Qt reports
 * with its description.
 */
#include "serialportlist.h"

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSerialPortList : public QObject
{
    Q_OBJECT

private slots:
    void enumeratesAgainOnlyAfterTheFolderChanged();
    void withoutWatchedFolderEveryCallEnumerates();
    void listsWhatQtFinds();
};

void TestSerialPortList::enumeratesAgainOnlyAfterTheFolderChanged()
{
    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    Platform::SerialPortList list(nullptr, { devices.path() });
    list.ports();
    QCOMPARE(list.enumerations(), 1);
    for (int i = 0; i < 5; ++i)
        list.ports();
    // The pause lets any pending change notice arrive, which shows that repeated calls on an
    // unchanged folder still cost no enumeration.
    QTest::qWait(50);
    list.ports();
    QCOMPARE(list.enumerations(), 1);

    // A device node appears: the next refresh reads the ports again, once.
    QFile node(devices.filePath(QStringLiteral("ttyUSB7")));
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    // The change notice arrives asynchronously, so the check keeps calling ports() until the count
    // reaches 2, for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((list.ports(), list.enumerations() == 2), 5000);
    list.ports();
    QCOMPARE(list.enumerations(), 2);

    // Removing the node is a change too, and it brings the third enumeration.
    QVERIFY(node.remove());
    QTRY_VERIFY_WITH_TIMEOUT((list.ports(), list.enumerations() == 3), 5000);
}

void TestSerialPortList::withoutWatchedFolderEveryCallEnumerates()
{
    // An empty folder list means nothing is watched, so no earlier result is reused.
    Platform::SerialPortList list(nullptr, {});
    list.ports();
    list.ports();
    QCOMPARE(list.enumerations(), 2);
}

void TestSerialPortList::listsWhatQtFinds()
{
    Platform::SerialPortList list;
    QMap<QString, QString> expected;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        expected.insert(info.portName(), info.description());
    QCOMPARE(list.ports(), expected);
}

QTEST_GUILESS_MAIN(TestSerialPortList)
#include "tst_serialportlist.moc"
