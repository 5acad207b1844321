/*
 * Feeds register blocks to AXOProtocol::protocolAnalysis and inspects the per-region records it
 * fills. An address's high byte picks the record and its low byte the first word offset, e.g.
 * 0x0612 is word 0x12 of region 6; the known regions 1 to 8 and 20 are mapped by regionWords and
 * recordOf to each record's words array and pointer. Cases check the copied raw words, the fields
 * decoded from them and that other records stay zero, with allWords snapshotting everything to
 * prove a call changed nothing. The lock cases hold lockRegion on the test thread while a worker
 * thread decodes.
 */
#include "axoprotocol.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

using Words = QVector<quint16>;
using Field = std::function<int(const AXOProtocol &)>;
// Registers std::function so decode rows can carry a field reader as QTest data.
Q_DECLARE_METATYPE(Field)

namespace {

struct RegionWords
{
    const unsigned short *words;
    int size;
};

// A view of a record's raw words, sized from the array itself; an unknown region gives null and 0,
// so the callers' loops do nothing.
RegionWords regionWords(const AXOProtocol &p, int region)
{
    switch (region) {
    case 1:
        return { p.regionData01->words, int(std::size(p.regionData01->words)) };
    case 2:
        return { p.regionData02->words, int(std::size(p.regionData02->words)) };
    case 3:
        return { p.regionData03->words, int(std::size(p.regionData03->words)) };
    case 4:
        return { p.regionData04->words, int(std::size(p.regionData04->words)) };
    case 5:
        return { p.regionData05->words, int(std::size(p.regionData05->words)) };
    case 6:
        return { p.regionData06->words, int(std::size(p.regionData06->words)) };
    case 7:
        return { p.regionData07->words, int(std::size(p.regionData07->words)) };
    case 8:
        return { p.regionData08->words, int(std::size(p.regionData08->words)) };
    case 20:
        return { p.regionData20->words, int(std::size(p.regionData20->words)) };
    }
    return { nullptr, 0 };
}

// Same mapping as regionWords, but returning the record pointer, for identity checks against what
// protocolAnalysis returns.
AXORegionData *recordOf(const AXOProtocol &p, int region)
{
    switch (region) {
    case 1:
        return p.regionData01;
    case 2:
        return p.regionData02;
    case 3:
        return p.regionData03;
    case 4:
        return p.regionData04;
    case 5:
        return p.regionData05;
    case 6:
        return p.regionData06;
    case 7:
        return p.regionData07;
    case 8:
        return p.regionData08;
    case 20:
        return p.regionData20;
    }
    return nullptr;
}

const int KnownRegions[] = { 1, 2, 3, 4, 5, 6, 7, 8, 20 };

// Every word of every record, to see that a call changed nothing.
QByteArray allWords(const AXOProtocol &p)
{
    QByteArray all;
    for (int region : KnownRegions) {
        const RegionWords r = regionWords(p, region);
        // Raw bytes of each record in KnownRegions order, two bytes per word.
        all.append(reinterpret_cast<const char *>(r.words), r.size * int(sizeof(unsigned short)));
    }
    return all;
}

// Text encoded high byte first into a fixed register count and zero-filled past the text: MA-3 in
// ProductModelWords gives 0x4D41, 0x2D33, then zeros.
Words text(const char *s, int registers)
{
    Words w(registers, 0);
    AXOProtocol::str2Ascii(s, w.data(), registers);
    return w;
}

// Region-8 decodes log the product id.
void expectIdLine()
{
    // Must be registered before each region-8 decode: QTest hides the matching line and fails the
    // case if none is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^result ")));
}

} // namespace

// The per-region records: where each read lands, what is decoded from it,
// what it must leave alone, and the lock that guards each record.
class TstAXORegionData : public QObject
{
    Q_OBJECT

private slots:
    // Some cases check the library's debug lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("wirehub.*.debug=true")); }
    void defaults_data();
    void defaults();
    void decodeField_data();
    void decodeField();
    void storesOnlyInsideRecord_data();
    void storesOnlyInsideRecord();
    void unknownRegionChangesNothing_data();
    void unknownRegionChangesNothing();
    void partialReadKeepsOtherFields();
    void identityTexts();
    void textsStayTerminated();
    void recordsCopyWordsAndFields();
    void lockRegionOwnsOnlyKnownRegions();
    void lockRegionExcludesDecodeOfThatRegion();
    void lockRegionLeavesOtherRegionsFree();
};

// Field values of a fresh protocol; several are non-zero although defaults() also requires every
// raw word to be zero, so these defaults do not come from the words.
void TstAXORegionData::defaults_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("expected");

    QTest::newRow("mposStartSelect") << Field([](auto &p) { return p.regionData01->mposStartSelect; }) << 1;
    QTest::newRow("mposEndSelect") << Field([](auto &p) { return p.regionData01->mposEndSelect; }) << 2;
    QTest::newRow("mposRunSelect") << Field([](auto &p) { return p.regionData01->mposRunSelect; }) << 1;
    QTest::newRow("targetPosition") << Field([](auto &p) { return p.regionData01->targetPosition; }) << 0;
    QTest::newRow("configSlaveId") << Field([](auto &p) { return p.regionData07->configSlaveId; }) << 1;
    QTest::newRow("configBaud") << Field([](auto &p) { return p.regionData07->configBaud; }) << 6;
    QTest::newRow("configDataFormat") << Field([](auto &p) { return p.regionData07->configDataFormat; }) << 1;
    QTest::newRow("configResponseCycle")
        << Field([](auto &p) { return p.regionData07->configResponseCycle; }) << 20;
    QTest::newRow("getVersion") << Field([](auto &p) { return p.getVersion(); }) << 0;
    // A fresh protocol's product id is an empty string rather than a null pointer, since strlen is
    // applied to it.
    QTest::newRow("product id empty")
        << Field([](auto &p) { return int(std::strlen(p.getProductId())); }) << 0;
}

void TstAXORegionData::defaults()
{
    QFETCH(Field, field);
    QFETCH(int, expected);

    const AXOProtocol protocol;
    QCOMPARE(field(protocol), expected);
    for (int region : KnownRegions) {
        const RegionWords r = regionWords(protocol, region);
        for (int i = 0; i < r.size; ++i)
            QCOMPARE(r.words[i], quint16(0));
    }
}

// One row per decoded field: the words written at the field's register on a
// fresh protocol and the value the field must then hold. Signed and
// unsigned fields get 0xFFF6 so that the two readings differ.
void TstAXORegionData::decodeField_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<Words>("words");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("expected");

    // Flag fields must read 0x8000 as 1.
    const Words flag { 0x8000 };
    const Words neg { 0xFFF6 };
    // Two words, high first, for -200000, which is 0xFFFCF2C0.
    const Words lng { 0xFFFC, 0xF2C0 };
    // s and u are 0xFFF6 read as a signed (-10) and an unsigned (65526) 16-bit value.
    const int s = -10;
    const int u = 0xFFF6;
    const int l = -200000;
// Names each row after its field and reads p.rec->name converted to int.
#define ROW(addr, w, rec, name, value)                                                                       \
    QTest::newRow(#name) << (addr) << (w) << Field([](const AXOProtocol &p) { return int(p.rec->name); })    \
                         << (value)

    ROW(0x0100, flag, regionData01, enable, 1);
    // Two-word fields span their address and the next, so targetPosition takes 0x0102 and 0x0103
    // and the next field starts at 0x0104.
    ROW(0x0102, lng, regionData01, targetPosition, l);
    ROW(0x0104, neg, regionData01, targetSpeed, s);
    ROW(0x0105, neg, regionData01, targetForce, s);
    ROW(0x0106, neg, regionData01, targetAcc, s);
    ROW(0x0107, neg, regionData01, targetDec, s);
    ROW(0x0108, flag, regionData01, moveTrigger, 1);
    ROW(0x010F, neg, regionData01, mposUpdateMode, s);
    ROW(0x0110, neg, regionData01, mposRunMode, s);
    ROW(0x0111, neg, regionData01, mposStartSelect, s);
    ROW(0x0112, neg, regionData01, mposEndSelect, s);
    ROW(0x0113, neg, regionData01, mposResumeMode, s);
    ROW(0x0114, neg, regionData01, mposRunCycleNum, s);
    ROW(0x0115, neg, regionData01, mposMovementMode, s);
    ROW(0x0116, neg, regionData01, mposRunSelect, s);
    ROW(0x0117, neg, regionData01, mposRun, s);
    ROW(0x0118, neg, regionData01, mposStop, s);

    ROW(0x0200, neg, regionData02, pidP, s);
    ROW(0x0201, neg, regionData02, pidI, s);
    ROW(0x0202, neg, regionData02, pidD, s);
    ROW(0x0203, neg, regionData02, pidLpf1, s);
    ROW(0x0204, neg, regionData02, pidLpf2, s);
    ROW(0x0205, neg, regionData02, pidUimax, s);
    ROW(0x0206, neg, regionData02, pidUimin, s);

    ROW(0x0301, lng, regionData03, motorPosMin, l);
    ROW(0x0303, lng, regionData03, motorPosMax, l);
    ROW(0x0305, neg, regionData03, motorSpeedMax, s);
    ROW(0x0306, neg, regionData03, motorCurrentMax, s);
    ROW(0x0307, neg, regionData03, motorAccMax, s);
    ROW(0x0308, neg, regionData03, motorDecMax, s);
    ROW(0x0309, lng, regionData03, motorZeroDistance, l);
    ROW(0x030B, neg, regionData03, motorZeroSpeed, s);
    ROW(0x030C, neg, regionData03, motorZeroCurrent, s);
    ROW(0x030D, neg, regionData03, motorZeroAcc, s);
    ROW(0x030E, neg, regionData03, motorZeroDec, s);
    ROW(0x030F, neg, regionData03, motorZeroMode, s);
    ROW(0x0310, flag, regionData03, motorZeroAuto, 1);
    ROW(0x0311, neg, regionData03, motorDirection, s);
    ROW(0x0313, neg, regionData03, motorMovementMode, s);
    ROW(0x0314, neg, regionData03, motorLockRotorMode, s);

    ROW(0x0401, flag, regionData04, powerOffStorage, 1);
    // returnZero is one of the fields read unsigned: 0xFFF6 must give 65526, not -10.
    ROW(0x0402, neg, regionData04, returnZero, u);
    ROW(0x0403, flag, regionData04, alarmReset, 1);
    ROW(0x0404, lng, regionData04, strokeMappingMin, l);
    ROW(0x0406, lng, regionData04, strokeMappingMax, l);
    ROW(0x0409, neg, regionData04, posBias, s);
    ROW(0x040A, neg, regionData04, forceBias, s);
    ROW(0x040D, lng, regionData04, zeroOffset, l);
    ROW(0x040F, neg, regionData04, zeroOffsetTimeout, u);
    ROW(0x0411, neg, regionData04, overtempThreshold, u);
    ROW(0x0420, flag, regionData04, buildInAutoRun, 1);
    ROW(0x0422, neg, regionData04, posReachedDelay, u);
    ROW(0x0424, neg, regionData04, zeroReachedTimeout, u);

    ROW(0x0500, neg, regionData05, digitalIoMode, u);
    ROW(0x0501, neg, regionData05, diWinTime, u);
    ROW(0x0502, neg, regionData05, doWinTime, u);
    // Input and output pairs take two registers each from offsets 0x10 and 0x20: funcDi[7] sits at
    // 0x10 + 2 × 7 = 0x1E and logicDi[7] at 0x1F.
    ROW(0x0510, neg, regionData05, funcDi[0], u);
    ROW(0x0511, neg, regionData05, logicDi[0], u);
    ROW(0x051E, neg, regionData05, funcDi[7], u);
    ROW(0x051F, neg, regionData05, logicDi[7], u);
    ROW(0x0520, neg, regionData05, funcDo[0], u);
    ROW(0x0521, neg, regionData05, logicDo[0], u);
    ROW(0x052E, neg, regionData05, funcDo[7], u);
    ROW(0x052F, neg, regionData05, logicDo[7], u);

    ROW(0x0601, flag, regionData06, forceReached, 1);
    ROW(0x0602, flag, regionData06, positionReached, 1);
    ROW(0x0603, flag, regionData06, speedReached, 1);
    ROW(0x0604, flag, regionData06, gripperReady, 1);
    ROW(0x0606, neg, regionData06, currentCycleNum, s);
    ROW(0x0607, neg, regionData06, currentSelectNum, s);
    ROW(0x0609, lng, regionData06, currentPosition, l);
    ROW(0x060B, neg, regionData06, currentSpeed, s);
    ROW(0x060C, neg, regionData06, currentCurrent, s);
    ROW(0x060D, lng, regionData06, currentStroke, l);
    ROW(0x060F, neg, regionData06, status0F, s);
    ROW(0x0610, neg, regionData06, status10, s);
    ROW(0x0611, neg, regionData06, currentTemperature, s);
    // alarmFlags keeps the whole word: 0x0021 reads as 33.
    ROW(0x0612, Words { 0x0021 }, regionData06, alarmFlags, 33);
    ROW(0x0614, flag, regionData06, powerOffStorageState, 1);

    ROW(0x0701, neg, regionData07, configSlaveId, s);
    ROW(0x0702, neg, regionData07, configBaud, u);
    ROW(0x0703, neg, regionData07, configDataFormat, u);
    ROW(0x0704, neg, regionData07, configResponseCycle, s);

    // Region 20 lives at 0x14xx, since 0x14 is 20.
    ROW(0x1401, flag, regionData20, flag1, 1);
    ROW(0x1403, flag, regionData20, flag2, 1);
    ROW(0x1405, flag, regionData20, flag3, 1);
#undef ROW

    // A six-word block from 0x1400 puts 1 into flag1 at offset 1, 0 into flag2 at offset 3 and 7
    // into flag3 at offset 5, which must read as 1; packed as flag1*4 + flag2*2 + flag3 that is
    // 0b101.
    QTest::newRow("flags from a block") << 0x1400 << Words { 0, 1, 0, 0, 0, 7 } << Field([](auto &p) {
        const auto *r = p.regionData20;
        return r->flag1 * 4 + r->flag2 * 2 + r->flag3;
    }) << 0b101;
    // diWinTime at offset 1 is 20 and doWinTime at offset 2 is 100, packed as 20*1000 + 100 =
    // 20100.
    QTest::newRow("window times from a block") << 0x0500 << Words { 0, 20, 100 } << Field([](auto &p) {
        return p.regionData05->diWinTime * 1000 + p.regionData05->doWinTime;
    }) << 20100;
}

void TstAXORegionData::decodeField()
{
    QFETCH(int, address);
    QFETCH(Words, words);
    QFETCH(Field, field);
    QFETCH(int, expected);

    // A fresh protocol per row, so only the row's words differ from the defaults.
    AXOProtocol protocol;
    AXORegionData *record = protocol.protocolAnalysis(address, words.size(), words.constData());
    QVERIFY(record);
    QCOMPARE(field(protocol), expected);
}

// stored is the count actually copied: the request cut at the record's end, zero when the offset
// is past the end or the count is not positive. E.g. 0x0190 starts at offset 0x90 of region 1,
// whose record ends at 0x96, so 6 of 20 words land.
void TstAXORegionData::storesOnlyInsideRecord_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstStored"); // offset of the first stored word
    QTest::addColumn<int>("stored");

    QTest::newRow("one register") << 0x0117 << 1 << 0x17 << 1;
    QTest::newRow("last 25 of region 1") << 0x017D << 25 << 0x7D << 25;
    QTest::newRow("past the end of region 1") << 0x0190 << 20 << 0x90 << 6;
    QTest::newRow("offset beyond region 1") << 0x01A0 << 2 << 0 << 0;
    QTest::newRow("region 2 whole") << 0x0200 << 16 << 0 << 16;
    QTest::newRow("region 2 overlong") << 0x0200 << 20 << 0 << 16;
    QTest::newRow("offset beyond region 2") << 0x0220 << 4 << 0 << 0;
    QTest::newRow("last word of region 20") << 0x147F << 3 << 0x7F << 1;
    // Offset 0xFF lies past region 6's 128 words, so nothing is stored.
    QTest::newRow("last offset of a region") << 0x06FF << 1 << 0 << 0;
    // INT_MAX must be cut to region 6's 128 words without offset plus count overflowing.
    QTest::newRow("huge count") << 0x0600 << INT_MAX << 0 << 128;
    QTest::newRow("count zero") << 0x0300 << 0 << 0 << 0;
    QTest::newRow("count negative") << 0x0300 << -5 << 0 << 0;
    QTest::newRow("count INT_MIN") << 0x0300 << INT_MIN << 0 << 0;
}

void TstAXORegionData::storesOnlyInsideRecord()
{
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, firstStored);
    QFETCH(int, stored);

    // Enough source words for any offset; a correct store never reads more.
    Words source(256);
    // Word i of the source is 0x1000 + i, so each stored word shows which source word it came
    // from; copying starts at source[0].
    for (int i = 0; i < source.size(); ++i)
        source[i] = quint16(0x1000 + i);

    AXOProtocol protocol;
    const int region = (address >> 8) & 0xFF;
    AXORegionData *record = protocol.protocolAnalysis(address, count, source.constData());
    const RegionWords r = regionWords(protocol, region);
    QVERIFY(record);
    // A record comes back even when nothing is stored, and it is that region's own record.
    QCOMPARE(record, recordOf(protocol, region));
    for (int i = 0; i < r.size; ++i) {
        const bool inRead = i >= firstStored && i < firstStored + stored;
        QCOMPARE(r.words[i], inRead ? quint16(0x1000 + i - firstStored) : quint16(0));
    }
    // Every other record untouched.
    for (int other : KnownRegions) {
        if (other == region)
            continue;
        const RegionWords o = regionWords(protocol, other);
        for (int i = 0; i < o.size; ++i)
            QCOMPARE(o.words[i], quint16(0));
    }
}

void TstAXORegionData::unknownRegionChangesNothing_data()
{
    QTest::addColumn<int>("address");

    QTest::newRow("region 0") << 0x0000;
    QTest::newRow("region 9") << 0x0900;
    QTest::newRow("region 19") << 0x1300;
    QTest::newRow("region 21") << 0x1500;
    QTest::newRow("system commands") << 0x2001;
    QTest::newRow("region 255") << 0xFF00;
    QTest::newRow("negative address") << -1;
}

void TstAXORegionData::unknownRegionChangesNothing()
{
    QFETCH(int, address);

    AXOProtocol protocol;
    const Words filled(16, 0x1234);
    // Region 6 is first filled with 0x1234 so the snapshot is not all zero and a stray write of
    // any value shows.
    protocol.protocolAnalysis(0x0600, filled.size(), filled.constData());
    const QByteArray before = allWords(protocol);

    const Words source(16, 0xBEEF);
    // An unknown region returns null, and the snapshot must match byte for byte.
    QCOMPARE(protocol.protocolAnalysis(address, source.size(), source.constData()), nullptr);
    QCOMPARE(allWords(protocol), before);
}

void TstAXORegionData::partialReadKeepsOtherFields()
{
    AXOProtocol protocol;
    Words all(RegisterMap::MotionWords);
    for (int i = 0; i < all.size(); ++i)
        all[i] = quint16(i);
    // Word i holds i except targetPosition, which gets 0x0001, 0x86A0 for 100000; mposRun at
    // offset 0x17 therefore reads 0x17.
    all[0x02] = 0x0001;
    all[0x03] = 0x86A0;
    AXORegionData *first = protocol.protocolAnalysis(0x0100, all.size(), all.constData());
    QCOMPARE(protocol.regionData01->targetPosition, 100000);
    QCOMPARE(protocol.regionData01->mposRun, 0x17);

    const unsigned short run[1] = { 1 };
    // A single-word read at 0x0117 must change only mposRun and its word, keeping every field
    // decoded earlier.
    AXORegionData *second = protocol.protocolAnalysis(0x0117, 1, run);
    QCOMPARE(second, first);
    QCOMPARE(static_cast<AXORegionData *>(protocol.regionData01), second);
    QCOMPARE(protocol.regionData01->mposRun, 1);
    QCOMPARE(protocol.regionData01->targetPosition, 100000);
    QCOMPARE(protocol.regionData01->mposStop, 0x18);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(protocol.regionData01->words[i], i == 0x17 ? quint16(1) : all[i]);

    // A read that stores nothing still returns the record with its state.
    QCOMPARE(protocol.protocolAnalysis(0x0100, 0, run), first);
    // A null source with a positive count is treated like a read of nothing.
    QCOMPARE(protocol.protocolAnalysis(0x0100, 4, nullptr), first);
    QCOMPARE(protocol.regionData01->targetPosition, 100000);
    QCOMPARE(protocol.regionData01->words[0x17], quint16(1));
}

void TstAXORegionData::identityTexts()
{
    AXOProtocol protocol;
    const Words version { 0x5631, 0x2E30, 0x2E35 }; // V1.0.5
    expectIdLine();
    protocol.protocolAnalysis(0x0801, version.size(), version.constData());
    QCOMPARE(QByteArray(protocol.regionData08->driverVersion), QByteArray("V1.0.5"));
    // getVersion is the digits of the version text read as one number: V1.0.5 gives 105, V7 gives
    // 7, and beta, with no digits, gives 0.
    QCOMPARE(protocol.getVersion(), 105);

    const Words model = text("MA-3", RegisterMap::ProductModelWords);
    expectIdLine();
    protocol.protocolAnalysis(0x0804, model.size(), model.constData());
    QCOMPARE(QByteArray(protocol.regionData08->productModel), QByteArray("MA-3"));

    const Words hardware = text("HW\xB5-2.1", RegisterMap::HardwareVersionWords);
    expectIdLine();
    protocol.protocolAnalysis(0x0820, hardware.size(), hardware.constData());
    QCOMPARE(QByteArray(protocol.regionData08->hardwareVersion), QByteArray("HW\xB5-2.1"));

    // The id text is rebuilt in the same buffer, so an earlier pointer stays valid; each id word
    // becomes four lowercase hex digits.
    const char *idBefore = protocol.getProductId();
    const Words id { 0x0123, 0x4567, 0x89AB, 0xCDEF, 0x00FF, 0xA000, 0x000B, 0xFFFF };
    QTest::ignoreMessage(QtDebugMsg, "result 0123456789abcdef00ffa000000bffff");
    protocol.protocolAnalysis(0x0810, id.size(), id.constData());
    QCOMPARE(protocol.getProductId(), idBefore);
    QCOMPARE(QByteArray(protocol.getProductId()), QByteArray("0123456789abcdef00ffa000000bffff"));

    // The id read did not disturb the texts read before it.
    QCOMPARE(QByteArray(protocol.regionData08->driverVersion), QByteArray("V1.0.5"));
    QCOMPARE(QByteArray(protocol.regionData08->productModel), QByteArray("MA-3"));
    QCOMPARE(protocol.getVersion(), 105);

    // A shorter text replaces a longer one completely.
    const Words shorter = text("V7", RegisterMap::DriverVersionWords);
    expectIdLine();
    protocol.protocolAnalysis(0x0801, shorter.size(), shorter.constData());
    // The shorter text must not leave the tail of V1.0.5 behind.
    QCOMPARE(QByteArray(protocol.regionData08->driverVersion), QByteArray("V7"));
    QCOMPARE(protocol.getVersion(), 7);

    const Words noDigits = text("beta", RegisterMap::DriverVersionWords);
    expectIdLine();
    protocol.protocolAnalysis(0x0801, noDigits.size(), noDigits.constData());
    QCOMPARE(protocol.getVersion(), 0);
}

void TstAXORegionData::textsStayTerminated()
{
    AXOProtocol protocol;
    // Region 8 filled with non-zero bytes everywhere: every text still ends.
    const Words full(RegisterMap::RegionWords, 0x4142);
    expectIdLine();
    protocol.protocolAnalysis(0x0800, full.size(), full.constData());
    const AXORegionData08 &r = *protocol.regionData08;
    // Each text stops at its own length, 6, 10 and 20 bytes here, and the id becomes 4142 eight
    // times, one group of hex digits per id word.
    QCOMPARE(QByteArray(r.driverVersion), QByteArray("ABABAB"));
    QCOMPARE(QByteArray(r.hardwareVersion), QByteArray("ABABABABAB"));
    QCOMPARE(QByteArray(r.productModel), QByteArray("AB").repeated(10));
    QCOMPARE(QByteArray(r.productId), QByteArray("4142").repeated(8));
    // Every byte after the text up to the end of its array must be zero.
    for (std::size_t i = 6; i < sizeof(r.driverVersion); ++i)
        QCOMPARE(r.driverVersion[i], '\0');
    for (std::size_t i = 20; i < sizeof(r.productModel); ++i)
        QCOMPARE(r.productModel[i], '\0');
}

// Copy construction and assignment carry both decoded fields and raw words, and a copy holds its
// own data: writing 0 to funcDi[7] afterwards leaves the copy at 33.
void TstAXORegionData::recordsCopyWordsAndFields()
{
    AXOProtocol protocol;
    const Words io { 2, 20, 100 };
    protocol.protocolAnalysis(0x0500, io.size(), io.constData());
    const unsigned short func[1] = { 33 };
    protocol.protocolAnalysis(0x051E, 1, func);

    AXORegionData05 copy(*protocol.regionData05);
    AXORegionData05 assigned;
    assigned = *protocol.regionData05;
    for (const AXORegionData05 *r : { &copy, &assigned }) {
        QCOMPARE(r->digitalIoMode, 2);
        QCOMPARE(r->doWinTime, 100);
        QCOMPARE(r->funcDi[7], 33);
        QCOMPARE(r->words[0x1E], quint16(33));
    }

    const unsigned short zero[1] = { 0 };
    protocol.protocolAnalysis(0x051E, 1, zero);
    QCOMPARE(copy.funcDi[7], 33);
    QCOMPARE(copy.words[0x1E], quint16(33));

    const Words model = text("MA-5", RegisterMap::ProductModelWords);
    expectIdLine();
    protocol.protocolAnalysis(0x0804, model.size(), model.constData());
    AXORegionData08 identity;
    identity = *protocol.regionData08;
    QCOMPARE(QByteArray(identity.productModel), QByteArray("MA-5"));
    // Any region-8 decode rebuilds the id text, so with the id words still zero it reads as 32 '0'
    // characters, unlike the empty id of a fresh protocol.
    QCOMPARE(QByteArray(identity.productId), QByteArray(32, '0'));

    // Records are deleted through the base.
    std::unique_ptr<AXORegionData> base(new AXORegionData08(identity));
    QCOMPARE(QByteArray(static_cast<AXORegionData08 *>(base.get())->productModel), QByteArray("MA-5"));
}

// lockRegion returns a lock that holds a mutex only for known regions; for any other number it
// owns nothing and has no mutex.
void TstAXORegionData::lockRegionOwnsOnlyKnownRegions()
{
    const AXOProtocol protocol;
    for (int region : KnownRegions) {
        // Each lock is released at the end of its loop pass.
        auto lock = protocol.lockRegion(region);
        QVERIFY2(lock.owns_lock(), qPrintable(QString::number(region)));
    }
    for (int region : { 0, 9, 19, 21, 0x20, 255, -1 }) {
        auto lock = protocol.lockRegion(region);
        QVERIFY(!lock.owns_lock());
        QVERIFY(!lock.mutex());
    }
    // Each region has its own lock.
    auto status = protocol.lockRegion(RegisterMap::Region::Status);
    auto motion = protocol.lockRegion(RegisterMap::Region::Motion);
    QVERIFY(status.owns_lock() && motion.owns_lock());
    // Holding both at once and comparing mutex() shows the two regions use different mutexes.
    QVERIFY(status.mutex() != motion.mutex());
}

void TstAXORegionData::lockRegionExcludesDecodeOfThatRegion()
{
    AXOProtocol protocol;
    // The test holds the Status region's lock while a worker decodes the alarm word at 0x0612, in
    // region 6.
    auto lock = protocol.lockRegion(RegisterMap::Region::Status);

    QSemaphore started;
    std::atomic_bool done { false };
    const unsigned short alarm[1] = { 0x0021 };
    // The worker is declared after protocol and the locals it captures, so it is destroyed before
    // them.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        started.release();
        protocol.protocolAnalysis(0x0612, 1, alarm);
        done = true;
    }));
    worker->start();
    // Waits until the worker runs, so the timed wait below measures the blocked decode and not
    // thread start-up.
    started.acquire();

    // An unguarded decode would finish well within this; a guarded one cannot
    // finish at all while we hold the lock.
    QVERIFY(!worker->wait(200));
    QVERIFY(!done);
    // The record must still be untouched: neither the raw word nor alarmFlags may change while the
    // lock is held.
    QCOMPARE(protocol.regionData06->words[0x12], quint16(0));
    QCOMPARE(protocol.regionData06->alarmFlags, 0);

    lock.unlock();
    QVERIFY(worker->wait(10000));
    QVERIFY(done);
    // Read under the region's own lock, after the worker has finished.
    auto reader = protocol.lockRegion(RegisterMap::Region::Status);
    QCOMPARE(protocol.regionData06->alarmFlags, 33);
}

void TstAXORegionData::lockRegionLeavesOtherRegionsFree()
{
    AXOProtocol protocol;
    // The Status lock stays held while a worker decodes the Enable register into region 1; that
    // decode must still finish.
    auto lock = protocol.lockRegion(RegisterMap::Region::Status);

    const unsigned short enable[1] = { 1 };
    std::unique_ptr<QThread> worker(
        QThread::create([&] { protocol.protocolAnalysis(RegisterMap::Enable, 1, enable); }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QVERIFY(protocol.regionData01->enable);
}

QTEST_APPLESS_MAIN(TstAXORegionData)
#include "tst_axoregiondata.moc"
