/*
 * Checks what holds before any device is opened: record defaults, the class each kind builds,
 * refusal of records of another kind, the stderr lines of requests on a never-connected object,
 * and the debug lines of disconnect and destruction. Each case builds its own connection with
 * createConnection and never connects it, so no drive or port is needed.
 */
#include "connectionkinds.h"
#include "stderrcapture.h"

#include <QtTest>

#include <memory>

// What holds before any device is opened: records, kinds, refusals and the
// lines of requests on a closed object.
class TestConnectParam : public QObject
{
    Q_OBJECT

private slots:
    // Some cases check the library's debug lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true")); }
    void defaults();
    void kinds_data();
    void kinds();
    void foreignRecordRefused_data();
    void foreignRecordRefused();
    void closedObject_data();
    void closedObject();
    void debugLines_data();
    void debugLines();
};

void TestConnectParam::defaults()
{
    // Serial defaults are unit 1 and 115200 8N1 with an empty port name; both TCP kinds default to
    // a 3000 ms timeout and an empty address, which connect rejects until one is set.
    const RTUConnectParam rtu;
    QCOMPARE(rtu.deviceId, 1);
    QCOMPARE(rtu.deviceNum, 1);
    QVERIFY(rtu.portName.isEmpty());
    QCOMPARE(rtu.baudRate, 115200);
    QCOMPARE(rtu.parity, QLatin1Char('N'));
    QCOMPARE(rtu.dataBits, 8);
    QCOMPARE(rtu.stopBits, 1);

    const TCPConnectParam tcp;
    QCOMPARE(tcp.deviceId, 1);
    QCOMPARE(tcp.deviceNum, 1);
    QVERIFY(tcp.ip.isEmpty());
    QCOMPARE(tcp.timeout, 3000);

    const PassThroughTCPConnectParam gateway;
    QCOMPARE(gateway.deviceId, 1);
    QCOMPARE(gateway.deviceNum, 1);
    QVERIFY(gateway.ip.isEmpty());
    QCOMPARE(gateway.timeout, 3000);
}

void TestConnectParam::kinds_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("rtu") << TYPE_MODBUS_RTU << QByteArray("ModbusRTU");
    // The TCP kind's object reports the class name Wirehub, while its destructor prints
    // ~ModbusTCP.
    QTest::newRow("tcp") << TYPE_MODBUS_TCP << QByteArray("Wirehub");
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP << QByteArray("PassThroughTCPClient");
}

void TestConnectParam::kinds()
{
    QFETCH(CommunicationType, type);
    QFETCH(QByteArray, className);
    auto connection = createConnection(type);
    QCOMPARE(connection->getCommunicationType(), type);
    QCOMPARE(QByteArray(connection->metaObject()->className()), className);
    QVERIFY(!connection->isConnect());
    QVERIFY(!connection->isBroadcast());
    // Each object owns one record of its own kind and always hands out that one.
    ConnectParam *param = connection->getConnectParam();
    QVERIFY(param);
    // Repeated calls return the same pointer.
    QCOMPARE(connection->getConnectParam(), param);
    // disconnect on a never-connected object still returns true.
    QVERIFY(connection->disconnect());
    QVERIFY(!connection->isConnect());
}

void TestConnectParam::foreignRecordRefused_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::newRow("rtu") << TYPE_MODBUS_RTU;
    QTest::newRow("tcp") << TYPE_MODBUS_TCP;
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP;
}

void TestConnectParam::foreignRecordRefused()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    RTUConnectParam rtu;
    rtu.portName = QStringLiteral("/dev/null");
    TCPConnectParam tcp;
    tcp.ip = QStringLiteral("127.0.0.1");
    PassThroughTCPConnectParam gateway;
    gateway.ip = QStringLiteral("127.0.0.1");
    ConnectParam base;

    // The base record, a null pointer and each record of the other two kinds; the records carry
    // usable addresses, so a refusal can come only from the kind check.
    QList<ConnectParam *> foreign { &base, nullptr };
    if (type != TYPE_MODBUS_RTU)
        foreign << &rtu;
    if (type != TYPE_MODBUS_TCP)
        foreign << &tcp;
    if (type != TYPE_PASS_THROUGH_TCP)
        foreign << &gateway;
    for (ConnectParam *param : qAsConst(foreign)) {
        QVERIFY(!connection->connect(param));
        QVERIFY(!connection->isConnect());
    }
}

void TestConnectParam::closedObject_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QByteArray>("readLine");
    QTest::addColumn<QByteArray>("writeLine");
    QTest::addColumn<QByteArray>("writeAndReadLine");

    QTest::newRow("rtu") << TYPE_MODBUS_RTU << QByteArray("Read error no libmodbus context\n")
                         << QByteArray("Write error no libmodbus context\n")
                         << QByteArray("Write error no libmodbus context\n");
    QTest::newRow("tcp") << TYPE_MODBUS_TCP << QByteArray("Read error no libmodbus context\n")
                         << QByteArray("Write error no libmodbus context\n")
                         << QByteArray("Write error no libmodbus context\n");
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP << QByteArray()
                                  << QByteArray("Write error, no libmodbus context\n")
                                  << QByteArray("Write error no libmodbus context\n");
}

void TestConnectParam::closedObject()
{
    QFETCH(CommunicationType, type);
    QFETCH(QByteArray, readLine);
    QFETCH(QByteArray, writeLine);
    QFETCH(QByteArray, writeAndReadLine);

    auto connection = createConnection(type);
    unsigned short values[2] = { 1, 2 };
    StderrCapture capture;
    // The pass-through read reports through Qt's critical messages, so it is declared here and its
    // readLine is empty.
    if (type == TYPE_PASS_THROUGH_TCP)
        QTest::ignoreMessage(QtCriticalMsg, "Read region 6 error, no libmodbus context");
    QCOMPARE(connection->read(1, 0x0600, 1, values), -1);
    // Single and multiple writes print the same line and writeAndRead prints its own, so one
    // stored line serves both write calls.
    QCOMPARE(connection->write(1, 0x0100, 1), -1);
    QCOMPARE(connection->write(1, 0x0102, 2, values), -1);
    QCOMPARE(connection->writeAndRead(1, 0x0102, 1, values, 0x0102, 1, values), -1);
    // Unit 0 is no exception when there is nothing to send on.
    QCOMPARE(connection->write(0, 0x0100, 1), -1);
    // Lines are compared as one text in call order: read, two writes, writeAndRead, then the
    // unit-0 write.
    QCOMPARE(capture.text(), readLine + writeLine + writeLine + writeAndReadLine + writeLine);
    QVERIFY(!connection->isConnect());
}

void TestConnectParam::debugLines_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QByteArray>("destructorLine");
    QTest::newRow("rtu") << TYPE_MODBUS_RTU << QByteArray("~ModbusRTU");
    QTest::newRow("tcp") << TYPE_MODBUS_TCP << QByteArray("~ModbusTCP");
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP << QByteArray("~PassThroughServerTCP");
}

void TestConnectParam::debugLines()
{
    QFETCH(CommunicationType, type);
    QFETCH(QByteArray, destructorLine);
    auto connection = createConnection(type);
    // Both lines are debug output enabled by initTestCase; ignoreMessage makes each one required
    // as well as hidden.
    QTest::ignoreMessage(QtDebugMsg, "disconnect");
    QVERIFY(connection->disconnect());
    QTest::ignoreMessage(QtDebugMsg, destructorLine.constData());
    connection.reset();
}

QTEST_GUILESS_MAIN(TestConnectParam)
#include "tst_connectparam.moc"
