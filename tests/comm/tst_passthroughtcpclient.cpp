/*
 * Checks a pass-through TCP client that sends Modbus RTU frames, each ending in a CRC, to a
 * scripted peer over a socket. Each test scripts the peer with the number of request bytes to
 * await before each reply, starts it, points a client at its loopback port and makes read and
 * write calls. It then finishes the peer to inspect the bytes that arrived and whether the client
 * closed the socket. Return values, the stderr line, lastFailure and isConnect show the outcome: a
 * bad reply, timeout or refused request closes the connection, while an exception reply leaves it
 * open.
 */
#include "passthroughtcpclient.h"
#include "scriptedpeer.h"
#include "stderrcapture.h"

#include <QtTest>

#include <memory>

namespace {

// Appends the Modbus CRC-16: start at 0xFFFF, XOR in each byte, then shift right eight times,
// XOR-ing 0xA001 whenever a 1 bit drops out; the low byte is appended first, as on the wire.
QByteArray withCrc(const char *hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    quint16 crc = 0xFFFF;
    for (char c : qAsConst(frame)) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

// The client is returned unconnected, and tests call connect() themselves; a shorter timeout is
// passed where a silent peer must fail quickly.
std::unique_ptr<PassThroughTCPClient> clientFor(const ScriptedPeer &peer, int deviceId = 1,
                                                int timeout = 3000)
{
    std::unique_ptr<PassThroughTCPClient> client(new PassThroughTCPClient);
    PassThroughTCPConnectParam *param = client->getConnectParam();
    param->ip = QStringLiteral("127.0.0.1");
    param->port = peer.port();
    param->deviceId = deviceId;
    param->timeout = timeout;
    return client;
}

// Selects which client call a data row drives, so one test body covers reads, single writes,
// multi-register writes and write-and-read.
enum class Operation
{
    Read,
    WriteOne,
    WriteMany,
    WriteAndRead
};

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestPassThroughTCPClient : public QObject
{
    Q_OBJECT

private slots:
    void exactFrames();
    void failedRequests_data();
    void failedRequests();
    void exceptionKeepsTheConnection_data();
    void exceptionKeepsTheConnection();
    void broadcastWriteReturnsAtOnce();
    void refusedUnitClosesConnection();
    void gatewayUnit();
};

void TestPassThroughTCPClient::exactFrames()
{
    ScriptedPeer peer;
    // expect(n) waits for n request bytes before sending the next reply: 8 for a read or single
    // write, 13 for two registers with function 0x10 (seven header bytes, four data, two CRC), 17
    // for function 0x17, which adds a read address and count.
    peer.expect(8).sendHex("0103020abcbf55").expect(8).send(withCrc("010601000001"));
    peer.expect(13).send(withCrc("011001020002")).expect(17).send(withCrc("01170400070008"));
    peer.start();
    auto client = clientFor(peer);
    QVERIFY(client->connect());
    QVERIFY(client->isConnect());
    QVERIFY(!client->isBroadcast());

    unsigned short value = 0;
    // The return is the register count, and the reply's data word lands in value.
    QCOMPARE(client->read(1, 0, 1, &value), 1);
    QCOMPARE(value, 0x0ABC);
    QCOMPARE(client->write(1, 0x0100, 1), 1);
    const unsigned short values[] = { 5, 6 };
    QCOMPARE(client->write(1, 0x0102, 2, values), 2);
    unsigned short back[2] = {};
    // The written values go out and the 0x17 reply's two words land in back.
    QCOMPARE(client->writeAndRead(1, 0x0102, 2, values, 0x0102, 2, back), 2);
    QCOMPARE(back[0], 7);
    QCOMPARE(back[1], 8);
    QVERIFY(client->isConnect());
    QVERIFY(client->disconnect());
    peer.finish();
    // The read frame is written out with its CRC, so the client's CRC is checked independently of
    // withCrc.
    const QByteArray expected = QByteArray::fromHex("010300000001840a") + withCrc("010601000001")
        + withCrc("011001020002040005"
                  "0006")
        + withCrc("0117010200020102000204"
                  "00050006");
    QCOMPARE(peer.received().toHex(), expected.toHex());
}

void TestPassThroughTCPClient::failedRequests_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply"); // empty: the gateway stays silent
    QTest::addColumn<QByteArray>("line");

    const QByteArray none;
    QTest::newRow("read, last byte changed")
        << Operation::Read << 0 << 1 << QByteArray::fromHex("0103020abcbf56")
        << QByteArray("Read region 0 error, callback error\n");
    // A gateway answering for a drive it cannot reach, and a refusal spoilt by a byte past its end.
    QTest::newRow("read, target device failed to respond")
        << Operation::Read << 0 << 1 << withCrc("01830b")
        << QByteArray("Read region 0 error, callback error\n");
    QTest::newRow("read, exception with a byte past its end")
        << Operation::Read << 0 << 1 << QByteArray::fromHex("018302c0f100")
        << QByteArray("Read region 0 error, callback error\n");
    // The region in the message is the address's high byte: 0x0100 gives region 1 and 0x0600
    // region 6.
    QTest::newRow("read at 0x0100, silent gateway")
        << Operation::Read << 0x0100 << 1 << none << QByteArray("Read region 1 error, callback error\n");
    // A reply from unit 2 to a request for unit 1 is rejected.
    QTest::newRow("read, other unit") << Operation::Read << 0x0600 << 1 << withCrc("0203020abc")
                                      << QByteArray("Read region 6 error, callback error\n");
    // Counts one past the protocol limits (125 registers read, 123 written, 121 written by 0x17)
    // are refused before anything is sent, so these rows script no reply.
    QTest::newRow("read, too many") << Operation::Read << 0x0600 << 126 << none
                                    << QByteArray("Read region 6 error, callback error\n");
    QTest::newRow("write many, too many")
        << Operation::WriteMany << 0x0102 << 124 << none << QByteArray("Write error, callback error\n");
    QTest::newRow("write and read, bad crc")
        << Operation::WriteAndRead << 0x0102 << 1 << QByteArray::fromHex("0117020abcbaa6")
        << QByteArray("Write error Invalid CRC\n");
    QTest::newRow("write and read, other unit")
        << Operation::WriteAndRead << 0x0102 << 1 << withCrc("0217020abc")
        << QByteArray("Write error Response not from requested slave\n");
    QTest::newRow("write and read, silent")
        << Operation::WriteAndRead << 0x0102 << 1 << none << QByteArray("Write error Connection timed out\n");
    QTest::newRow("write and read, too many")
        << Operation::WriteAndRead << 0x0102 << 122 << none << QByteArray("Write error Too many data\n");
}

void TestPassThroughTCPClient::failedRequests()
{
    QFETCH(Operation, operation);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, line);

    ScriptedPeer peer;
    // Only rows with a reply script a request; the others leave the peer silent.
    if (!reply.isEmpty())
        peer.expect(8).send(reply);
    peer.start();
    // A 300 timeout keeps the silent rows short.
    auto client = clientFor(peer, 1, 300);
    QVERIFY(client->connect());

    // 130 words leave room for the largest count, 126, in any row.
    QVector<unsigned short> values(130, 1);
    // The capture lives only around the failing call, so the comparison sees just its line.
    StderrCapture capture;
    int result = 0;
    switch (operation) {
    case Operation::Read:
        result = client->read(1, address, count, values.data());
        break;
    case Operation::WriteOne:
        result = client->write(1, address, 1);
        break;
    case Operation::WriteMany:
        result = client->write(1, address, count, values.constData());
        break;
    case Operation::WriteAndRead:
        result = client->writeAndRead(1, address, count, values.constData(), 0x0600, 1, values.data());
        break;
    }
    QCOMPARE(result, -1);
    QCOMPARE(capture.text(), line);
    // One failed request leaves the object closed, socket included.
    QVERIFY(!client->isConnect());
    peer.finish();
    QVERIFY(peer.clientClosed());
}

void TestPassThroughTCPClient::exceptionKeepsTheConnection_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("requestLength");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("line");

    // An exception reply sets the high bit of the function code and carries its code in the third
    // byte, e.g. 0x83 with code 2; request lengths are 11 for one register by 0x10 and 15 for one
    // by 0x17.
    QTest::newRow("read") << Operation::Read << 8 << QByteArray::fromHex("018302c0f1") << 2
                          << QByteArray("Read region 0 error, callback error\n");
    QTest::newRow("write one") << Operation::WriteOne << 8 << withCrc("018603") << 3
                               << QByteArray("Write error, callback error\n");
    QTest::newRow("write many") << Operation::WriteMany << 11 << withCrc("019004") << 4
                                << QByteArray("Write error, callback error\n");
    QTest::newRow("write and read") << Operation::WriteAndRead << 15 << withCrc("019706") << 6
                                    << QByteArray("Write error Slave device or server is busy\n");
}

// A drive that answers with an exception is on the line: the socket stays open
// and carries the next request.
void TestPassThroughTCPClient::exceptionKeepsTheConnection()
{
    QFETCH(Operation, operation);
    QFETCH(int, requestLength);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QByteArray, line);

    ScriptedPeer peer;
    peer.expect(requestLength).send(reply).expect(8).sendHex("0103020abcbf55");
    peer.start();
    auto client = clientFor(peer, 1, 300);
    QVERIFY(client->connect());

    QVector<unsigned short> values(4, 1);
    StderrCapture capture;
    int result = 0;
    switch (operation) {
    case Operation::Read:
        result = client->read(1, 0, 1, values.data());
        break;
    case Operation::WriteOne:
        result = client->write(1, 0x0100, 1);
        break;
    case Operation::WriteMany:
        result = client->write(1, 0x0102, 1, values.constData());
        break;
    case Operation::WriteAndRead:
        result = client->writeAndRead(1, 0x0102, 1, values.constData(), 0x0600, 1, values.data());
        break;
    }
    QCOMPARE(result, -1);
    QCOMPARE(capture.text(), line);
    // The exception is recorded with its code while the socket stays open.
    QCOMPARE(client->lastFailure(), FailureCause::Exception);
    QCOMPARE(client->lastExceptionCode(), code);
    QVERIFY(client->isConnect());

    unsigned short value = 0;
    // The same socket then carries a normal read and the peer's second scripted reply.
    QCOMPARE(client->read(1, 0, 1, &value), 1);
    QCOMPARE(int(value), 0x0ABC);
    // Destroying the client closes the socket, which clientClosed() confirms after finish.
    client.reset();
    peer.finish();
    QVERIFY(peer.clientClosed());
}

// With unit 0 the write is a broadcast: it returns 0 without awaiting a reply, so it ends far
// inside the 3000 timeout; the peer sends nothing.
void TestPassThroughTCPClient::broadcastWriteReturnsAtOnce()
{
    ScriptedPeer peer;
    peer.expect(8);
    peer.start();
    auto client = clientFor(peer, 0);
    QVERIFY(client->connect());
    QVERIFY(client->isBroadcast());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client->write(0, 0x0100, 1), 0);
    QVERIFY2(clock.elapsed() < 400, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(client->isConnect());
    client.reset();
    peer.finish();
    // Only the unit and function bytes are checked: unit 0, function 0x06.
    QCOMPARE(peer.received().left(2).toHex(), QByteArray("0006"));
}

// Unit 248 is refused with a message before any byte is sent, and the client then closes the
// connection.
void TestPassThroughTCPClient::refusedUnitClosesConnection()
{
    ScriptedPeer peer;
    peer.expect(8).sendHex("0103020abcbf55");
    peer.start();
    auto client = clientFor(peer);
    QVERIFY(client->connect());
    unsigned short value = 0;
    QCOMPARE(client->read(1, 0, 1, &value), 1);
    {
        StderrCapture capture;
        QCOMPARE(client->read(248, 0, 1, &value), -1);
        QCOMPARE(capture.text(), QByteArray("Invalid slave id 248\n"));
    }
    QVERIFY(!client->isConnect());
    client.reset();
    peer.finish();
    // Nothing went to the unit selected before.
    QCOMPARE(peer.received().toHex(), QByteArray("010300000001840a"));
}

// Unit 255 is accepted, and a reply from unit 0xFF matches the request.
void TestPassThroughTCPClient::gatewayUnit()
{
    ScriptedPeer peer;
    peer.expect(8).send(withCrc("ff03020abc"));
    peer.start();
    auto client = clientFor(peer);
    QVERIFY(client->connect());
    unsigned short value = 0;
    QCOMPARE(client->read(255, 0x0600, 1, &value), 1);
    client.reset();
    peer.finish();
    QCOMPARE(peer.received().left(2).toHex(), QByteArray("ff03"));
}

QTEST_GUILESS_MAIN(TestPassThroughTCPClient)
#include "tst_passthroughtcpclient.moc"
