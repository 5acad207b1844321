/*
 * Checks Platform::serialDevicePath, which turns a port name into the path the device is opened
 * at. A data-driven table covers fixed names for each platform, and a second test checks that
 * every port Qt reports on this machine has a systemLocation equal to the path derived from its
 * portName.
 */
#include "serialdevice.h"

#include <QSerialPortInfo>
#include <QtTest>

class TestSerialDevice : public QObject
{
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
    void knownPortsOpenAtTheirSystemLocation();
};

void TestSerialDevice::paths_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("path");

    // An empty name must map to an empty path, not to a bare prefix.
    QTest::newRow("empty") << QString() << QString();
#ifdef Q_OS_WIN
    QTest::newRow("COM3") << "COM3"
                          << "\\\\.\\COM3";
    QTest::newRow("COM12") << "COM12"
                           << "\\\\.\\COM12";
    // A name that already carries the prefix comes back unchanged rather than prefixed twice.
    QTest::newRow("already prefixed") << "\\\\.\\COM4"
                                      << "\\\\.\\COM4";
#else
    // The port need not exist: the path is derived from the name alone.
    QTest::newRow("absent port") << "ttyClampdeskNone"
                                 << "/dev/ttyClampdeskNone";
    QTest::newRow("pseudo-terminal") << "pts/7"
                                     << "/dev/pts/7";
    QTest::newRow("already a path") << "/dev/ttyUSB0"
                                    << "/dev/ttyUSB0";
#endif
}

void TestSerialDevice::paths()
{
    QFETCH(QString, portName);
    QFETCH(QString, path);
    QCOMPARE(Platform::serialDevicePath(portName), path);
}

void TestSerialDevice::knownPortsOpenAtTheirSystemLocation()
{
    const auto ports = QSerialPortInfo::availablePorts();
    // With no ports the loop below would pass without checking anything, so the test reports a
    // skip instead.
    if (ports.isEmpty())
        QSKIP("no serial port on this machine");
    for (const QSerialPortInfo &port : ports)
        QCOMPARE(Platform::serialDevicePath(port.portName()), port.systemLocation());
}

QTEST_GUILESS_MAIN(TestSerialDevice)
#include "tst_serialdevice.moc"
