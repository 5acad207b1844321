// The parameter table: its facts agree with the register map and the region
// decoder, and the words it builds for a group's write block are the drive's.
#include "axoprotocol.h"
#include "parametertable.h"

#include <QSet>
#include <QtTest>

#include <functional>

using namespace Parameters;
using Field = std::function<int(const AXOProtocol &)>;
using Values = QMap<QString, int>;
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Parameters::Group)

class TestParameterTable : public QObject
{
    Q_OBJECT

private slots:
    void tableIsConsistent();
    void groupsWriteInsideTheirReadBlock();
    void lookupByKeyAndRegister_data();
    void lookupByKeyAndRegister();
    void valueAgreesWithTheRegionDecoder_data();
    void valueAgreesWithTheRegionDecoder();
    void blockWords_data();
    void blockWords();
    void accepts_data();
    void accepts();
    void editorsOfferFewerCodesThanTheDisplayKnows();
    void textKeepsWholeCharacters_data();
    void textKeepsWholeCharacters();
};

void TestParameterTable::tableIsConsistent()
{
    QSet<QString> keys;
    int previousEnd = -1;
    for (const Parameter &p : all()) {
        QVERIFY2(!p.key.isEmpty(), qPrintable(QString::number(p.address, 16)));
        QVERIFY2(!keys.contains(p.key), qPrintable(p.key));
        keys.insert(p.key);
        // Register order, nothing overlapping.
        QVERIFY2(p.address > previousEnd, qPrintable(p.key));
        previousEnd = p.lastAddress();
        QCOMPARE(p.words, p.encoding == Encoding::Long ? 2 : p.encoding == Encoding::Text ? p.words : 1);
        // Everything the table describes lives in a region the program reads.
        QVERIFY2(RegisterMap::offsetOf(p.lastAddress())
                     < RegisterMap::wordsOfRegion(RegisterMap::regionOf(p.address)),
                 qPrintable(p.key));
        if (p.encoding == Encoding::Text)
            QVERIFY2(p.factory.type() == QVariant::String, qPrintable(p.key));
        else
            QVERIFY2(Parameters::accepts(p, p.factory.toInt()), qPrintable(p.key));
    }
    QCOMPARE(all().size(), 8 + 16 * 6 + 7 + 16 + 10 + 3 + 32 + 4 + 2);
}

void TestParameterTable::groupsWriteInsideTheirReadBlock()
{
    for (const Parameter &p : all()) {
        const GroupBlock block = blockOf(p.group);
        QVERIFY2(p.address >= block.read.address && p.lastAddress() < block.read.address + block.read.count,
                 qPrintable(p.key));
        if (block.write.count == 0)
            continue;
        const bool inside
            = p.address >= block.write.address && p.lastAddress() < block.write.address + block.write.count;
        // A group's block write carries exactly the parameters the drive accepts.
        QVERIFY2(inside == p.writable, qPrintable(p.key));
    }
}

void TestParameterTable::lookupByKeyAndRegister_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("words");
    QTest::newRow("point 10 position") << "Pos 10" << 0x0158 << 2;
    QTest::newRow("point 16 wait") << "Pos 16 Wait" << 0x0188 << 1;
    QTest::newRow("low word of a long") << "Stroke Mapping Max" << 0x0407 << 2;
    QTest::newRow("DO window time") << "DO Win Time" << 0x0502 << 1;
    QTest::newRow("logic of output 8") << "Logic DO 8" << 0x052F << 1;
    QTest::newRow("last word of a text") << "Hardware Version" << 0x0824 << 5;
    QTest::newRow("padding") << QString() << 0x0423 << 0;
    QTest::newRow("command") << QString() << 0x0401 << 0;
}

void TestParameterTable::lookupByKeyAndRegister()
{
    QFETCH(QString, key);
    QFETCH(int, address);
    QFETCH(int, words);
    const Parameter *found = byAddress(address);
    if (key.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->key, key);
    QCOMPARE(found->words, words);
    QCOMPARE(byKey(key), found);
    QVERIFY(!byKey(key + QLatin1Char(' ')));
}

// The table reads a region's words as the decoder does: every word 0x8001,
// a value whose sign shows how it was read.
void TestParameterTable::valueAgreesWithTheRegionDecoder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("expected");
    const int signedWord = -32767;
    const int longWord = static_cast<int>(0x80018001u);
    QTest::newRow("int16 region 2") << "Uimin"
                                    << Field([](const AXOProtocol &p) { return p.regionData02->pidUimin; })
                                    << signedWord;
    QTest::newRow("long region 3") << "Motor Pos Max"
                                   << Field([](const AXOProtocol &p) { return p.regionData03->motorPosMax; })
                                   << longWord;
    QTest::newRow("flag region 3") << "Motor Zero Auto" << Field([](const AXOProtocol &p) {
        return int(p.regionData03->motorZeroAuto);
    }) << 1;
    QTest::newRow("u16 region 4") << "Zero Offset Timeout" << Field([](const AXOProtocol &p) {
        return p.regionData04->zeroOffsetTimeout;
    }) << 0x8001;
    QTest::newRow("long region 4") << "Zero Offset"
                                   << Field([](const AXOProtocol &p) { return p.regionData04->zeroOffset; })
                                   << longWord;
    QTest::newRow("u16 region 5") << "Logic DO 8"
                                  << Field([](const AXOProtocol &p) { return p.regionData05->logicDo[7]; })
                                  << 0x8001;
    QTest::newRow("int16 region 7") << "Response Cycle" << Field([](const AXOProtocol &p) {
        return p.regionData07->configResponseCycle;
    }) << signedWord;
    QTest::newRow("int16 region 1") << "MPos Run Cycle Num" << Field([](const AXOProtocol &p) {
        return p.regionData01->mposRunCycleNum;
    }) << signedWord;
}

void TestParameterTable::valueAgreesWithTheRegionDecoder()
{
    QFETCH(QString, key);
    QFETCH(Field, field);
    QFETCH(int, expected);
    const Parameter *p = byKey(key);
    QVERIFY(p);
    const int region = RegisterMap::regionOf(p->address);
    QVector<unsigned short> words(RegisterMap::wordsOfRegion(region), 0x8001);
    AXOProtocol protocol;
    protocol.protocolAnalysis(RegisterMap::addressOf(region, 0), words.size(), words.constData());
    QCOMPARE(field(protocol), expected);
    QCOMPARE(value(*p, words.constData()), expected);
}

void TestParameterTable::blockWords_data()
{
    QTest::addColumn<Group>("group");
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("stroke maximum 150000")
        << Group::StrokeMapping << Values { { "Stroke Mapping Max", 150000 } } << 0x0404
        << QList<int> { 0, 0, 0x0002, 0x49F0 };
    QTest::newRow("motor position minimum -1")
        << Group::MotorLimits << Values { { "Motor Pos Min", -1 }, { "Motor Dec Max", 7 } } << 0x0301
        << QList<int> { 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 7 };
    QTest::newRow("padding between the times")
        << Group::OtherParameters << Values { { "Pos Reached Delay", 100 }, { "Zero Reached Timeout", 2000 } }
        << 0x0422 << QList<int> { 100, 0, 2000 };
    QTest::newRow("PID in register order")
        << Group::Pid << Values { { "P", 1 },    { "I", 2 },     { "D", 3 },     { "LPF1", 4 },
                                  { "LPF2", 5 }, { "Uimax", 6 }, { "Uimin", -6 } }
        << 0x0200 << QList<int> { 1, 2, 3, 4, 5, 6, 0xFFFA };
    QTest::newRow("serial settings: slave id and baud only") << Group::ModbusConfig
                                                             << Values { { "Config Slave ID", 7 },
                                                                         { "Config Baud", 3 },
                                                                         { "Config Data Format", 2 },
                                                                         { "Response Cycle", 99 } }
                                                             << 0x0701 << QList<int> { 7, 3 };
    QTest::newRow("flag written as 1")
        << Group::BuiltInDemo << Values { { "Build-in Auto Run", 5 } } << 0x0420 << QList<int> { 1 };
    QTest::newRow("offset and timeout")
        << Group::OffsetCompensation << Values { { "Zero Offset", -2 }, { "Zero Offset Timeout", 65535 } }
        << 0x040D << QList<int> { 0xFFFF, 0xFFFE, 0xFFFF };
}

void TestParameterTable::blockWords()
{
    QFETCH(Group, group);
    QFETCH(Values, values);
    QFETCH(int, address);
    QFETCH(QList<int>, words);
    QCOMPARE(blockOf(group).write.address, address);
    QCOMPARE(Parameters::blockWords(group, [&](const Parameter &p) { return values.value(p.key); }), words);
}

void TestParameterTable::accepts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("stroke at the limit") << "Stroke Mapping Min" << -200000 << true;
    QTest::newRow("stroke past the limit") << "Stroke Mapping Max" << 200001 << false;
    QTest::newRow("reached delay too short") << "Pos Reached Delay" << 19 << false;
    QTest::newRow("cycle count -1") << "MPos Run Cycle Num" << -1 << true;
    QTest::newRow("cycle count -2") << "MPos Run Cycle Num" << -2 << false;
    QTest::newRow("listed input function") << "Func DI 3" << 34 << true;
    QTest::newRow("unlisted input function") << "Func DI 3" << 3 << false;
    QTest::newRow("input edge") << "Logic DI 1" << 4 << true;
    QTest::newRow("output edge") << "Logic DO 1" << 2 << false;
    QTest::newRow("baud code 7") << "Config Baud" << 7 << false;
    QTest::newRow("slave id 0") << "Config Slave ID" << 0 << false;
}

void TestParameterTable::accepts()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    QVERIFY(byKey(key));
    QCOMPARE(Parameters::accepts(*byKey(key), value), accepted);
}

void TestParameterTable::editorsOfferFewerCodesThanTheDisplayKnows()
{
    const auto codesOf = [](const QVector<Code> &list) {
        QList<int> out;
        for (const Code &c : list)
            out.append(c.code);
        return out;
    };
    QCOMPARE(codesOf(choices(CodeList::DIOMode)), QList<int>({ 0, 1 }));
    QCOMPARE(codesOf(codes(CodeList::DIOMode)), QList<int>({ 0, 1, 2 }));
    QCOMPARE(codesOf(choices(CodeList::DILogic)), QList<int>({ 0, 1 }));
    QCOMPARE(codesOf(codes(CodeList::DILogic)), QList<int>({ 0, 1, 2, 3, 4 }));
    QCOMPARE(codesOf(choices(CodeList::DIFunc)), QList<int>({ 0, 1, 2, 6, 7, 8, 9, 12, 28, 33, 34 }));
    QCOMPARE(QByteArray(findCode(CodeList::DOFunc, 4)->text), QByteArray("AlarmFalling"));
    QVERIFY(!findCode(CodeList::DOFunc, 5));
}

void TestParameterTable::textKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("four characters") << "V2.1" << QList<int> { 0x5632, 0x2E31, 0, 0, 0 };
    QTest::newRow("ten characters") << "HW-2024-AB" << QList<int> { 0x4857, 0x2D32, 0x3032, 0x342D, 0x4142 };
    QTest::newRow("eleven characters: the last dropped")
        << "HW-2024-ABC" << QList<int> { 0x4857, 0x2D32, 0x3032, 0x342D, 0x4142 };
    // Three 3-byte characters fill nine bytes; a fourth would not fit whole.
    QTest::newRow("multi-byte characters")
        << QStringLiteral("硬件版本") << QList<int> { 0xE7A1, 0xACE4, 0xBBB6, 0xE789, 0x8800 };
    QTest::newRow("empty") << QString() << QList<int> { 0, 0, 0, 0, 0 };
}

void TestParameterTable::textKeepsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, words);
    QCOMPARE(encodeText(text, byKey(QStringLiteral("Hardware Version"))->words), words);
}

QTEST_APPLESS_MAIN(TestParameterTable)
#include "tst_parametertable.moc"
