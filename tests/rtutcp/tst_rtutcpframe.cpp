/*
 * Unit tests for the RtuTcp frame layer that use no network. They cover the CRC, request building
 * and its size limits, checkReply's verdict on complete replies, and receiveReply reading through
 * ScriptedSource. ScriptedSource is a ByteSource fed from a list of chunks that records every
 * timeout it is asked to wait. requestOf builds the request each reply row is checked against,
 * with every written value set to 1. Destination buffers carry a sentinel past the requested count
 * to catch writes beyond it.
 */
#include "rtutcp/rtutcpframe.h"
#include "rtutcp/rtutcpreader.h"

#include <QtTest>

#include <cerrno>

using namespace RtuTcp;

// Needed so that QVector<quint16> can be a QTest data column.
Q_DECLARE_METATYPE(QVector<quint16>)

namespace {

// Delivers one chunk per receive call (or the part of it that fits); an empty
// chunk stands for a wait that expires; past the last chunk the peer has closed.
class ScriptedSource : public ByteSource
{
public:
    // Chunks are used front to back; a chunk larger than the caller's buffer is handed out over
    // several receives.
    explicit ScriptedSource(QList<QByteArray> chunks)
        : m_chunks(std::move(chunks))
    {
    }

    // Records the timeout before anything else, so waits counts every call, including those that
    // time out or hit end of file.
    ssize_t receive(uint8_t *buffer, size_t size, int64_t timeoutUs) override
    {
        waits.append(timeoutUs);
        // Returning 0 is end of file: the peer has closed.
        if (m_chunks.isEmpty())
            return 0;
        QByteArray &chunk = m_chunks.first();
        if (chunk.isEmpty()) {
            m_chunks.removeFirst();
            // An empty chunk stands for one expired wait: it is dropped and errno is set as a
            // timed-out receive would set it, so the next call moves on to the next chunk.
            errno = ETIMEDOUT;
            return -1;
        }
        // Partial copy: a 9-byte chunk read with size 3 gives 3 bytes and leaves 6 at its front.
        const int n = qMin(static_cast<int>(size), chunk.size());
        memcpy(buffer, chunk.constData(), static_cast<size_t>(n));
        chunk.remove(0, n);
        if (chunk.isEmpty())
            m_chunks.removeFirst();
        return n;
    }

    // Counts the bytes not yet handed out; a test uses it to show the reader drained everything.
    int pendingBytes() const
    {
        int total = 0;
        for (const QByteArray &chunk : m_chunks)
            total += chunk.size();
        return total;
    }

    QVector<int64_t> waits;

private:
    QList<QByteArray> m_chunks;
};

// The built frame as a QByteArray, for hex comparison.
QByteArray frameOf(const Request &request)
{
    return QByteArray(reinterpret_cast<const char *>(request.frame), request.length);
}

// Selects which builder requestOf and requestFrames call.
enum class Kind
{
    Read,
    WriteOne,
    WriteMany,
    WriteAndRead
};

// The request each table row checks a reply against.
Request requestOf(Kind kind, int unit, int count)
{
    Request request;
    // At least one value, so constData is usable even for count 0.
    const QVector<uint16_t> values(qMax(count, 1), 1);
    switch (kind) {
    case Kind::Read:
        buildReadRegisters(request, unit, 0, count);
        break;
    case Kind::WriteOne:
        buildWriteRegister(request, unit, 0x0100, 1);
        break;
    case Kind::WriteMany:
        buildWriteRegisters(request, unit, 0x0102, count, values.constData());
        break;
    case Kind::WriteAndRead:
        // The write part is always one register; count sets only the read part.
        buildWriteAndReadRegisters(request, unit, 0x0102, 1, values.constData(), 0x0600, count);
        break;
    }
    return request;
}

} // namespace

// Lets Kind be a data column.
Q_DECLARE_METATYPE(Kind)

class TestRtuTcpFrame : public QObject
{
    Q_OBJECT

private slots:
    void crc();
    void requestFrames_data();
    void requestFrames();
    void tooManyData_data();
    void tooManyData();
    void checkReply_data();
    void checkReply();
    void bytesPastTheReplyFailIt_data();
    void bytesPastTheReplyFailIt();
    void readerWaits_data();
    void readerWaits();
    void readerFailures_data();
    void readerFailures();
    void unitSelection();
};

void TestRtuTcpFrame::crc()
{
    // The standard check input for CRC-16/MODBUS, with its known check value 0x4B37. The second
    // case is a read request, whose frame in requestFrames_data ends with this CRC low byte first.
    const QByteArray check("123456789");
    QCOMPARE(crc16(reinterpret_cast<const uint8_t *>(check.constData()), 9), uint16_t(0x4B37));
    const QByteArray read = QByteArray::fromHex("010300000001");
    QCOMPARE(crc16(reinterpret_cast<const uint8_t *>(read.constData()), 6), uint16_t(0x0A84));
}

void TestRtuTcpFrame::requestFrames_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("read 1 at 0 from unit 1") << Kind::Read << 1 << QByteArray::fromHex("010300000001840a");
    QTest::newRow("write one") << Kind::WriteOne << 1 << QByteArray::fromHex("01060100000149f6");
    QTest::newRow("write two") << Kind::WriteMany << 1 << QByteArray::fromHex("0110010200020400010002afe7");
    QTest::newRow("write then read") << Kind::WriteAndRead << 1
                                     << QByteArray::fromHex("011706000020010200020400010002326e");
}

void TestRtuTcpFrame::requestFrames()
{
    QFETCH(Kind, kind);
    QFETCH(int, unit);
    QFETCH(QByteArray, frame);

    Request request;
    // Only WriteMany and WriteAndRead use these values, and both write two registers; the
    // write-and-read row also reads 32.
    const uint16_t values[] = { 1, 2 };
    switch (kind) {
    case Kind::Read:
        QCOMPARE(buildReadRegisters(request, unit, 0, 1), 0);
        break;
    case Kind::WriteOne:
        QCOMPARE(buildWriteRegister(request, unit, 0x0100, 1), 0);
        break;
    case Kind::WriteMany:
        QCOMPARE(buildWriteRegisters(request, unit, 0x0102, 2, values), 0);
        break;
    case Kind::WriteAndRead:
        QCOMPARE(buildWriteAndReadRegisters(request, unit, 0x0102, 2, values, 0x0600, 32), 0);
        break;
    }
    QCOMPARE(frameOf(request).toHex(), frame.toHex());
}

void TestRtuTcpFrame::tooManyData_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("writeCount");
    QTest::addColumn<int>("readCount");
    QTest::addColumn<int>("error");

    // The limits are 125 registers for a read, 123 for a write of many, and 121 written with 125
    // read for write-and-read. One past any of them gives TooManyData, while a read of 0 gives
    // EINVAL.
    QTest::newRow("read 125") << Kind::Read << 0 << 125 << 0;
    QTest::newRow("read 126") << Kind::Read << 0 << 126 << int(TooManyData);
    QTest::newRow("read 0") << Kind::Read << 0 << 0 << EINVAL;
    QTest::newRow("write 123") << Kind::WriteMany << 123 << 0 << 0;
    QTest::newRow("write 124") << Kind::WriteMany << 124 << 0 << int(TooManyData);
    QTest::newRow("write 121 read 125") << Kind::WriteAndRead << 121 << 125 << 0;
    QTest::newRow("write 122 read 1") << Kind::WriteAndRead << 122 << 1 << int(TooManyData);
    QTest::newRow("write 1 read 126") << Kind::WriteAndRead << 1 << 126 << int(TooManyData);
}

void TestRtuTcpFrame::tooManyData()
{
    QFETCH(Kind, kind);
    QFETCH(int, writeCount);
    QFETCH(int, readCount);
    QFETCH(int, error);

    // 125 values cover the longest write in the table.
    const QVector<uint16_t> values(125, 7);
    Request request;
    int result = -1;
    if (kind == Kind::Read)
        result = buildReadRegisters(request, 1, 0x0600, readCount);
    else if (kind == Kind::WriteMany)
        result = buildWriteRegisters(request, 1, 0x0102, writeCount, values.constData());
    else
        result = buildWriteAndReadRegisters(request, 1, 0x0102, writeCount, values.constData(), 0x0600,
                                            readCount);
    QCOMPARE(result, error);
    // A rejected request must report the fixed text, and every accepted one must fit MaxAduLength.
    if (error == TooManyData)
        QCOMPARE(QString::fromStdString(errorText(result)), QStringLiteral("Too many data"));
    else if (error == 0)
        QVERIFY(request.length <= MaxAduLength);
}

void TestRtuTcpFrame::checkReply_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<quint16>>("registers");

    const auto hex = [](const char *text) {
        return QByteArray::fromHex(text);
    };
    // Each row gives the request's kind, unit and count, one complete reply, the expected return
    // value, the errorText on failure and the registers expected on success.
    QTest::newRow("one register") << Kind::Read << 1 << 1 << hex("0103020abcbf55") << 1 << QString()
                                  << QVector<quint16> { 0x0ABC };
    QTest::newRow("two registers") << Kind::Read << 1 << 2 << hex("010304000100022a32") << 2 << QString()
                                   << QVector<quint16> { 1, 2 };
    QTest::newRow("last byte changed")
        << Kind::Read << 1 << 1 << hex("0103020abcbf56") << -1 << "Invalid CRC" << QVector<quint16>();
    // A reply from another unit is refused even when its CRC is also wrong, as the next row shows,
    // so the unit mismatch is reported ahead of the CRC.
    QTest::newRow("other unit") << Kind::Read << 1 << 1 << hex("0203020abcfb55") << -1
                                << "Response not from requested slave" << QVector<quint16>();
    QTest::newRow("other unit, bad crc") << Kind::Read << 1 << 1 << hex("0203020abc0000") << -1
                                         << "Response not from requested slave" << QVector<quint16>();
    // Unit 0 in a reply does not stand in for the requested unit 1.
    QTest::newRow("unit 0 answers unit 1") << Kind::Read << 1 << 1 << hex("0003020abc8295") << -1
                                           << "Response not from requested slave" << QVector<quint16>();
    // A request to unit 0 accepts a reply from any unit.
    QTest::newRow("broadcast, any unit")
        << Kind::Read << 0 << 1 << hex("0203020abcfb55") << 1 << QString() << QVector<quint16> { 0x0ABC };
    QTest::newRow("illegal data address")
        << Kind::Read << 1 << 1 << hex("018302c0f1") << -1 << "Illegal data address" << QVector<quint16>();
    // An exception for a function other than the requested one counts as an invalid exception
    // code, as do codes 12, 0 and 9 in the rows below.
    QTest::newRow("exception of another function") << Kind::Read << 1 << 1 << hex("018602012091") << -1
                                                   << "Invalid exception code" << QVector<quint16>();
    QTest::newRow("exception code 12")
        << Kind::Read << 1 << 1 << hex("01830c4135") << -1 << "Invalid exception code" << QVector<quint16>();
    QTest::newRow("exception code 0")
        << Kind::Read << 1 << 1 << hex("0183004130") << -1 << "Invalid exception code" << QVector<quint16>();
    QTest::newRow("exception code 9")
        << Kind::Read << 1 << 1 << hex("0183098136") << -1 << "Invalid exception code" << QVector<quint16>();
    QTest::newRow("other function") << Kind::Read << 1 << 1 << hex("0104020abcbe21") << -1 << "Invalid data"
                                    << QVector<quint16>();
    // Two registers in answer to a request for one is invalid data, not a partial success.
    QTest::newRow("more registers than asked")
        << Kind::Read << 1 << 1 << hex("010304000100022a32") << -1 << "Invalid data" << QVector<quint16>();
    QTest::newRow("empty read reply")
        << Kind::Read << 1 << 1 << hex("0103ff60b0") << -1 << "Invalid data" << QVector<quint16>();
    // Write replies echo the request, and the result is the number of registers written: 1 and 2
    // in these rows.
    QTest::newRow("write one echoed")
        << Kind::WriteOne << 1 << 1 << hex("01060100000149f6") << 1 << QString() << QVector<quint16>();
    QTest::newRow("write two echoed")
        << Kind::WriteMany << 1 << 2 << hex("011001020002e1f4") << 2 << QString() << QVector<quint16>();
    QTest::newRow("write count differs")
        << Kind::WriteMany << 1 << 2 << hex("0110010200032034") << -1 << "Invalid data" << QVector<quint16>();
    QTest::newRow("write then read") << Kind::WriteAndRead << 1 << 1 << hex("0117020abcbaa5") << 1
                                     << QString() << QVector<quint16> { 0x0ABC };
}

void TestRtuTcpFrame::checkReply()
{
    QFETCH(Kind, kind);
    QFETCH(int, unit);
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, error);
    QFETCH(QVector<quint16>, registers);

    const Request request = requestOf(kind, unit, count);
    // One slot more than count, filled with 0xEEEE; the last check proves nothing was written past
    // the requested registers.
    QVector<uint16_t> destination(count + 1, 0xEEEE);
    int code = 0;
    QCOMPARE(RtuTcp::checkReply(request, reinterpret_cast<const uint8_t *>(reply.constData()), reply.size(),
                                destination.data(), code),
             result);
    if (result < 0) {
        QCOMPARE(QString::fromStdString(errorText(code)), error);
    } else {
        for (int i = 0; i < registers.size(); ++i)
            QCOMPARE(destination[i], registers[i]);
    }
    QCOMPARE(destination[count], uint16_t(0xEEEE));
}

void TestRtuTcpFrame::bytesPastTheReplyFailIt_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::newRow("a second reply behind it")
        << QList<QByteArray> { QByteArray::fromHex("0103020abcbf55010304000100022a32") };
    QTest::newRow("two stray bytes") << QList<QByteArray> { QByteArray::fromHex("0103020abcbf550000") };
    // Split over two receives, the stray byte arrives together with the end of the frame and still
    // fails it.
    QTest::newRow("stray bytes with the crc")
        << QList<QByteArray> { QByteArray::fromHex("0103020a"), QByteArray::fromHex("bcbf55ff") };
}

void TestRtuTcpFrame::bytesPastTheReplyFailIt()
{
    // What came with the reply belongs to no request; left behind it would be
    // taken for the start of the next reply.
    QFETCH(QList<QByteArray>, chunks);
    ScriptedSource source(chunks);
    uint16_t value = 0;
    int error = 0;
    QCOMPARE(receiveReply(source, Timeouts(), requestOf(Kind::Read, 1, 1), &value, error), -1);
    QCOMPARE(QString::fromStdString(errorText(error)), QStringLiteral("Invalid data"));
    // The stray bytes must have been taken from the source as well, not left behind.
    QCOMPARE(source.pendingBytes(), 0);
}

void TestRtuTcpFrame::readerWaits_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("receives");

    // Splits the hex into one-byte chunks, each delivered by its own receive.
    const auto bytes = [](const char *hex) {
        QList<QByteArray> out;
        for (char byte : QByteArray::fromHex(hex))
            out.append(QByteArray(1, byte));
        return out;
    };
    // receives is how often the reader calls receive: once for the whole reply, 9 times for the
    // 9-byte reply byte by byte, twice when split inside the data. So the reader asks for nothing
    // more once the frame is complete.
    QTest::newRow("in one piece") << QList<QByteArray> { QByteArray::fromHex("010304000100022a32") } << 1;
    QTest::newRow("byte by byte") << bytes("010304000100022a32") << 9;
    QTest::newRow("split inside data")
        << QList<QByteArray> { QByteArray::fromHex("0103040001"), QByteArray::fromHex("00022a32") } << 2;
}

void TestRtuTcpFrame::readerWaits()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, receives);

    ScriptedSource source(chunks);
    Timeouts timeouts;
    timeouts.responseUs = 3000000;
    timeouts.byteUs = 200000;
    uint16_t values[2] = {};
    int error = 0;
    QCOMPARE(receiveReply(source, timeouts, requestOf(Kind::Read, 1, 2), values, error), 2);
    QCOMPARE(values[1], uint16_t(2));
    QCOMPARE(source.waits.size(), receives);
    // Only the very first wait may be as long as the response timeout.
    QCOMPARE(source.waits.first(), timeouts.responseUs);
    for (int i = 1; i < source.waits.size(); ++i)
        QCOMPARE(source.waits[i], timeouts.byteUs);
}

void TestRtuTcpFrame::readerFailures_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("error");

    // An empty chunk is a wait that expires, whether before any byte or partway through the frame;
    // running out of chunks is the peer closing, which is reported as a reset.
    QTest::newRow("nothing comes") << QList<QByteArray> { QByteArray() } << "Connection timed out";
    QTest::newRow("stops after the function")
        << QList<QByteArray> { QByteArray::fromHex("0103"), QByteArray() } << "Connection timed out";
    QTest::newRow("stops before the crc")
        << QList<QByteArray> { QByteArray::fromHex("0103020abc"), QByteArray() } << "Connection timed out";
    QTest::newRow("peer closes") << QList<QByteArray> { QByteArray::fromHex("010302") }
                                 << "Connection reset by peer";
}

void TestRtuTcpFrame::readerFailures()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, error);

    ScriptedSource source(chunks);
    uint16_t value = 0;
    int code = 0;
    // Default Timeouts are enough, since ScriptedSource never waits for real.
    QCOMPARE(receiveReply(source, Timeouts(), requestOf(Kind::Read, 1, 1), &value, code), -1);
    QCOMPARE(QString::fromStdString(errorText(code)), error);
}

void TestRtuTcpFrame::unitSelection()
{
    // The edge values checked: 0, 1, 247 and 255 are selectable, while -1, 248, 254 and 256 are
    // not.
    for (int unit : { 0, 1, 247, 255 })
        QVERIFY2(unitSelectable(unit), qPrintable(QString::number(unit)));
    for (int unit : { -1, 248, 254, 256 })
        QVERIFY2(!unitSelectable(unit), qPrintable(QString::number(unit)));
}

QTEST_APPLESS_MAIN(TestRtuTcpFrame)
#include "tst_rtutcpframe.moc"
