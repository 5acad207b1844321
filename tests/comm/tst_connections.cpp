/*
 * Exercises the three connection kinds against a simulated drive process and checks each call's
 * return value, the exact lines printed to stderr, the connection state and the count of open
 * descriptors. init() starts a fresh SimDrive with TCP, gateway and pty serial endpoints serving
 * two units, and cleanup() destroys it, so faults set in one case never reach the next. A case
 * builds a connection with createConnection, points it at the drive with aim, connects, then arms
 * faults through the drive's text commands before issuing reads and writes. StderrCapture collects
 * what the library prints so lines can be compared exactly, and openDescriptors is taken before
 * and after a request to show whether a failure closed the link.
 */
#include "driveaim.h"
#include "registermap.h"
#include "simdrive.h"
#include "stalledlistener.h"
#include "stderrcapture.h"

#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace RegisterMap;

namespace {

// First register of the Status region, the start address of most plain reads in these cases.
const Address StatusStart = addressOf(Region::Status, 0);

// Counts this process's descriptors by listing /proc/self/fd, so it works only on Linux;
// QDir::System is needed because socket and pipe entries are symlinks with no real target. Callers
// only compare counts taken the same way, so any descriptor the listing itself holds cancels out.
int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

void aimAt(Wirehub &connection, int port)
{
    ConnectParam *param = connection.getConnectParam();
    if (auto *tcp = dynamic_cast<TCPConnectParam *>(param)) {
        tcp->ip = QStringLiteral("127.0.0.1");
        tcp->port = port;
    } else if (auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param)) {
        gateway->ip = QStringLiteral("127.0.0.1");
        gateway->port = port;
    }
}

// Request shapes for refusalKeepsTheConnection; its rows store them as int, and request() casts
// them back.
enum class Operation
{
    Read,
    WriteOne,
    WriteSeveral,
    WriteAndRead,
};

int request(Wirehub &connection, Operation operation, int address)
{
    // WriteOne sends only 100, WriteSeveral sends all three words; back takes any reply and is
    // discarded, since callers check only the return code.
    const unsigned short words[3] = { 100, 10, 1 };
    unsigned short back[3] = {};
    switch (operation) {
    case Operation::Read:
        return connection.read(1, address, 1, back);
    case Operation::WriteOne:
        return connection.write(1, address, words[0]);
    case Operation::WriteSeveral:
        return connection.write(1, address, 3, words);
    case Operation::WriteAndRead:
        // One call that writes one word and then reads one word from the same address.
        return connection.writeAndRead(1, address, 1, words, address, 1, back);
    }
    // Reached only when operation holds a value outside the four enumerators.
    return 0;
}

} // namespace

// Each case runs once per connection kind through its _data function, with a new drive from init()
// each time.
class TestConnections : public QObject
{
    Q_OBJECT

private slots:
    // Some cases check the library's debug lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true")); }
    void init();
    void cleanup();

    void roundTrip_data() { addKinds(); }
    void roundTrip();
    void failedRequestCloses_data();
    void failedRequestCloses();
    void refusalKeepsTheConnection_data();
    void refusalKeepsTheConnection();
    void refusalWithTrailingBytesCloses_data() { addKinds(); }
    void refusalWithTrailingBytesCloses();
    void responseTimeoutApplied_data();
    void responseTimeoutApplied();
    void broadcast_data() { addKinds(); }
    void broadcast();
    void replyLongerThanItsHeaderFailsAlone_data() { addKinds(); }
    void replyLongerThanItsHeaderFailsAlone();
    void refusedUnitClosesConnection_data() { addKinds(); }
    void refusedUnitClosesConnection();
    void connectTwice_data() { addKinds(); }
    void connectTwice();
    void destroyWhileConnected_data() { addKinds(); }
    void destroyWhileConnected();
    void tricklingReplies_data() { addKinds(); }
    void tricklingReplies();
    void manyCycles_data() { addKinds(); }
    void manyCycles();

    void highDescriptorNumbers_data() { addKinds(); }
    void highDescriptorNumbers();
    void connectFailures_data();
    void connectFailures();
    void connectAttemptIsBounded_data();
    void connectAttemptIsBounded();

private:
    // Owned here so cleanup() can stop the drive by resetting the pointer.
    std::unique_ptr<SimDrive> m_drive;
};

void TestConnections::init()
{
    // Two units behind each endpoint let roundTrip and refusedUnitClosesConnection address a
    // second unit over the same link.
    m_drive.reset(new SimDrive({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--gateway"),
                                 QStringLiteral("0"), QStringLiteral("--rtu"), QStringLiteral("pty"),
                                 QStringLiteral("--units"), QStringLiteral("2") }));
    // If start fails, init fails and QtTest skips the case's body.
    QVERIFY(m_drive->start());
}

void TestConnections::cleanup()
{
    // Dropping the drive between cases means faults such as noreply or badlength are never still
    // armed in the next case.
    m_drive.reset();
}

void TestConnections::roundTrip()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());
    QVERIFY(connection->isConnect());

    // A single-register write returns 1; the block write returns the word count, MoveBlockWords.
    QCOMPARE(connection->write(1, TargetSpeed, 42), 1);
    const unsigned short move[MoveBlockWords] = { 0, 1500, 50, 60, 70, 80, 0 };
    QCOMPARE(connection->write(1, MoveBlock, MoveBlockWords, move), MoveBlockWords);
    // The drive applies the block as a whole; of its words only the fifth, 60, is expected to land
    // in TargetForce.
    QCOMPARE(m_drive->get(TargetForce), QList<int> { 60 });

    unsigned short back[MoveBlockWords] = {};
    // Reading the block back returns what was just written, so words 1 and 2 come back as 1500 and
    // 50.
    QCOMPARE(connection->read(1, MoveBlock, MoveBlockWords, back), MoveBlockWords);
    QCOMPARE(back[1], 1500);
    QCOMPARE(back[2], 50);

    const unsigned short speed[] = { 33 };
    unsigned short status[32] = {};
    // One call writes 33 to TargetSpeed and then reads 32 Status words; the result counts the
    // words read, not the one written.
    QCOMPARE(connection->writeAndRead(1, TargetSpeed, 1, speed, StatusStart, 32, status), 32);
    QCOMPARE(m_drive->get(TargetSpeed), QList<int> { 33 });

    // Unit 2 behind the same line answers for itself.
    QCOMPARE(connection->write(2, TargetSpeed, 17), 1);
    // get takes address, count and unit: unit 2 holds 17 while unit 1 still holds 33, so each
    // request reached only the unit it named.
    QCOMPARE(m_drive->get(TargetSpeed, 1, 2), QList<int> { 17 });
    QCOMPARE(m_drive->get(TargetSpeed, 1, 1), QList<int> { 33 });
    QVERIFY(connection->isConnect());
}

void TestConnections::failedRequestCloses_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("line");

    const QString none = QStringLiteral("none");
    // A gateway answering for a drive it cannot reach: the drive is as lost as after a timeout.
    const QString noTarget = QStringLiteral("exception 11 0x0600 0x06ff");
    QTest::newRow("rtu, gateway target failed")
        << TYPE_MODBUS_RTU << noTarget << 1 << QByteArray("Read error Target device failed to respond\n");
    QTest::newRow("tcp, gateway target failed")
        << TYPE_MODBUS_TCP << noTarget << 1 << QByteArray("Target device failed to respond\n");
    QTest::newRow("pass-through, gateway target failed")
        << TYPE_PASS_THROUGH_TCP << noTarget << 1 << QByteArray("Read region 6 error, callback error\n");
    // Exception 10 is the Modbus gateway-path code; like 11 above it ends in a closed link rather
    // than a kept one.
    QTest::newRow("tcp, gateway path unavailable")
        << TYPE_MODBUS_TCP << QStringLiteral("exception 10 0x0600 0x06ff") << 1
        << QByteArray("Gateway path unavailable\n");
    // Serial and TCP rows expect the library's own message; pass-through rows expect only its
    // generic callback line.
    QTest::newRow("rtu, bad crc") << TYPE_MODBUS_RTU << QStringLiteral("badcrc") << 1
                                  << QByteArray("Read error Invalid CRC\n");
    QTest::newRow("pass-through, bad crc") << TYPE_PASS_THROUGH_TCP << QStringLiteral("badcrc") << 1
                                           << QByteArray("Read region 6 error, callback error\n");
    // With the drive healthy, these rows fail by asking for 126 registers, one more than the 125 a
    // Modbus read may carry.
    QTest::newRow("rtu, too many") << TYPE_MODBUS_RTU << none << 126
                                   << QByteArray("Read error Too many data\n");
    QTest::newRow("tcp, too many") << TYPE_MODBUS_TCP << none << 126 << QByteArray("Too many data\n");
    QTest::newRow("pass-through, too many")
        << TYPE_PASS_THROUGH_TCP << none << 126 << QByteArray("Read region 6 error, callback error\n");
    const QString wrongUnit = QStringLiteral("wrongunit 5");
    QTest::newRow("rtu, other unit") << TYPE_MODBUS_RTU << wrongUnit << 1
                                     << QByteArray("Read error Response not from requested slave\n");
    QTest::newRow("pass-through, other unit")
        << TYPE_PASS_THROUGH_TCP << wrongUnit << 1 << QByteArray("Read region 6 error, callback error\n");
    // The silent drive is waited on only for the 250 ms timeout that failedRequestCloses passes to
    // aim.
    QTest::newRow("tcp, no reply") << TYPE_MODBUS_TCP << QStringLiteral("noreply") << 1
                                   << QByteArray("Connection timed out\n");
    QTest::newRow("pass-through, no reply") << TYPE_PASS_THROUGH_TCP << QStringLiteral("noreply") << 1
                                            << QByteArray("Read region 6 error, callback error\n");
}

void TestConnections::failedRequestCloses()
{
    QFETCH(CommunicationType, type);
    QFETCH(QString, fault);
    QFETCH(int, count);
    QFETCH(QByteArray, line);

    auto connection = createConnection(type);
    // The short 250 ms timeout keeps the no-reply rows quick.
    aim(*connection, *m_drive, 1, 250);
    QVERIFY(connection->connect());
    QVERIFY(m_drive->ok(QStringLiteral("fault ") + fault));
    // Counted after connecting, so any drop afterwards can only come from the failed read closing
    // the link.
    const int before = openDescriptors();

    // 130 words leave room for the 126-register rows.
    QVector<unsigned short> values(130);
    StderrCapture capture;
    QCOMPARE(connection->read(1, StatusStart, count, values.data()), -1);
    const QByteArray written = capture.text();
    // Fewer descriptors than before shows the failure really closed the socket or serial port
    // instead of only marking it down.
    QVERIFY(openDescriptors() < before);
    QCOMPARE(written, line);
    QVERIFY(!connection->isConnect());

    // Closed means closed: the next request finds no context.
    StderrCapture again;
    // The pass-through kind reports this through Qt's critical messages rather than raw stderr, so
    // the line is declared to QtTest and its capture stays empty.
    if (type == TYPE_PASS_THROUGH_TCP)
        QTest::ignoreMessage(QtCriticalMsg, "Read region 6 error, no libmodbus context");
    QCOMPARE(connection->read(1, StatusStart, 1, values.data()), -1);
    QCOMPARE(again.text(),
             type == TYPE_PASS_THROUGH_TCP ? QByteArray() : QByteArray("Read error no libmodbus context\n"));
}

void TestConnections::refusalKeepsTheConnection_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("line");

    // Each code comes with its Modbus exception name; the prefix of the line differs by kind and
    // operation.
    QTest::newRow("rtu, read") << TYPE_MODBUS_RTU << int(Operation::Read) << 2
                               << QByteArray("Read error Illegal data address\n");
    QTest::newRow("rtu, write one") << TYPE_MODBUS_RTU << int(Operation::WriteOne) << 3
                                    << QByteArray("Write error Illegal data value\n");
    QTest::newRow("rtu, write several") << TYPE_MODBUS_RTU << int(Operation::WriteSeveral) << 4
                                        << QByteArray("Write error Slave device or server failure\n");
    QTest::newRow("rtu, write and read") << TYPE_MODBUS_RTU << int(Operation::WriteAndRead) << 6
                                         << QByteArray("Write error Slave device or server is busy\n");
    QTest::newRow("tcp, read") << TYPE_MODBUS_TCP << int(Operation::Read) << 2
                               << QByteArray("Illegal data address\n");
    QTest::newRow("tcp, write one") << TYPE_MODBUS_TCP << int(Operation::WriteOne) << 3
                                    << QByteArray("Write error Illegal data value\n");
    QTest::newRow("tcp, write several")
        << TYPE_MODBUS_TCP << int(Operation::WriteSeveral) << 1 << QByteArray("Illegal function\n");
    QTest::newRow("tcp, write and read") << TYPE_MODBUS_TCP << int(Operation::WriteAndRead) << 8
                                         << QByteArray("Write error Memory parity error\n");
    QTest::newRow("pass-through, read") << TYPE_PASS_THROUGH_TCP << int(Operation::Read) << 2
                                        << QByteArray("Read region 2 error, callback error\n");
    QTest::newRow("pass-through, write one") << TYPE_PASS_THROUGH_TCP << int(Operation::WriteOne) << 5
                                             << QByteArray("Write error, callback error\n");
    QTest::newRow("pass-through, write several") << TYPE_PASS_THROUGH_TCP << int(Operation::WriteSeveral) << 7
                                                 << QByteArray("Write error, callback error\n");
    QTest::newRow("pass-through, write and read") << TYPE_PASS_THROUGH_TCP << int(Operation::WriteAndRead)
                                                  << 3 << QByteArray("Write error Illegal data value\n");
}

void TestConnections::refusalKeepsTheConnection()
{
    QFETCH(CommunicationType, type);
    QFETCH(int, operation);
    QFETCH(int, code);
    QFETCH(QByteArray, line);

    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1, 250);
    QVERIFY(connection->connect());
    // Three registers read straight from the drive, to prove later that the refused request
    // changed nothing there.
    const QList<int> before = m_drive->get(PidRead.address, 3);
    QVERIFY(m_drive->ok(QStringLiteral("fault exception %1 0x0200 0x0206").arg(code)));
    const int descriptors = openDescriptors();

    StderrCapture capture;
    // request always addresses unit 1, here at PidRead.
    QCOMPARE(request(*connection, Operation(operation), PidRead.address), -1);
    QCOMPARE(capture.text(), line);
    // A refusal keeps its exception code and counts as a refusal, while the link and the
    // descriptor count stay as they were.
    QCOMPARE(connection->lastFailure(), FailureCause::Exception);
    QCOMPARE(connection->lastExceptionCode(), code);
    QVERIFY(connection->lastFailureIsRefusal());
    QVERIFY(connection->isConnect());
    QCOMPARE(openDescriptors(), descriptors);
    QCOMPARE(m_drive->get(PidRead.address, 3), before);

    // The same link carries the next request, and its answer is its own.
    QVERIFY(m_drive->ok(QStringLiteral("fault none")));
    // After the fault is cleared, writing 61 and reading it back over the same link must match,
    // and lastFailure returns to None after the success.
    QCOMPARE(connection->write(1, TargetSpeed, 61), 1);
    unsigned short value = 0;
    QCOMPARE(connection->read(1, TargetSpeed, 1, &value), 1);
    QCOMPARE(int(value), 61);
    QCOMPARE(connection->lastFailure(), FailureCause::None);
}

void TestConnections::refusalWithTrailingBytesCloses()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1, 250);
    QVERIFY(connection->connect());
    // With both faults set, the read's reply is an exception followed by extra bytes; that
    // malformed frame is not taken as a refusal, so the link closes.
    QVERIFY(m_drive->ok(QStringLiteral("fault exception 2 0x0600 0x06ff")));
    QVERIFY(m_drive->ok(QStringLiteral("fault badlength")));

    unsigned short value = 0;
    StderrCapture capture;
    QCOMPARE(connection->read(1, StatusStart, 1, &value), -1);
    QVERIFY(!capture.text().isEmpty());
    QVERIFY(!connection->lastFailureIsRefusal());
    QVERIFY(!connection->isConnect());
}

void TestConnections::responseTimeoutApplied_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("expected"); // milliseconds a silent drive is waited for

    // The serial line always waits one second; both libmodbus defaults (0.5 s)
    // and the record's default (3 s) lie well outside the bounds checked.
    QTest::newRow("rtu") << TYPE_MODBUS_RTU << 3000 << 1000;
    // For the TCP kinds a 1200 ms timeout gives a window of 1150 to 2400 ms, which shuts out both
    // 500 and 3000; the serial row's window is 950 to 2200 ms.
    QTest::newRow("tcp") << TYPE_MODBUS_TCP << 1200 << 1200;
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP << 1200 << 1200;
}

void TestConnections::responseTimeoutApplied()
{
    QFETCH(CommunicationType, type);
    QFETCH(int, timeout);
    QFETCH(int, expected);

    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1, timeout);
    QVERIFY(connection->connect());
    QVERIFY(m_drive->ok(QStringLiteral("fault noreply")));
    unsigned short value = 0;
    StderrCapture capture;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(connection->read(1, TargetSpeed, 1, &value), -1);
    const qint64 elapsed = clock.elapsed();
    // The error line is drained and dropped; only the timing is checked.
    capture.text();
    // The window runs from 50 ms early to 1200 ms late.
    QVERIFY2(elapsed >= expected - 50 && elapsed < expected + 1200, qPrintable(QString::number(elapsed)));
}

void TestConnections::broadcast()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    // Unit 0 selects broadcast, where writes go out without waiting for a reply and return 0
    // words.
    aim(*connection, *m_drive, 0);
    QVERIFY(connection->connect());
    QVERIFY(connection->isBroadcast());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(connection->write(0, TargetSpeed, 77), 0);
    const unsigned short move[MoveBlockWords] = { 0, 900, 10, 20, 30, 40, 0 };
    QCOMPARE(connection->write(0, MoveBlock, MoveBlockWords, move), 0);
    // Two requests, each bounded by the 100 ms broadcast timeout.
    QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(connection->isConnect());

    // isBroadcast keeps its value after disconnect and changes only at the next connect, once
    // deviceId is 2.
    QVERIFY(connection->disconnect());
    QVERIFY(connection->isBroadcast());
    connection->getConnectParam()->deviceId = 2;
    QVERIFY(connection->connect());
    QVERIFY(!connection->isBroadcast());
}

void TestConnections::replyLongerThanItsHeaderFailsAlone()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());

    // The write's reply carries two bytes more than its function has.
    QVERIFY(m_drive->ok(QStringLiteral("fault badlength")));
    {
        StderrCapture capture;
        // The write fails with -1, prints a line, and the link is closed so the extra bytes cannot
        // be taken for the next reply.
        QCOMPARE(connection->write(1, TargetSpeed, 5), -1);
        QVERIFY(!capture.text().isEmpty());
    }
    QVERIFY(!connection->isConnect());

    // Nothing of it is left for the next, clean request.
    QVERIFY(m_drive->ok(QStringLiteral("fault none")));
    QVERIFY(connection->connect());
    QVector<unsigned short> values(32);
    // After reconnecting, a full 32-word Status read succeeds, so no leftover bytes shift the
    // frames; TargetSpeed reads 5, so the drive did apply the write whose reply was malformed.
    QCOMPARE(connection->read(1, StatusStart, 32, values.data()), 32);
    QCOMPARE(connection->read(1, TargetSpeed, 1, values.data()), 1);
    QCOMPARE(int(values[0]), 5);
}

void TestConnections::refusedUnitClosesConnection()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    // A read from unit 2 selects that unit first; "requests clear" then empties the drive's
    // request log.
    aim(*connection, *m_drive, 2);
    QVERIFY(connection->connect());
    unsigned short value = 0;
    QCOMPARE(connection->read(2, TargetSpeed, 1, &value), 1);
    QVERIFY(m_drive->ok(QStringLiteral("requests clear")));

    {
        StderrCapture capture;
        // 248 lies above 247, the highest unit the Modbus standard allows, so the request is
        // refused before anything is sent.
        QCOMPARE(connection->write(248, TargetSpeed, 5), -1);
        QCOMPARE(capture.text(), QByteArray("Invalid slave id 248\n"));
    }
    // Not the drive's refusal but ours: the link is closed, so the thread's loop ends.
    QVERIFY(!connection->isConnect());
    // Nothing went to the unit selected before.
    QCOMPARE(m_drive->get(TargetSpeed, 1, 2), QList<int> { value });
    // An empty log shows no frame reached the drive for any unit.
    QCOMPARE(m_drive->requests(), QStringList());
    // A fresh connect restores service for unit 2.
    QVERIFY(connection->connect());
    QCOMPARE(connection->read(2, TargetSpeed, 1, &value), 1);
}

void TestConnections::connectTwice()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());
    // Counted after the first connect: connecting again, with or without the object's own record,
    // must reuse the link rather than open a second one.
    const int open = openDescriptors();
    QVERIFY(connection->connect());
    QVERIFY(connection->connect(connection->getConnectParam()));
    QCOMPARE(openDescriptors(), open);
    unsigned short value = 0;
    QCOMPARE(connection->read(1, TargetSpeed, 1, &value), 1);
}

void TestConnections::destroyWhileConnected()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());
    const int open = openDescriptors();
    // Destruction runs disconnect and then the destructor, each printing a debug line;
    // ignoreMessage both hides them and fails the case if either is missing.
    QTest::ignoreMessage(QtDebugMsg, "disconnect");
    QTest::ignoreMessage(QtDebugMsg,
                         type == TYPE_MODBUS_RTU       ? "~ModbusRTU"
                             : type == TYPE_MODBUS_TCP ? "~ModbusTCP"
                                                       : "~PassThroughServerTCP");
    connection.reset();
    // Exactly one descriptor, the connection's own, is released.
    QCOMPARE(openDescriptors(), open - 1);
}

void TestConnections::tricklingReplies()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());
    // The drive sends its reply in pieces; the read must still gather all four words and keep the
    // link.
    QVERIFY(m_drive->ok(QStringLiteral("fault trickle 20")));
    unsigned short status[4] = {};
    QCOMPARE(connection->read(1, StatusStart, 4, status), 4);
    QVERIFY(connection->isConnect());
}

void TestConnections::manyCycles()
{
    QFETCH(CommunicationType, type);
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    QVERIFY(connection->connect());
    QVERIFY(connection->disconnect());
    // The baseline is taken after one full cycle, so descriptors that are opened once and then
    // kept are already counted.
    const int before = openDescriptors();
    // Each cycle also reads once, so the drive has taken the connection
    // before the next one comes.
    QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=false"));
    unsigned short value = 0;
    for (int i = 0; i < 3000; ++i) {
        if (!connection->connect() || connection->read(1, TargetSpeed, 1, &value) != 1) {
            // QFAIL returns from the function, so debug lines are switched back on first; later
            // cases compare them.
            QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true"));
            QFAIL(qPrintable(QStringLiteral("cycle %1 failed").arg(i)));
        }
        connection->disconnect();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true"));
    // Equal counts after 3000 cycles mean no cycle leaked a descriptor.
    QCOMPARE(openDescriptors(), before);
    QVERIFY(!connection->isConnect());
}

void TestConnections::highDescriptorNumbers()
{
    QFETCH(CommunicationType, type);
    // select() takes only descriptor numbers below FD_SETSIZE, 1024 on Linux, so the case needs a
    // limit with room above that.
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1200)
        QSKIP("the descriptor limit does not reach past 1024");
    const rlimit saved = limit;
    // The soft limit is raised to 1200 only when lower; the hard limit was checked above.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1200);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Occupy every number up to 1100 so the connection's descriptor lands above select()'s range.
    QVector<int> filler;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // dup returns the lowest free number, so this fills every gap until a number reaches 1100 or
    // dup fails.
    for (int fd = ::dup(null); fd >= 0 && fd < 1100; fd = ::dup(null))
        filler.append(fd);

    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    // The capture spans connect, read and destruction, so a line from any of them is caught.
    StderrCapture capture;
    const bool connected = connection->connect();
    unsigned short value = 0;
    const int result = connected ? connection->read(1, TargetSpeed, 1, &value) : -1;
    // Everything is undone before the checks, because a failed QVERIFY returns at once and would
    // leave the fillers open and the limit raised.
    connection.reset();
    const QByteArray written = capture.text();
    for (int fd : qAsConst(filler))
        ::close(fd);
    ::close(null);
    setrlimit(RLIMIT_NOFILE, &saved);

    if (type == TYPE_PASS_THROUGH_TCP) {
        // Our transport waits with poll(): any descriptor number works.
        QVERIFY(connected);
        QCOMPARE(result, 1);
        QCOMPARE(written, QByteArray());
    } else {
        // libmodbus would abort in select(); the connection is refused instead.
        QVERIFY(!connected);
        QCOMPARE(written, QByteArray("Connection failed: Too many open files\n"));
    }
}

void TestConnections::connectFailures_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QString>("address"); // device path or IP text; a closed port for the TCP kinds
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("rtu, missing device") << TYPE_MODBUS_RTU << QStringLiteral("/dev/clampdesk-no-such-port")
                                         << QByteArray("Connection failed: No such file or directory\n");
    // An empty string prints two lines: the check's own, then the failed allocation.
    QTest::newRow("rtu, empty device") << TYPE_MODBUS_RTU << QString()
                                       << QByteArray("The device string is empty\n"
                                                     "Unable to allocate libmodbus context\n");
    for (auto type : { TYPE_MODBUS_TCP, TYPE_PASS_THROUGH_TCP }) {
        const char *kind = type == TYPE_MODBUS_TCP ? "tcp" : "pass-through";
        QTest::addRow("%s, refused", kind)
            << type << QStringLiteral("127.0.0.1") << QByteArray("Connection failed: Connection refused\n");
        QTest::addRow("%s, empty address", kind)
            << type << QString()
            << QByteArray("The IP string is empty\nUnable to allocate libmodbus context\n");
        // Sixteen characters are too many for the address text, and the library reports
        // truncation.
        QTest::addRow("%s, 16 characters", kind)
            << type << QStringLiteral("127.000.000.0001")
            << QByteArray("The IP string has been truncated\nUnable to allocate libmodbus context\n");
    }
}

void TestConnections::connectFailures()
{
    QFETCH(CommunicationType, type);
    QFETCH(QString, address);
    QFETCH(QByteArray, lines);

    auto connection = createConnection(type);
    ConnectParam *param = connection->getConnectParam();
    // The address column goes into the port name or the IP field of whichever record this kind
    // owns.
    if (auto *rtu = dynamic_cast<RTUConnectParam *>(param))
        rtu->portName = address;
    else if (auto *tcp = dynamic_cast<TCPConnectParam *>(param))
        tcp->ip = address;
    else if (auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param))
        gateway->ip = address;
    if (type != TYPE_MODBUS_RTU) {
        // A port that was just free: nothing listens there.
        QTcpServer probe;
        // Listening on LocalHost picks a free port; once the probe closes, nothing listens there,
        // so connect is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        if (auto *tcp = dynamic_cast<TCPConnectParam *>(param))
            tcp->port = port;
        else
            static_cast<PassThroughTCPConnectParam *>(param)->port = port;
    }

    // Counted after the probe has closed, so an unchanged count shows the failing connect left
    // nothing open.
    const int before = openDescriptors();
    StderrCapture capture;
    QVERIFY(!connection->connect());
    const QByteArray written = capture.text();
    QCOMPARE(openDescriptors(), before);
    QCOMPARE(written, lines);
    QVERIFY(!connection->isConnect());
}

void TestConnections::connectAttemptIsBounded_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QByteArray>("line");
    // libmodbus reports the expired wait with the errno its connect() left behind.
    QTest::newRow("tcp") << TYPE_MODBUS_TCP << QByteArray("Connection failed: Operation now in progress\n");
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP
                                  << QByteArray("Connection failed: Connection timed out\n");
}

void TestConnections::connectAttemptIsBounded()
{
    QFETCH(CommunicationType, type);
    QFETCH(QByteArray, line);

    StalledListener stalled;
    auto connection = createConnection(type);
    // aimAt is used because this target is the listener's port, not a SimDrive endpoint.
    aimAt(*connection, stalled.port);
    QElapsedTimer clock;
    clock.start();
    StderrCapture capture;
    QVERIFY(!connection->connect());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(capture.text(), line);
    // At least 400 ms shows a real wait happened; under 2000 ms shows the wait is bounded.
    QVERIFY2(elapsed >= 400 && elapsed < 2000, qPrintable(QString::number(elapsed)));
    QVERIFY(!connection->isConnect());
}

QTEST_GUILESS_MAIN(TestConnections)
#include "tst_connections.moc"
