/*
 * Tests the traffic tap. A connection given a TrafficRing through setTrafficObserver reports each
 * request and reply frame, with decoded unit, function, address, count, CRC state and error, and
 * TrafficTrace saves those frames as pcapng or text. Each case gets a SimDrive started with TCP,
 * gateway and pty RTU endpoints, aims a connection of one type at it, and compares the captured
 * frames with bytes built here, including a locally computed CRC. Faults are set on the drive by
 * text commands before a read, frames are also decoded alone from raw bytes, and saved pcapng
 * traces are read back by an independent parser and, if installed, by tshark.
 */
#include "driveaim.h"
#include "pcapngreader.h"
#include "registermap.h"
#include "simdrive.h"
#include "stderrcapture.h"
#include "traffictap.h"
#include "traffictrace.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace RegisterMap;

// Lets FrameCrc and FrameError be columns of the QTest data tables.
Q_DECLARE_METATYPE(FrameCrc)
Q_DECLARE_METATYPE(FrameError)

namespace {

// First status register; the text trace shows it as address 0x0600.
const Address StatusStart = addressOf(Region::Status, 0);

// The Modbus RTU CRC-16 (polynomial 0xA001, start 0xFFFF), computed again
// here so the frames below do not take the library's word for it.
QByteArray withCrc(QByteArray frame)
{
    quint16 crc = 0xFFFF;
    for (const char byte : frame) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    // The CRC is appended low byte first.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// Each value becomes a big-endian 16-bit word, the byte order of Modbus registers; only the low 16
// bits are kept.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values) {
        out.append(char((value >> 8) & 0xFF));
        out.append(char(value & 0xFF));
    }
    return out;
}

// Unit id and PDU framed as the transport puts them on the wire.
QByteArray framed(CommunicationType type, quint16 transactionId, const QByteArray &unitAndPdu)
{
    // RTU and pass-through frames carry a trailing CRC, while Modbus TCP frames get a header
    // instead.
    if (type != TYPE_MODBUS_TCP)
        return withCrc(unitAndPdu);
    // Header: transaction id, protocol id 0, and the length of unit plus PDU, for example 6 for a
    // read request.
    return words({ transactionId, 0, unitAndPdu.size() }) + unitAndPdu;
}

} // namespace

class TestTrafficTap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesAreWhatWentOverTheWire_data() { addKinds(); }
    void framesAreWhatWentOverTheWire();
    void failedReplies_data();
    void failedReplies();
    void broadcastHasNoReply_data() { addKinds(); }
    void broadcastHasNoReply();
    void decodesFramesOfAnyShape_data();
    void decodesFramesOfAnyShape();
    void ringKeepsTheNewestAndCountsTheRest();
    void pcapngParsesIndependently();
    void textTraceHasAFrameALine();
    void tsharkDecodesTheFunctionCodes();

private:
    // Runs the four kinds of request on a fresh connection of type, tapped.
    QVector<TrafficFrame> session(CommunicationType type);

    std::unique_ptr<SimDrive> m_drive;
};

void TestTrafficTap::init()
{
    // A fresh simulated drive for each case, so that a fault or a request log from one case cannot
    // reach the next.
    m_drive.reset(new SimDrive({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--gateway"),
                                 QStringLiteral("0"), QStringLiteral("--rtu"), QStringLiteral("pty") }));
    QVERIFY(m_drive->start());
}

void TestTrafficTap::cleanup()
{
    m_drive.reset();
}

QVector<TrafficFrame> TestTrafficTap::session(CommunicationType type)
{
    TrafficRing ring;
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    // Observed from here, the four calls below give eight frames, a request and then its reply for
    // each.
    connection->setTrafficObserver(&ring);
    // If the drive cannot be reached there are no frames, and the callers' size checks fail.
    if (!connection->connect())
        return {};
    unsigned short back[MoveBlockWords] = {};
    // Seven words written with function 0x10; framesAreWhatWentOverTheWire rebuilds the same
    // values.
    const unsigned short move[MoveBlockWords] = { 0, 1500, 50, 60, 70, 80, 0 };
    const unsigned short speed[] = { 33 };
    unsigned short status[4] = {};
    connection->read(1, MoveBlock, MoveBlockWords, back);
    connection->write(1, TargetSpeed, 42);
    connection->write(1, MoveBlock, MoveBlockWords, move);
    // One 0x17 exchange: it writes 33 to TargetSpeed and reads 4 status words.
    connection->writeAndRead(1, TargetSpeed, 1, speed, StatusStart, 4, status);
    connection->setTrafficObserver(nullptr);
    // The drive still serves and logs this read, but the ring no longer receives it.
    connection->read(1, MoveBlock, 1, back); // not seen any more
    return ring.snapshot();
}

void TestTrafficTap::framesAreWhatWentOverTheWire()
{
    QFETCH(CommunicationType, type);
    // Empties the drive's request log, so that served lists only this session.
    QVERIFY(m_drive->ok(QStringLiteral("requests clear")));
    // The move block before the session, which is the data of the first reply.
    const QList<int> before = m_drive->get(MoveBlock, MoveBlockWords);
    const QVector<TrafficFrame> frames = session(type);
    QCOMPARE(frames.size(), 8);

    // What the drive logged it was asked, in the same order (0x17 logs its write part).
    const QStringList served = m_drive->requests();
    // Function, address and count in the order the drive served them; the fifth entry is the read
    // made after the observer was removed.
    QCOMPARE(served,
             QStringList({ QStringLiteral("03:0x0102:7:1"), QStringLiteral("06:0x0104:1:1"),
                           QStringLiteral("10:0x0102:7:1"), QStringLiteral("17:0x0104:1:1"),
                           QStringLiteral("03:0x0102:1:1") }));

    const QByteArray move = words({ 0, 1500, 50, 60, 70, 80, 0 });
    // Transaction ids 1 to 4, one per request, are shared by each request and its reply. The read
    // reply's byte count 0x0e is 7 words × 2, a single write's reply echoes the request, and a
    // multiple write's reply echoes the address and count.
    const QByteArray expected[8] = {
        framed(type, 1, QByteArray::fromHex("01030102") + words({ 7 })),
        framed(type, 1,
               QByteArray::fromHex("01030e")
                   + words({ before[0], before[1], before[2], before[3], before[4], before[5], before[6] })),
        framed(type, 2, QByteArray::fromHex("01060104") + words({ 42 })),
        framed(type, 2, QByteArray::fromHex("01060104") + words({ 42 })),
        framed(type, 3, QByteArray::fromHex("01100102") + words({ 7 }) + QByteArray::fromHex("0e") + move),
        framed(type, 3, QByteArray::fromHex("01100102") + words({ 7 })),
        framed(type, 4,
               QByteArray::fromHex("0117") + words({ StatusStart, 4, TargetSpeed, 1 })
                   + QByteArray::fromHex("02") + words({ 33 })),
        QByteArray(), // the status words move on their own; checked below
    };
    for (int i = 0; i < 8; ++i) {
        const TrafficFrame &frame = frames.at(i);
        // Frames alternate, starting with a request.
        QCOMPARE(frame.direction, i % 2 ? FrameDirection::Reply : FrameDirection::Request);
        QCOMPARE(frame.error, FrameError::None);
        QCOMPARE(frame.unit, 1);
        QCOMPARE(frame.crc, type == TYPE_MODBUS_TCP ? FrameCrc::NotApplicable : FrameCrc::Ok);
        if (i > 0)
            QVERIFY(frame.monotonicNs >= frames.at(i - 1).monotonicNs);
        if (!expected[i].isEmpty())
            QCOMPARE(frame.bytes.toHex(' '), expected[i].toHex(' '));
    }
    // Modbus TCP frames start with a 6-byte header before the unit; RTU-shaped frames start with
    // the unit.
    const int header = type == TYPE_MODBUS_TCP ? 6 : 0;
    const QByteArray lastReply = frames.at(7).bytes;
    // Unit, function and byte count, then 8 data bytes for 4 words, plus 2 CRC bytes when not TCP.
    QCOMPARE(lastReply.size(), header + 3 + 8 + (type == TYPE_MODBUS_TCP ? 0 : 2));
    QCOMPARE(lastReply.mid(header, 3).toHex(), QByteArray("011708"));

    // For the 0x17 pair, address and count are those of the read part, StatusStart and 4, although
    // the drive logs the write part.
    const QVector<int> functions = { 3, 3, 6, 6, 16, 16, 23, 23 };
    const QVector<int> addresses
        = { MoveBlock, MoveBlock, TargetSpeed, TargetSpeed, MoveBlock, MoveBlock, StatusStart, StatusStart };
    const QVector<int> counts = { 7, 7, 1, 1, 7, 7, 4, 4 };
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(frames.at(i).function, functions.at(i));
        QCOMPARE(frames.at(i).address, addresses.at(i));
        QCOMPARE(frames.at(i).count, counts.at(i));
    }
}

void TestTrafficTap::failedReplies_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<FrameCrc>("crc");
    QTest::addColumn<FrameError>("error");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<int>("replyUnit");
    QTest::addColumn<int>("replyLength");

    const QString badCrc = QStringLiteral("badcrc");
    // A reply whose CRC does not match is rejected; its 7 bytes are unit, function, byte count,
    // one word and the CRC.
    QTest::newRow("rtu, bad crc") << TYPE_MODBUS_RTU << badCrc << FrameCrc::Bad << FrameError::Rejected << 0
                                  << 1 << 7;
    QTest::newRow("pass-through, bad crc")
        << TYPE_PASS_THROUGH_TCP << badCrc << FrameCrc::Bad << FrameError::Rejected << 0 << 1 << 7;
    // libmodbus tells no length for a reply from another unit: it must be worked out.
    QTest::newRow("rtu, other unit") << TYPE_MODBUS_RTU << QStringLiteral("wrongunit 5") << FrameCrc::Ok
                                     << FrameError::Rejected << 0 << 5 << 7;
    QTest::newRow("pass-through, other unit") << TYPE_PASS_THROUGH_TCP << QStringLiteral("wrongunit 5")
                                              << FrameCrc::Ok << FrameError::Rejected << 0 << 5 << 7;
    const QString refused = QStringLiteral("exception 2 0x0600 0x06ff");
    // An exception reply is not a frame error: error None with code 2. For RTU that is unit,
    // function, code and CRC, 5 bytes; for TCP it is the 6-byte header plus those three, 9 bytes.
    QTest::newRow("rtu, exception") << TYPE_MODBUS_RTU << refused << FrameCrc::Ok << FrameError::None << 2
                                    << 1 << 5;
    QTest::newRow("tcp, exception") << TYPE_MODBUS_TCP << refused << FrameCrc::NotApplicable
                                    << FrameError::None << 2 << 1 << 9;
    QTest::newRow("pass-through, exception")
        << TYPE_PASS_THROUGH_TCP << refused << FrameCrc::Ok << FrameError::None << 2 << 1 << 5;
    const QString silent = QStringLiteral("noreply");
    // No reply means nothing is captured, so there is no unit (-1) and no CRC to judge.
    QTest::newRow("rtu, timeout") << TYPE_MODBUS_RTU << silent << FrameCrc::NotApplicable
                                  << FrameError::Timeout << 0 << -1 << 0;
    QTest::newRow("tcp, timeout") << TYPE_MODBUS_TCP << silent << FrameCrc::NotApplicable
                                  << FrameError::Timeout << 0 << -1 << 0;
    QTest::newRow("pass-through, timeout")
        << TYPE_PASS_THROUGH_TCP << silent << FrameCrc::NotApplicable << FrameError::Timeout << 0 << -1 << 0;
}

void TestTrafficTap::failedReplies()
{
    QFETCH(CommunicationType, type);
    QFETCH(QString, fault);
    QFETCH(FrameCrc, crc);
    QFETCH(FrameError, error);
    QFETCH(int, exceptionCode);
    QFETCH(int, replyUnit);
    QFETCH(int, replyLength);

    TrafficRing ring;
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1, 250);
    connection->setTrafficObserver(&ring);
    QVERIFY(connection->connect());
    // The drive misbehaves as the row's fault text says, and the read below must then fail with
    // -1.
    QVERIFY(m_drive->ok(QStringLiteral("fault ") + fault));
    unsigned short value = 0;
    StderrCapture quiet;
    QCOMPARE(connection->read(1, StatusStart, 1, &value), -1);

    // takeNew returns the frames seen since the last take, here the read's request and its reply.
    const QVector<TrafficFrame> frames = ring.takeNew();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).error, FrameError::None);
    const TrafficFrame &reply = frames.at(1);
    QCOMPARE(reply.direction, FrameDirection::Reply);
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.crc, crc);
    QCOMPARE(reply.exceptionCode, exceptionCode);
    QCOMPARE(reply.unit, replyUnit);
    QCOMPARE(reply.bytes.size(), replyLength);
    // The reply keeps the request's address even when its own bytes carry none.
    QCOMPARE(reply.address, int(StatusStart));
    // An exception keeps its text too: "Illegal data address" tells more than its number.
    QCOMPARE(reply.errorText.isEmpty(), error == FrameError::None && exceptionCode == 0);
}

void TestTrafficTap::broadcastHasNoReply()
{
    QFETCH(CommunicationType, type);
    TrafficRing ring;
    auto connection = createConnection(type);
    aim(*connection, *m_drive, 1);
    // Unit 0 is the Modbus broadcast address, to which a drive does not reply.
    connection->getConnectParam()->deviceId = 0;
    connection->setTrafficObserver(&ring);
    QVERIFY(connection->connect());
    // The write to unit 0 succeeds without a reply, and the drive still applied it.
    QCOMPARE(connection->write(0, TargetSpeed, 5), 0);
    QCOMPARE(m_drive->get(TargetSpeed), QList<int> { 5 });

    const QVector<TrafficFrame> frames = ring.takeNew();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).unit, 0);
    QCOMPARE(frames.at(0).error, FrameError::None);
    // The reply slot is recorded as NoReply with no bytes, so requests and replies stay paired.
    QCOMPARE(frames.at(1).error, FrameError::NoReply);
    QVERIFY(frames.at(1).bytes.isEmpty());
}

void TestTrafficTap::decodesFramesOfAnyShape_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<FrameCrc>("crc");

    const int rtu = int(FrameTransport::Rtu);
    const int tcp = int(FrameTransport::Tcp);
    const int request = int(FrameDirection::Request);
    const int reply = int(FrameDirection::Reply);
    // Read request: unit 1, function 3, address 0, count 1, with a valid CRC.
    QTest::newRow("rtu read request")
        << rtu << request << QByteArray::fromHex("010300000001840a") << 1 << 3 << 0 << 1 << 0 << FrameCrc::Ok;
    // A read reply has no address (-1), and count 1 comes from byte count 2. The changed last byte
    // breaks the CRC.
    QTest::newRow("rtu reply, last byte changed")
        << rtu << reply << QByteArray::fromHex("0103020abcbf56") << 1 << 3 << -1 << 1 << 0 << FrameCrc::Bad;
    // Exception reply: function 0x83 keeps the high bit and the code is 2, with no address or
    // count.
    QTest::newRow("rtu exception") << rtu << reply << QByteArray::fromHex("018302c0f1") << 1 << 0x83 << -1
                                   << -1 << 2 << FrameCrc::Ok;
    // Header 0007 0000 0006, then a write-multiple reply with address 0x0102 and count 7; TCP has
    // no CRC.
    QTest::newRow("tcp write several reply")
        << tcp << reply << QByteArray::fromHex("000700000006011001020007") << 1 << 0x10 << 0x0102 << 7 << 0
        << FrameCrc::NotApplicable;
    // Five bytes are shorter than the header, so nothing is decoded.
    QTest::newRow("tcp header only") << tcp << reply << QByteArray::fromHex("0007000000") << -1 << -1 << -1
                                     << -1 << 0 << FrameCrc::NotApplicable;
    // Unit and function only; too short to hold a CRC, so the CRC is not judged.
    QTest::newRow("rtu cut after the function") << rtu << reply << QByteArray::fromHex("0110") << 1 << 0x10
                                                << -1 << -1 << 0 << FrameCrc::NotApplicable;
    // A function 6 request needs 8 bytes; these 6 give no address or count and fail the CRC check.
    QTest::newRow("rtu request cut short")
        << rtu << request << QByteArray::fromHex("01060104aabb") << 1 << 6 << -1 << -1 << 0 << FrameCrc::Bad;
    // No bytes at all: every field is -1 and the exception code is 0.
    QTest::newRow("empty") << rtu << reply << QByteArray() << -1 << -1 << -1 << -1 << 0
                           << FrameCrc::NotApplicable;
}

void TestTrafficTap::decodesFramesOfAnyShape()
{
    QFETCH(int, transport);
    QFETCH(int, direction);
    QFETCH(QByteArray, bytes);

    TrafficFrame frame;
    frame.transport = FrameTransport(transport);
    frame.direction = FrameDirection(direction);
    frame.bytes = bytes;
    // decode fills the fields from transport, direction and bytes alone; each QTEST compares one
    // field with the column of its name.
    frame.decode();
    QTEST(frame.unit, "unit");
    QTEST(frame.function, "function");
    QTEST(frame.address, "address");
    QTEST(frame.count, "count");
    QTEST(frame.exceptionCode, "exceptionCode");
    QTEST(frame.crc, "crc");
}

void TestTrafficTap::ringKeepsTheNewestAndCountsTheRest()
{
    // Holds at most 3 frames.
    TrafficRing ring(3);
    const auto feed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            TrafficFrame frame;
            frame.monotonicNs = i;
            ring.frameSeen(frame);
        }
    };
    const auto stamps = [](const QVector<TrafficFrame> &frames) {
        QVector<qint64> out;
        for (const TrafficFrame &frame : frames)
            out.append(frame.monotonicNs);
        return out;
    };
    qint64 dropped = -1;
    feed(0, 2);
    QCOMPARE(stamps(ring.takeNew(&dropped)), QVector<qint64>({ 0, 1 }));
    QCOMPARE(dropped, 0);
    // Five more frames into a ring of 3: frames 2 and 3 are overwritten before being taken, so
    // dropped is 2.
    feed(2, 7);
    QCOMPARE(stamps(ring.takeNew(&dropped)), QVector<qint64>({ 4, 5, 6 }));
    QCOMPARE(dropped, 2);
    // Nothing new, so the result is empty and dropped is 0 for this take.
    QVERIFY(ring.takeNew(&dropped).isEmpty());
    QCOMPARE(dropped, 0);
    feed(7, 8);
    QCOMPARE(stamps(ring.takeNew()), QVector<qint64>({ 7 }));
    // snapshot returns everything held, including frames already taken, and takes nothing.
    QCOMPARE(stamps(ring.snapshot()), QVector<qint64>({ 5, 6, 7 }));
}

void TestTrafficTap::pcapngParsesIndependently()
{
    const QVector<TrafficFrame> tcp = session(TYPE_MODBUS_TCP);
    // Set before the RTU session so that its first reply fails the CRC check; the TCP frames above
    // were captured without the fault.
    QVERIFY(m_drive->ok(QStringLiteral("fault badcrc")));
    StderrCapture quiet;
    const QVector<TrafficFrame> rtu = session(TYPE_MODBUS_RTU);
    QCOMPARE(rtu.size(), 2); // the first reply is garbled, and the connection closes
    const QVector<TrafficFrame> frames = tcp + rtu;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.pcapng"));
    QString why;
    QVERIFY2(TrafficTrace::save(path, TrafficTrace::Format::Pcapng, frames, why), qPrintable(why));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PcapngFile trace = PcapngFile::parse(file.readAll());
    QVERIFY2(trace.error.isEmpty(), qPrintable(trace.error));
    // The section header block's type comes first, as pcapng requires.
    QCOMPARE(trace.blockTypes.first(), quint32(0x0A0D0D0A));
    // Two interfaces: 101, raw IPv4, carries the TCP frames, and 147, the first user link type,
    // carries the RTU frames as sent.
    QCOMPARE(trace.linkTypes, QVector<quint16>({ 101, 147 }));
    QCOMPARE(trace.packets.size(), frames.size());

    for (int i = 0; i < frames.size(); ++i) {
        const TrafficFrame &frame = frames.at(i);
        const PcapngPacket &packet = trace.packets.at(i);
        const bool isTcp = frame.transport == FrameTransport::Tcp;
        // Interface 0 holds the TCP frames and interface 1 the RTU frames.
        QCOMPARE(packet.interfaceId, isTcp ? 0u : 1u);
        // pcapng direction flags: 2 (outbound) for a request, 1 (inbound) for a reply.
        QCOMPARE(packet.flags, frame.direction == FrameDirection::Request ? 2u : 1u);
        if (!isTcp) {
            QCOMPARE(packet.data, frame.bytes);
            continue;
        }
        // IPv4 + TCP headers, 20 bytes each, then the Modbus TCP frame; port 502 on the drive's side.
        QCOMPARE(packet.data.size(), 40 + frame.bytes.size());
        QCOMPARE(int(packet.originalLength), packet.data.size());
        QCOMPARE(packet.data.mid(40), frame.bytes);
        // Byte 9 of the IPv4 header is the protocol, 6 for TCP.
        QCOMPARE(packet.data.at(9), char(6));
        // A request's destination port is at 22 and a reply's source port at 20, so the drive's
        // side is 502 both ways.
        const int port = qFromBigEndian<quint16>(packet.data.constData()
                                                 + (frame.direction == FrameDirection::Request ? 22 : 20));
        QCOMPARE(port, 502);
    }
    // The rejected RTU reply's reason travels as the packet comment.
    QCOMPARE(trace.packets.last().comment, QStringLiteral("CRC bad; rejected: Invalid CRC"));
    QVERIFY(trace.packets.at(1).timestamp > trace.packets.at(0).timestamp);
}

void TestTrafficTap::textTraceHasAFrameALine()
{
    // The drive stays silent, so the read times out and the trace holds a request and a timeout
    // reply.
    QVERIFY(m_drive->ok(QStringLiteral("fault noreply")));
    TrafficRing ring;
    auto connection = createConnection(TYPE_PASS_THROUGH_TCP);
    aim(*connection, *m_drive, 1, 250);
    connection->setTrafficObserver(&ring);
    QVERIFY(connection->connect());
    unsigned short value = 0;
    StderrCapture quiet;
    QCOMPARE(connection->read(1, StatusStart, 1, &value), -1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QString why;
    // formatFor picks the format from the path; a .txt path gives one text line per frame.
    QVERIFY(TrafficTrace::save(path, TrafficTrace::formatFor(path), ring.snapshot(), why));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Pass-through frames are shown with their CRC bytes, like RTU frames.
    QVERIFY2(lines.at(0).contains(QLatin1String(
                 " req  unit 1  fc 0x03  addr 0x0600  count 1  crc ok  01 03 06 00 00 01 84 82")),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QLatin1String(" rep  addr 0x0600  count 1  timeout: ")),
             qPrintable(lines.at(1)));
}

void TestTrafficTap::tsharkDecodesTheFunctionCodes()
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        QSKIP("tshark is not installed (Debian package tshark): the trace is not decoded by Wireshark here");
    const QVector<TrafficFrame> frames = session(TYPE_MODBUS_TCP) + session(TYPE_MODBUS_RTU);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.pcapng"));
    QString why;
    QVERIFY(TrafficTrace::save(path, TrafficTrace::Format::Pcapng, frames, why));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path()); // no user's Wireshark profile
    process.setProcessEnvironment(environment);
    // user_dlts maps link type 147 to the mbrtu dissector, so the RTU interface decodes as Modbus
    // RTU; the TCP interface decodes as Modbus/TCP by port 502. The output is the interface id and
    // function code of each frame, separated by a tab.
    process.start(tshark,
                  { QStringLiteral("-r"), path, QStringLiteral("-o"),
                    QStringLiteral("uat:user_dlts:\"User 0 (DLT=147)\",\"mbrtu\",\"0\",\"\",\"0\",\"\""),
                    QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"),
                    QStringLiteral("frame.interface_id"), QStringLiteral("-e"),
                    QStringLiteral("modbus.func_code") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QStringList decoded[2];
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Frames without a function code are skipped, and the rest are grouped by interface id, 0
        // for TCP and 1 for RTU.
        if (fields.size() == 2 && !fields.at(1).isEmpty())
            decoded[fields.at(0).toInt()].append(QString::fromLatin1(fields.at(1)));
    }
    const QStringList functions
        = { QStringLiteral("3"),  QStringLiteral("3"),  QStringLiteral("6"),  QStringLiteral("6"),
            QStringLiteral("16"), QStringLiteral("16"), QStringLiteral("23"), QStringLiteral("23") };
    // Both interfaces decode to the session's function codes in order, where 0x10 is 16 and 0x17
    // is 23.
    QCOMPARE(decoded[0], functions);
    QCOMPARE(decoded[1], functions);
}

QTEST_GUILESS_MAIN(TestTrafficTap)
#include "tst_traffictap.moc"
