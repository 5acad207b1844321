/*
 * Checks that the words a CommunicationThread reports for each read, and the records a receiver
 * builds from them with RegionRecords, decodeRegion and storeRegionWords, match what AXOProtocol
 * decodes itself, and that a ConnectionDescription is checked and turned into the right
 * connection. The fieldsOf overloads flatten each record type into a QVariantList, so two records
 * compare by value and a mismatch names its field; the overloads taking a region number dispatch
 * to them. Most tests start a SimDrive through startOn, which installs the described connection,
 * starts the thread and waits for its connect signal, and cleanup stops the thread before either
 * is dropped. ThreadSignalSpy records the thread's signals, and wordsResult unpacks one
 * regionWordsSignal emission.
 */
#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectiondescription.h"
#include "regionrecords.h"
#include "registermap.h"
#include "simdrive.h"
#include "threadsignalspy.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTest>

#include <iterator>
#include <memory>

using namespace RegisterMap;
using Words = QVector<quint16>;
using Reads = QList<QPair<int, Words>>; // address and words of each read

// These declarations let QTest columns, QFETCH and QVariant carry the types; the Reads alias also
// keeps the comma of QPair out of the macro argument.
Q_DECLARE_METATYPE(CommunicationType)
Q_DECLARE_METATYPE(ConnectionDescription)
Q_DECLARE_METATYPE(Reads)

// Read results as values: the words signal of the communication thread, the
// records a receiver decodes from it, and the connection description from
// which the thread builds its transport.
namespace {

// N is deduced from the array's declared size, so every element goes in, and a mismatch in the
// list shows the element's index.
template<class T, std::size_t N> QVariantList listOf(const T (&values)[N])
{
    QVariantList list;
    for (const T &value : values)
        list.append(value);
    return list;
}

// QByteArray(text, size) copies exactly size bytes, so the whole fixed field compares, including
// any bytes after a terminating zero.
QByteArray textOf(const char *text, std::size_t size)
{
    return QByteArray(text, int(size));
}

// Every word and every decoded field, so that two records compare in full and
// a difference shows which field it is in.
QVariantList fieldsOf(const AXORegionData01 &r)
{
    // The word array comes first as one nested list, then the decoded fields, with array fields
    // nested the same way.
    return { listOf(r.words),   r.enable,        r.targetPosition, r.targetSpeed,     r.targetForce,
             r.targetAcc,       r.targetDec,     r.moveTrigger,    r.mposUpdateMode,  r.mposRunMode,
             r.mposStartSelect, r.mposEndSelect, r.mposResumeMode, r.mposRunCycleNum, r.mposMovementMode,
             r.mposRunSelect,   r.mposRun,       r.mposStop,       listOf(r.reserved) };
}

QVariantList fieldsOf(const AXORegionData02 &r)
{
    return { listOf(r.words), r.pidP, r.pidI, r.pidD, r.pidLpf1, r.pidLpf2, r.pidUimax, r.pidUimin };
}

QVariantList fieldsOf(const AXORegionData03 &r)
{
    return { listOf(r.words),     r.motorPosMin,      r.motorPosMax,    r.motorSpeedMax,
             r.motorCurrentMax,   r.motorAccMax,      r.motorDecMax,    r.motorZeroDistance,
             r.motorZeroSpeed,    r.motorZeroCurrent, r.motorZeroAcc,   r.motorZeroDec,
             r.motorZeroMode,     r.motorZeroAuto,    r.motorDirection, r.motorMovementMode,
             r.motorLockRotorMode };
}

QVariantList fieldsOf(const AXORegionData04 &r)
{
    return { listOf(r.words),    r.powerOffStorage,   r.returnZero,        r.alarmReset,
             r.strokeMappingMin, r.strokeMappingMax,  r.posBias,           r.forceBias,
             r.zeroOffset,       r.zeroOffsetTimeout, r.overtempThreshold, r.buildInAutoRun,
             r.posReachedDelay,  r.zeroReachedTimeout };
}

QVariantList fieldsOf(const AXORegionData05 &r)
{
    return { listOf(r.words),  r.digitalIoMode,   r.diWinTime,      r.doWinTime,
             listOf(r.funcDi), listOf(r.logicDi), listOf(r.funcDo), listOf(r.logicDo) };
}

QVariantList fieldsOf(const AXORegionData06 &r)
{
    return { listOf(r.words), r.forceReached,       r.positionReached,  r.speedReached,
             r.gripperReady,  r.currentCycleNum,    r.currentSelectNum, r.currentPosition,
             r.currentSpeed,  r.currentCurrent,     r.currentStroke,    r.status0F,
             r.status10,      r.currentTemperature, r.alarmFlags,       r.powerOffStorageState };
}

QVariantList fieldsOf(const AXORegionData07 &r)
{
    return { listOf(r.words), r.configSlaveId, r.configBaud, r.configDataFormat, r.configResponseCycle };
}

QVariantList fieldsOf(const AXORegionData08 &r)
{
    return { listOf(r.words), textOf(r.driverVersion, sizeof r.driverVersion),
             textOf(r.hardwareVersion, sizeof r.hardwareVersion),
             textOf(r.productModel, sizeof r.productModel), textOf(r.productId, sizeof r.productId) };
}

QVariantList fieldsOf(const AXORegionData20 &r)
{
    return { listOf(r.words), r.flag1, r.flag2, r.flag3 };
}

// A record of each region, whichever its type, as its fields.
QVariantList fieldsOf(const RegionRecords &records, int region)
{
    // Only the regions in KnownRegions have a case; any other number gives an empty list, so two
    // unknown regions compare equal.
    switch (region) {
    case Region::Motion:
        return fieldsOf(records.motion);
    case Region::Pid:
        return fieldsOf(records.pid);
    case Region::Motor:
        return fieldsOf(records.motor);
    case Region::Commands:
        return fieldsOf(records.commands);
    case Region::DigitalIo:
        return fieldsOf(records.digitalIo);
    case Region::Status:
        return fieldsOf(records.status);
    case Region::Serial:
        return fieldsOf(records.serial);
    case Region::Identity:
        return fieldsOf(records.identity);
    case Region::Flags:
        return fieldsOf(records.flags);
    }
    return {};
}

QVariantList fieldsOf(const AXOProtocol &protocol, int region)
{
    // The region lock is held while the fields are copied, so a decode in the worker thread cannot
    // change the record halfway; the returned list is built before the lock's destructor runs.
    const auto lock = protocol.lockRegion(region);
    switch (region) {
    case Region::Motion:
        return fieldsOf(*protocol.regionData01);
    case Region::Pid:
        return fieldsOf(*protocol.regionData02);
    case Region::Motor:
        return fieldsOf(*protocol.regionData03);
    case Region::Commands:
        return fieldsOf(*protocol.regionData04);
    case Region::DigitalIo:
        return fieldsOf(*protocol.regionData05);
    case Region::Status:
        return fieldsOf(*protocol.regionData06);
    case Region::Serial:
        return fieldsOf(*protocol.regionData07);
    case Region::Identity:
        return fieldsOf(*protocol.regionData08);
    case Region::Flags:
        return fieldsOf(*protocol.regionData20);
    }
    return {};
}

// The record decodeRegion makes of the pieces of one region read, laid over one another.
template<class Record> QVariantList decodedPieces(const Reads &pieces)
{
    // Each piece is decoded on top of the record left by the pieces before it, so the result is
    // what successive reads of those pieces leave behind.
    Record record;
    for (const auto &piece : pieces)
        record = decodeRegion<Record>(piece.first, piece.second, record);
    return fieldsOf(record);
}

QVariantList decodedPieces(int region, const Reads &pieces)
{
    switch (region) {
    case Region::Motion:
        return decodedPieces<AXORegionData01>(pieces);
    case Region::Pid:
        return decodedPieces<AXORegionData02>(pieces);
    case Region::Motor:
        return decodedPieces<AXORegionData03>(pieces);
    case Region::Commands:
        return decodedPieces<AXORegionData04>(pieces);
    case Region::DigitalIo:
        return decodedPieces<AXORegionData05>(pieces);
    case Region::Status:
        return decodedPieces<AXORegionData06>(pieces);
    case Region::Serial:
        return decodedPieces<AXORegionData07>(pieces);
    case Region::Identity:
        return decodedPieces<AXORegionData08>(pieces);
    case Region::Flags:
        return decodedPieces<AXORegionData20>(pieces);
    }
    return {};
}

// Motion and Pid have their own sizes; every other region is RegionWords long.
int regionSize(int region)
{
    switch (region) {
    case Region::Motion:
        return MotionWords;
    case Region::Pid:
        return PidWords;
    default:
        return RegionWords;
    }
}

// The nine regions that have a record type; they make the data rows and are each compared after
// merged reads.
const int KnownRegions[]
    = { Region::Motion, Region::Pid,    Region::Motor,    Region::Commands, Region::DigitalIo,
        Region::Status, Region::Serial, Region::Identity, Region::Flags };

// Words that exercise every decoding: high bits set (negative and unsigned
// values, longs), zero and non-zero flags, printable text in region 8.
QStringList patternFor(int region, int count)
{
    QStringList values;
    for (int i = 0; i < count; ++i) {
        // Stepping by 0x1F3B and adding 0x8001 spreads the words over the 16-bit range, many with
        // the top bit set; for region 2, i = 1 gives 0x1F3B + 0x0202 + 0x8001 = 0xA13E.
        int value = (i * 0x1F3B + region * 0x0101 + 0x8001) & 0xFFFF;
        // The high byte is an uppercase and the low byte a lowercase letter, each cycling over 26,
        // so every byte of the identity text is printable; i = 0 gives a low byte of 'a'.
        if (region == Region::Identity)
            value = (('A' + (i + region) % 26) << 8) | ('a' + i % 26);
        else if (i % 5 == 0)
            value = 0;
        values.append(QString::number(value));
    }
    return values;
}

QStringList args(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *a : list)
        result.append(QString::fromLatin1(a));
    return result;
}

// One description serves each kind: the serial path is always filled in, and the port is the
// drive's gateway port for pass-through and its TCP port otherwise.
ConnectionDescription describe(CommunicationType kind, const SimDrive &drive)
{
    ConnectionDescription description;
    description.kind = kind;
    description.portName = drive.rtuPath();
    description.host = QStringLiteral("127.0.0.1");
    description.port = kind == TYPE_PASS_THROUGH_TCP ? drive.gatewayPort() : drive.tcpPort();
    description.timeoutMs = 1000;
    return description;
}

// The fields follow the order of regionWordsSignal's arguments.
struct WordsResult
{
    QObject *requester;
    int region;
    int address;
    Words words;
};

// Each spy entry holds one emission's arguments as variants; the words come back through the
// declared Words metatype.
WordsResult wordsResult(const ThreadSignalSpy &spy, int index)
{
    const QVariantList call = spy.at(index);
    return { call.at(0).value<QObject *>(), call.at(1).toInt(), call.at(2).toInt(),
             call.at(3).value<Words>() };
}

// The drive reports registers as ints; the quint16 cast keeps the low 16 bits of each.
Words wordsOf(const QList<int> &values)
{
    Words words;
    for (int value : values)
        words.append(quint16(value));
    return words;
}

} // namespace

class TestRegionWords : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function: the thread is stopped and waited for before it is destroyed,
    // and it goes before the drive it talks to.
    void cleanup();

    void wordsOfEveryRegionDecodeAsTheProtocolDoes_data();
    void wordsOfEveryRegionDecodeAsTheProtocolDoes();
    void writeAndReadBringsTheWordsReadBack();
    void wordsComeBeforeTheRecord();
    void signalsKeepTheirOrder();
    void noWordsWithoutAnAnswer();
    void mergedReadsMatchTheProtocol_data();
    void mergedReadsMatchTheProtocol();
    void decodeRegionIgnoresOtherRegions();
    void recordWordsAreTheWholeRegion();

    void descriptionBuildsItsKind_data();
    void descriptionBuildsItsKind();
    void sameKindKeepsItsConnection();
    void badDescriptionIsRefused_data();
    void badDescriptionIsRefused();
    void noChangeWhileRunning();

private:
    // Starts the drive and, on the connection described for kind, the thread.
    bool startOn(CommunicationType kind, const QStringList &driveArgs = {});

    // Both are owned for one test function and released in cleanup.
    std::unique_ptr<SimDrive> m_drive;
    std::unique_ptr<CommunicationThread> m_thread;
};

void TestRegionWords::cleanup()
{
    if (m_thread) {
        m_thread->stopThread();
        m_thread->wait(5000);
    }
    m_thread.reset();
    m_drive.reset();
}

bool TestRegionWords::startOn(CommunicationType kind, const QStringList &driveArgs)
{
    // Any driveArgs are appended after the defaults shared by all tests.
    m_drive.reset(
        new SimDrive(args({ "--tcp", "0", "--gateway", "0", "--rtu", "pty", "--tick", "0" }) + driveArgs));
    if (!m_drive->start())
        return false;
    m_thread.reset(new CommunicationThread(true));
    QString why;
    // The connection must be installed before start; noChangeWhileRunning shows a running thread
    // refuses it.
    if (!m_thread->installConnection(describe(kind, *m_drive), &why)) {
        qWarning() << "not installed:" << why;
        return false;
    }
    // The spy exists before start, so a connect signal sent at once is not missed.
    ThreadSignalSpy connected(m_thread.get(), &CommunicationThread::connectInterfaceResultSignal);
    m_thread->start();
    // Success needs the connect signal, a connected status, and an accepted "requests clear";
    // descriptionBuildsItsKind clears again before it counts the drive's requests.
    return connected.waitForSignal() && m_thread->communicationStatus()
        && m_drive->ok(QStringLiteral("requests clear"));
}

void TestRegionWords::wordsOfEveryRegionDecodeAsTheProtocolDoes_data()
{
    QTest::addColumn<CommunicationType>("kind");
    QTest::addColumn<int>("region");
    // Every known region runs once over TCP and once over RTU.
    const QList<QPair<const char *, CommunicationType>> kinds { { "tcp", TYPE_MODBUS_TCP },
                                                                { "rtu", TYPE_MODBUS_RTU } };
    for (const auto &kind : kinds) {
        for (int region : KnownRegions)
            QTest::addRow("%s, region %d", kind.first, region) << kind.second << region;
    }
}

void TestRegionWords::wordsOfEveryRegionDecodeAsTheProtocolDoes()
{
    QFETCH(CommunicationType, kind);
    QFETCH(int, region);

    QVERIFY(startOn(kind));
    const int first = addressOf(region, 0);
    const int size = regionSize(region);
    // The pattern is put into the drive and then read back, so the reference is what the drive
    // holds rather than what was sent.
    QVERIFY(m_drive->ok(
        QStringLiteral("put %1 %2").arg(first).arg(patternFor(region, size).join(QLatin1Char(' ')))));
    const Words held = wordsOf(m_drive->get(first, size));
    QCOMPARE(held.size(), size);

    ThreadSignalSpy results(m_thread.get(), &CommunicationThread::readInterfaceResultSignal);
    ThreadSignalSpy words(m_thread.get(), &CommunicationThread::regionWordsSignal);
    m_thread->enqueueCommandInfoRead(this, first, size);
    // A ceiling division: a region one word longer than MaxReadRegisters takes two reads, one
    // exactly as long takes one.
    const int pieces = (size + MaxReadRegisters - 1) / MaxReadRegisters;
    // Each piece brings one words signal and one record signal, so both counts must equal the
    // number of pieces.
    QTRY_COMPARE(words.count(), pieces);
    QCOMPARE(results.count(), pieces);

    // The pieces carry the drive's words, in order, one result each.
    RegionRecords records;
    Reads read;
    Words joined;
    for (int i = 0; i < pieces; ++i) {
        const WordsResult piece = wordsResult(words, i);
        QCOMPARE(piece.requester, static_cast<QObject *>(this));
        QCOMPARE(piece.region, region);
        QCOMPARE(piece.address, first + i * MaxReadRegisters);
        // store returns a record only for an address in a known region, so each piece must land in
        // one.
        QVERIFY(records.store(piece.address, piece.words));
        read.append({ piece.address, piece.words });
        joined += piece.words;
    }
    // The pieces, in order, must cover exactly the region's words as the drive holds them.
    QCOMPARE(joined, held);

    // Three decodings must agree: the protocol's own record, the receiver's RegionRecords, and
    // decodeRegion over the pieces.
    const QVariantList expected = fieldsOf(*m_thread->getProtocol(), region);
    QCOMPARE(fieldsOf(records, region), expected);
    QCOMPARE(decodedPieces(region, read), expected);
}

void TestRegionWords::writeAndReadBringsTheWordsReadBack()
{
    QVERIFY(startOn(TYPE_MODBUS_TCP));
    ThreadSignalSpy words(m_thread.get(), &CommunicationThread::regionWordsSignal);
    // Writes 35 to TargetSpeed and reads four words from there; a null requester must come back
    // null in the signal.
    m_thread->enqueueCommandInfoWriteAndRead(nullptr, TargetSpeed, { 35 }, TargetSpeed, 4);
    QVERIFY(words.waitForSignal());

    const WordsResult result = wordsResult(words, 0);
    QVERIFY(!result.requester);
    QCOMPARE(result.region, int(Region::Motion));
    QCOMPARE(result.address, int(TargetSpeed));
    QCOMPARE(result.words, wordsOf(m_drive->get(TargetSpeed, 4)));
    QCOMPARE(result.words.first(), quint16(35));
    // Decoding from an address inside the region, onto a default record, still puts the word in
    // its field.
    const auto motion = decodeRegion<AXORegionData01>(result.address, result.words);
    QCOMPARE(motion.targetSpeed, 35);
}

// A receiver that waits for the record signal of a read (the window's tests
// do) finds the words of that read already taken in.
void TestRegionWords::wordsComeBeforeTheRecord()
{
    QVERIFY(startOn(TYPE_MODBUS_TCP));
    QObject receiver;
    QStringList arrived;
    connect(m_thread.get(), &CommunicationThread::regionWordsSignal, &receiver,
            [&arrived](QObject *, int, int address, const Words &) {
                arrived.append(QString::number(address, 16));
            });
    connect(m_thread.get(), &CommunicationThread::readInterfaceResultSignal, &receiver,
            [&arrived](QObject *, int region, AXORegionData *) {
                arrived.append(QStringLiteral("record %1").arg(region));
            });
    m_thread->enqueueCommandInfoRead(nullptr, Enable, MotionWords);
    m_thread->enqueueCommandInfoWriteAndRead(nullptr, TargetSpeed, { 35 }, TargetSpeed, 4);
    QTRY_COMPARE(arrived.size(), 6);
    // The Motion read from Enable (0x100) splits at 0x17D, so its first piece has 0x7D words; the
    // write-and-read answers from TargetSpeed at 0x104, and each words signal precedes its record.
    QCOMPARE(arrived, (QStringList { "100", "record 1", "17d", "record 1", "104", "record 1" }));
}

// The words signal comes after the thread's older signals, whose places in the
// meta-object stay as they were.
void TestRegionWords::signalsKeepTheirOrder()
{
    const QMetaObject &meta = CommunicationThread::staticMetaObject;
    QList<QByteArray> names;
    // Starting at methodOffset skips the base classes' methods, so only CommunicationThread's own
    // signals are listed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            names.append(meta.method(i).name());
    }
    // The first five signals must keep these names in this order, and the words signal must be the
    // last.
    QCOMPARE(names.mid(0, 5),
             (QList<QByteArray> { "connectInterfaceResultSignal", "disconnectInterfaceResultSignal",
                                  "readInterfaceResultSignal", "writeInterfaceResultSignal",
                                  "communicationErrorSiganl" }));
    QCOMPARE(names.last(), QByteArray("regionWordsSignal"));
}

// A refused read, a lost link and a broadcast read bring no words, just as
// they bring no record.
void TestRegionWords::noWordsWithoutAnAnswer()
{
    QVERIFY(startOn(TYPE_MODBUS_TCP));
    ThreadSignalSpy words(m_thread.get(), &CommunicationThread::regionWordsSignal);
    ThreadSignalSpy refused(m_thread.get(), &CommunicationThread::requestRefusedSignal);
    // Requests touching 0x0600 to 0x067F are to be answered with exception 2, so the status read
    // is refused while the Enable read, queued after it, still gets words.
    QVERIFY(m_drive->ok(QStringLiteral("fault exception 2 0x0600 0x067F")));
    m_thread->enqueueCommandInfoRead(nullptr, addressOf(Region::Status, 0), 8);
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 3);
    // The wait ends with the Enable read's words; the refused read was queued first, so its
    // refusal has already been counted.
    QVERIFY(words.waitForSignal());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(words.count(), 1);
    QCOMPARE(wordsResult(words, 0).address, int(Enable));

    ThreadSignalSpy lost(m_thread.get(), &CommunicationThread::disconnectInterfaceResultSignal);
    // The drive stops replying, so the next read ends in a lost link and the thread finishes, with
    // no new words.
    QVERIFY(m_drive->ok(QStringLiteral("fault noreply")));
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 3);
    QVERIFY(lost.waitForSignal());
    QVERIFY(m_thread->wait(5000));
    QCOMPARE(words.count(), 1);

    m_thread.reset(new CommunicationThread(true));
    ConnectionDescription broadcast = describe(TYPE_MODBUS_TCP, *m_drive);
    // Device id 0 makes every request a broadcast: the write still reaches the drive, but the read
    // must bring no words.
    broadcast.deviceId = 0;
    QVERIFY(m_drive->ok(QStringLiteral("fault none")));
    QVERIFY(m_thread->installConnection(broadcast));
    ThreadSignalSpy connected(m_thread.get(), &CommunicationThread::connectInterfaceResultSignal);
    ThreadSignalSpy broadcastWords(m_thread.get(), &CommunicationThread::regionWordsSignal);
    m_thread->start();
    QVERIFY(connected.waitForSignal());
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 3);
    m_thread->enqueueCommandInfoWrite(nullptr, TargetSpeed, 5);
    // isReady is awaited so both queued commands have been handled before the words count is
    // checked.
    QTRY_VERIFY(m_thread->isReady());
    QTRY_COMPARE(m_drive->get(TargetSpeed), QList<int> { 5 });
    QCOMPARE(broadcastWords.count(), 0);
}

// Reads that cover parts of regions, in any order, leave a receiver's records
// where they leave the protocol's.
void TestRegionWords::mergedReadsMatchTheProtocol_data()
{
    QTest::addColumn<Reads>("reads");

    // Words step by 0x0111 from start and wrap at 16 bits: ramp(7, 0xFFF0) gives 0xFFF0, then
    // 0x0101, 0x0212 and so on.
    auto ramp = [](int count, int start) {
        Words words;
        for (int i = 0; i < count; ++i)
            words.append(quint16(start + 0x0111 * i));
        return words;
    };
    QTest::newRow("one register, then a block around it")
        << Reads { { MposRun, { 1 } }, { TargetPosition, ramp(7, 0xFFF0) } };
    QTest::newRow("the tail of region 1") << Reads { { 0x017D, ramp(25, 0x8000) } };
    // Twenty words from 0x0200 run past what the Pid record keeps; the later single word then
    // overwrites one inside it.
    QTest::newRow("more than region 2 keeps")
        << Reads { { 0x0200, ramp(20, 0x7FF0) }, { 0x0203, { 0xFFFF } } };
    // Addresses outside the known regions, where both sides must return no record.
    QTest::newRow("regions without a record")
        << Reads { { 0x0900, ramp(4, 1) }, { 0x1300, ramp(4, 1) }, { 0x2000, ramp(2, 1) } };
    // A read of no words at the status region's start.
    QTest::newRow("empty read") << Reads { { 0x0600, {} } };
    // The last read overwrites two status words inside the earlier block, so only those fields may
    // change.
    QTest::newRow("status, then identity text, then status again") << Reads {
        { 0x0600, ramp(21, 0x8800) }, { 0x0801, { 0x5631, 0x2E30, 0x2E35 } }, { 0x0610, { 0xFFF6, 0x0021 } }
    };
    QTest::newRow("flags and serial")
        << Reads { { 0x1400, { 0, 1, 0, 0, 0, 7 } }, { 0x0701, { 3, 0xFFFF, 2, 0x8000 } } };
}

void TestRegionWords::mergedReadsMatchTheProtocol()
{
    QFETCH(Reads, reads);

    AXOProtocol protocol;
    RegionRecords records;
    for (const auto &read : reads) {
        AXORegionData *fromProtocol
            = protocol.protocolAnalysis(read.first, int(read.second.size()), read.second.constData());
        AXORegionData *fromWords = records.store(read.first, read.second);
        // Both sides must agree on whether each read yields a record.
        QCOMPARE(fromWords == nullptr, fromProtocol == nullptr);
    }
    // Every known region is compared, including those no read touched, which must stay as both
    // sides started them.
    for (int region : KnownRegions)
        QCOMPARE(fieldsOf(records, region), fieldsOf(protocol, region));
}

void TestRegionWords::recordWordsAreTheWholeRegion()
{
    RegionRecords records;
    // Twenty-five words from offset 0x7D reach the end of the Motion record, whose size the checks
    // below put at 0x7D + 25.
    records.store(0x017D, Words(25, 0x1234));
    // The Pid words are checked as all zero afterwards, so a word at offset 0x10 is not kept in
    // that record.
    records.store(0x0210, Words { 9 });
    records.store(0x0812, Words { 0x4142 });
    const Words motion = recordWords(Region::Motion, &records.motion);
    QCOMPARE(motion.size(), int(MotionWords));
    QCOMPARE(motion.mid(0x7D), Words(25, 0x1234));
    QCOMPARE(motion.mid(0, 0x7D), Words(0x7D, 0));
    QCOMPARE(recordWords(Region::Pid, &records.pid), Words(PidWords, 0));
    const Words identity = recordWords(Region::Identity, &records.identity);
    QCOMPARE(identity.size(), int(RegionWords));
    QCOMPARE(identity.at(0x12), quint16(0x4142));
    // A whole region's words make the same record again.
    QCOMPARE(fieldsOf(decodeRegion<AXORegionData08>(identity)), fieldsOf(records.identity));
    // A null record or a region number without a record, here 9, yields no words.
    QVERIFY(recordWords(Region::Status, nullptr).isEmpty());
    QVERIFY(recordWords(9, &records.motion).isEmpty());
}

void TestRegionWords::decodeRegionIgnoresOtherRegions()
{
    AXORegionData06 status;
    // 0xFFF6 read as a signed 16-bit value is -10, the temperature checked below.
    status.words[0x11] = 0xFFF6;
    decodeWords(status);
    // The address lies in region 1, so storing it into a status record must fail and change
    // neither the word nor the field.
    QVERIFY(!storeRegionWords(status, 0x0111, Words { 7 }.constData(), 1));
    QCOMPARE(status.currentTemperature, -10);
    QCOMPARE(int(status.words[0x11]), 0xFFF6);

    // Five words from the region's start: words 1, 2 and 4 are set, so only speedReached stays
    // false.
    const auto whole = decodeRegion<AXORegionData06>(Words { 0, 1, 1, 0, 1 });
    QVERIFY(whole.forceReached && whole.positionReached && !whole.speedReached && whole.gripperReady);
}

void TestRegionWords::descriptionBuildsItsKind_data()
{
    QTest::addColumn<CommunicationType>("kind");
    QTest::newRow("rtu") << TYPE_MODBUS_RTU;
    QTest::newRow("tcp") << TYPE_MODBUS_TCP;
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP;
}

// The description's values reach the record of a connection of its kind, and
// that connection reaches the drive.
void TestRegionWords::descriptionBuildsItsKind()
{
    QFETCH(CommunicationType, kind);

    // The drive serves two units; the thread is started once so the drive is reached, then stopped
    // so a new description may be installed.
    QVERIFY(startOn(kind, args({ "--units", "2" })));
    m_thread->stopThread();
    QVERIFY(m_thread->wait(5000));

    ConnectionDescription description = describe(kind, *m_drive);
    description.deviceNum = 2;
    description.baudRate = 19200;
    description.parity = QLatin1Char('E');
    description.stopBits = 2;
    description.timeoutMs = 750;
    QVERIFY(m_thread->installConnection(description));
    Wirehub *connection = m_thread->getCommunicationHelper()->getCommunication();
    QVERIFY(connection);
    QCOMPARE(connection->getCommunicationType(), kind);
    const ConnectParam *param = connection->getConnectParam();
    // The description sets no device id, so the connection starts at unit 1.
    QCOMPARE(param->deviceId, 1);
    QCOMPARE(param->deviceNum, 2);
    if (kind == TYPE_MODBUS_RTU) {
        const auto *serial = dynamic_cast<const RTUConnectParam *>(param);
        QVERIFY(serial);
        QCOMPARE(serial->portName, m_drive->rtuPath());
        QCOMPARE(serial->baudRate, 19200);
        QCOMPARE(serial->parity, QLatin1Char('E'));
        // The description sets no data bits, so the serial line keeps 8.
        QCOMPARE(serial->dataBits, 8);
        QCOMPARE(serial->stopBits, 2);
        QCOMPARE(serial->timeout, 750);
        QCOMPARE(description.target(), m_drive->rtuPath());
    } else {
        const int port = kind == TYPE_MODBUS_TCP ? m_drive->tcpPort() : m_drive->gatewayPort();
        QCOMPARE(description.target(), QStringLiteral("127.0.0.1:%1").arg(port));
        if (kind == TYPE_MODBUS_TCP) {
            const auto *tcp = dynamic_cast<const TCPConnectParam *>(param);
            QVERIFY(tcp);
            QCOMPARE(tcp->ip, QStringLiteral("127.0.0.1"));
            QCOMPARE(tcp->port, port);
            QCOMPARE(tcp->timeout, 750);
        } else {
            const auto *gateway = dynamic_cast<const PassThroughTCPConnectParam *>(param);
            QVERIFY(gateway);
            QCOMPARE(gateway->ip, QStringLiteral("127.0.0.1"));
            QCOMPARE(gateway->port, port);
            QCOMPARE(gateway->timeout, 750);
        }
    }

    // The drive's own line is 8N1: over a serial link the description's
    // 19200 8E2 only goes as far as the pseudo-terminal, which takes any.
    ThreadSignalSpy connected(m_thread.get(), &CommunicationThread::connectInterfaceResultSignal);
    ThreadSignalSpy words(m_thread.get(), &CommunicationThread::regionWordsSignal);
    m_thread->start();
    QVERIFY(connected.waitForSignal());
    QVERIFY(m_drive->ok(QStringLiteral("requests clear")));
    m_thread->enqueueCommandInfoWrite(nullptr, TargetSpeed, 42);
    m_thread->enqueueCommandInfoRead(nullptr, TargetSpeed, 1);
    QVERIFY(words.waitForSignal());
    QCOMPARE(wordsResult(words, 0).words, Words { 42 });
    // The drive saw three requests; with deviceNum 2 the loop below checks that the write reached
    // both units.
    QCOMPARE(m_drive->requests().size(), 3);
    for (int unit : { 1, 2 })
        QCOMPARE(m_drive->get(TargetSpeed, 1, unit), QList<int> { 42 });
}

void TestRegionWords::sameKindKeepsItsConnection()
{
    CommunicationThread thread(true);
    ConnectionDescription tcp;
    tcp.kind = TYPE_MODBUS_TCP;
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = 1502;
    QVERIFY(thread.installConnection(tcp));
    QPointer<Wirehub> first = thread.getCommunicationHelper()->getCommunication();
    QVERIFY(first);
    // A new TCP connection whose description sets no timeout gets 3000 ms.
    QCOMPARE(static_cast<TCPConnectParam *>(first->getConnectParam())->timeout, 3000);
    // A value the description leaves alone stays as the connection had it.
    static_cast<TCPConnectParam *>(first->getConnectParam())->timeout = 777;

    tcp.port = 1503;
    tcp.deviceId = 4;
    QVERIFY(thread.installConnection(tcp));
    // Installing the same kind again keeps the same connection object and updates only what the
    // description sets.
    QCOMPARE(thread.getCommunicationHelper()->getCommunication(), first.data());
    const auto *param = static_cast<TCPConnectParam *>(first->getConnectParam());
    QCOMPARE(param->port, 1503);
    QCOMPARE(param->deviceId, 4);
    QCOMPARE(param->timeout, 777);

    ConnectionDescription gateway = tcp;
    gateway.kind = TYPE_PASS_THROUGH_TCP;
    QVERIFY(thread.installConnection(gateway));
    // Changing the kind deletes the old connection, which empties the QPointer.
    QVERIFY(!first);
    Wirehub *second = thread.getCommunicationHelper()->getCommunication();
    QCOMPARE(second->getCommunicationType(), TYPE_PASS_THROUGH_TCP);
    QCOMPARE(static_cast<PassThroughTCPConnectParam *>(second->getConnectParam())->timeout, 3000);

    // A thread whose interface object was taken away gets a new one.
    thread.setCommunicationHelper(nullptr);
    QVERIFY(thread.installConnection(tcp));
    QCOMPARE(thread.getCommunicationHelper()->getCommunication()->getCommunicationType(), TYPE_MODBUS_TCP);
}

void TestRegionWords::badDescriptionIsRefused_data()
{
    QTest::addColumn<ConnectionDescription>("description");
    QTest::addColumn<QString>("reason");

    ConnectionDescription tcp;
    tcp.kind = TYPE_MODBUS_TCP;
    tcp.host = QStringLiteral("127.0.0.1");
    ConnectionDescription serial;
    serial.kind = TYPE_MODBUS_RTU;
    serial.portName = QStringLiteral("/dev/ttyS0");

    // A default description has kind 0.
    QTest::newRow("no kind") << ConnectionDescription() << QStringLiteral("unknown connection kind 0");
    // Only 0 lies outside the kinds and inside what the enumeration can hold:
    // any other number cast to it is undefined.
    ConnectionDescription d = serial;
    d.portName.clear();
    QTest::newRow("empty port") << d << QStringLiteral("no serial port given");
    d = serial;
    d.parity = QLatin1Char('X');
    QTest::newRow("parity") << d << QStringLiteral("parity 'X'");
    d = serial;
    d.dataBits = 9;
    QTest::newRow("data bits") << d << QStringLiteral("9 data bits");
    d = serial;
    d.stopBits = 3;
    QTest::newRow("stop bits") << d << QStringLiteral("3 stop bits");
    d = tcp;
    d.host.clear();
    QTest::newRow("empty host") << d << QStringLiteral("no host given");
    d = tcp;
    d.port = 0;
    QTest::newRow("port 0") << d << QStringLiteral("port 0");
    d = tcp;
    d.deviceNum = 0;
    QTest::newRow("no drive") << d << QStringLiteral("0 drives from unit 1");
    d = tcp;
    d.deviceId = 250;
    d.deviceNum = 7;
    // Seven units from unit 250 would reach 256, past the last unit 255.
    QTest::newRow("units past 255") << d << QStringLiteral("7 drives from unit 250");
    d = tcp;
    d.timeoutMs = -1;
    QTest::newRow("negative timeout") << d << QStringLiteral("-1 ms");
}

void TestRegionWords::badDescriptionIsRefused()
{
    QFETCH(ConnectionDescription, description);
    QFETCH(QString, reason);

    CommunicationThread thread(true);
    ConnectionDescription good;
    good.kind = TYPE_MODBUS_TCP;
    good.host = QStringLiteral("127.0.0.1");
    good.port = 1502;
    good.timeoutMs = 900;
    // A good connection is installed first; every refusal must leave it in place with its values
    // unchanged.
    QVERIFY(thread.installConnection(good));
    QPointer<Wirehub> held = thread.getCommunicationHelper()->getCommunication();

    QString why;
    QVERIFY(!thread.installConnection(description, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // problem() gives the same text as the install's reason, and createConnection builds nothing
    // from a bad description.
    QCOMPARE(description.problem(), why);
    QVERIFY(!description.createConnection());
    QVERIFY(held);
    QCOMPARE(thread.getCommunicationHelper()->getCommunication(), held.data());
    const auto *param = static_cast<const TCPConnectParam *>(held->getConnectParam());
    QCOMPARE(param->ip, good.host);
    QCOMPARE(param->port, 1502);
    QCOMPARE(param->timeout, 900);
    QCOMPARE(param->deviceId, 1);
    QCOMPARE(param->deviceNum, 1);
}

void TestRegionWords::noChangeWhileRunning()
{
    QVERIFY(startOn(TYPE_MODBUS_TCP));
    Wirehub *held = m_thread->getCommunicationHelper()->getCommunication();
    ConnectionDescription other = describe(TYPE_MODBUS_RTU, *m_drive);
    QString why;
    // Installing is refused while the thread runs, whatever the kind.
    QVERIFY(!m_thread->installConnection(other, &why));
    QVERIFY2(why.contains(QStringLiteral("while the thread runs")), qPrintable(why));
    QCOMPARE(m_thread->getCommunicationHelper()->getCommunication(), held);
    QVERIFY(m_thread->communicationStatus());

    // The link still works on what was installed before.
    ThreadSignalSpy words(m_thread.get(), &CommunicationThread::regionWordsSignal);
    // The connection installed before the refusal still serves reads.
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 1);
    QVERIFY(words.waitForSignal());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRegionWords)
#include "tst_regionwords.moc"
