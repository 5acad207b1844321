// The parameter table: its facts agree with the register map, the region
// decoder, the configuration export and the simulated drive, and the words it
// builds for a group's write block are the drive's.
#include "axoprotocol.h"
#include "configexport.h"
#include "drivemodel.h"
#include "parametertable.h"

#include <QSet>
#include <QtTest>

#include <functional>

using namespace Parameters;
using Values = QMap<QString, int>;
// Registers Group with the meta-type system so blockWords_data can add it as a column type and
// blockWords can QFETCH it.
Q_DECLARE_METATYPE(Parameters::Group)

namespace {

namespace R = RegisterMap;

// The value the region decoder gives a parameter, read from the record's
// decoded field; the points have no fields and are read from the record's
// words as the register map encodes them. Invalid for a register the decoder
// has no field for.
QVariant decodedField(const AXOProtocol &protocol, const Parameter &p)
{
    // The points sit in region data 01 as raw words, so their value is rebuilt from the word array
    // rather than read from a named field.
    const AXORegionData01 &m = *protocol.regionData01;
    if (p.address >= R::PointsStart && p.address <= R::PointsEnd) {
        const unsigned short *at = &m.words[R::offsetOf(p.address)];
        // The remainder picks the field within one point: each point spans PointWords registers
        // from PointsStart, so position, wait and the other fields sit at fixed offsets inside
        // every point.
        switch ((p.address - R::PointsStart) % R::PointWords) {
        case R::PointField::Position:
            // Position spans two words, read high word first (ABCD order).
            return AXOProtocol::getLongABCD(at);
        case R::PointField::Wait:
            // Wait is read unsigned, so a word 0x8001 gives 32769, while the default branch reads
            // the same word signed and gives -32767.
            return int(*at);
        default:
            return int(static_cast<short>(*at));
        }
    }
    const AXORegionData02 &pid = *protocol.regionData02;
    const AXORegionData03 &motor = *protocol.regionData03;
    const AXORegionData04 &commands = *protocol.regionData04;
    const AXORegionData05 &dio = *protocol.regionData05;
    const AXORegionData07 &serial = *protocol.regionData07;
    const AXORegionData08 &identity = *protocol.regionData08;
    // Digital I/O registers are per channel, so they are matched against each channel's computed
    // address before the fixed-address switch.
    for (int i = 0; i < R::DigitalChannels; ++i) {
        if (p.address == R::funcDi(i))
            return dio.funcDi[i];
        if (p.address == R::logicDi(i))
            return dio.logicDi[i];
        if (p.address == R::funcDo(i))
            return dio.funcDo[i];
        if (p.address == R::logicDo(i))
            return dio.logicDo[i];
    }
    switch (p.address) {
    case R::MposUpdateMode:
        return m.mposUpdateMode;
    case R::MposRunMode:
        return m.mposRunMode;
    case R::MposStartSelect:
        return m.mposStartSelect;
    case R::MposEndSelect:
        return m.mposEndSelect;
    case R::MposResumeMode:
        return m.mposResumeMode;
    case R::MposRunCycleNum:
        return m.mposRunCycleNum;
    case R::MposMovementMode:
        return m.mposMovementMode;
    case R::MposRunSelect:
        return m.mposRunSelect;
    case R::PidP:
        return pid.pidP;
    case R::PidI:
        return pid.pidI;
    case R::PidD:
        return pid.pidD;
    case R::PidLpf1:
        return pid.pidLpf1;
    case R::PidLpf2:
        return pid.pidLpf2;
    case R::PidUimax:
        return pid.pidUimax;
    case R::PidUimin:
        return pid.pidUimin;
    case R::MotorPosMin:
        return motor.motorPosMin;
    case R::MotorPosMax:
        return motor.motorPosMax;
    case R::MotorSpeedMax:
        return motor.motorSpeedMax;
    case R::MotorCurrentMax:
        return motor.motorCurrentMax;
    case R::MotorAccMax:
        return motor.motorAccMax;
    case R::MotorDecMax:
        return motor.motorDecMax;
    case R::MotorZeroDistance:
        return motor.motorZeroDistance;
    case R::MotorZeroSpeed:
        return motor.motorZeroSpeed;
    case R::MotorZeroCurrent:
        return motor.motorZeroCurrent;
    case R::MotorZeroAcc:
        return motor.motorZeroAcc;
    case R::MotorZeroDec:
        return motor.motorZeroDec;
    case R::MotorZeroMode:
        return motor.motorZeroMode;
    case R::MotorZeroAuto:
        // Flag fields are converted to int so the QVariant compares equal to the table's integer
        // factory value.
        return int(motor.motorZeroAuto);
    case R::MotorDirection:
        return motor.motorDirection;
    case R::MotorMovementMode:
        return motor.motorMovementMode;
    case R::MotorLockRotorMode:
        return motor.motorLockRotorMode;
    case R::StrokeMappingMin:
        return commands.strokeMappingMin;
    case R::StrokeMappingMax:
        return commands.strokeMappingMax;
    case R::PosBias:
        return commands.posBias;
    case R::ForceBias:
        return commands.forceBias;
    case R::ZeroOffset:
        return commands.zeroOffset;
    case R::ZeroOffsetTimeout:
        return commands.zeroOffsetTimeout;
    case R::OvertempThreshold:
        return commands.overtempThreshold;
    case R::BuildInAutoRun:
        return int(commands.buildInAutoRun);
    case R::PosReachedDelay:
        return commands.posReachedDelay;
    case R::ZeroReachedTimeout:
        return commands.zeroReachedTimeout;
    case R::DigitalIoMode:
        return dio.digitalIoMode;
    case R::DiWinTime:
        return dio.diWinTime;
    case R::DoWinTime:
        return dio.doWinTime;
    case R::ConfigSlaveId:
        return serial.configSlaveId;
    case R::ConfigBaud:
        return serial.configBaud;
    case R::ConfigDataFormat:
        return serial.configDataFormat;
    case R::ConfigResponseCycle:
        return serial.configResponseCycle;
    case R::ProductModel:
        // Text fields become QString so they compare against a Text parameter's string factory
        // value.
        return QString::fromUtf8(identity.productModel);
    case R::HardwareVersion:
        return QString::fromUtf8(identity.hardwareVersion);
    // An invalid QVariant lets the caller report a register the decoder lacks, instead of
    // comparing some default.
    default:
        return QVariant();
    }
}

// Builds a region's image from the drive with one reg() read per word, starting at the region's
// first address and sized to what the program reads of that region.
QVector<quint16> regionWords(const DriveSim::DriveModel &drive, int region)
{
    QVector<quint16> words(R::wordsOfRegion(region));
    for (int offset = 0; offset < words.size(); ++offset)
        words[offset] = drive.reg(R::addressOf(region, offset));
    return words;
}

// Returns the first entry with a matching key, or nullptr; the pointer points into entries, so it
// is valid only while that list lives.
const ConfigEntry *exportedEntry(const QList<ConfigEntry> &entries, const QString &key)
{
    for (const ConfigEntry &entry : entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// What a row holds as the table reads it: a number, or the text.
QVariant tableValue(const Parameter &p, const unsigned short *words)
{
    // Text rows decode p.words words into a string; every other encoding goes through fromWords
    // and yields a number.
    if (p.encoding == Encoding::Text)
        return decodeText(words, p.words);
    return fromWords(p, words);
}

} // namespace

class TestParameterTable : public QObject
{
    Q_OBJECT

private slots:
    void tableIsConsistent();
    void groupsWriteInsideTheirReadBlock();
    void lookupByKeyAndRegister_data();
    void lookupByKeyAndRegister();
    void everyRowAgreesWithDecoderExportAndDrive_data();
    void everyRowAgreesWithDecoderExportAndDrive();
    void displayValues_data();
    void displayValues();
    void baudTextsAreTheRegisterMapRates();
    void blockWords_data();
    void blockWords();
    void accepts_data();
    void accepts();
    void editorsOfferFewerCodesThanTheDisplayKnows();
    void textKeepsWholeCharacters_data();
    void textKeepsWholeCharacters();
};

// Checks the table's own invariants: nonempty unique keys, no register claimed twice, scale of at
// least 1, a word count that fits the encoding, every word inside a region the program reads, and
// a factory value that is valid for its parameter.
void TestParameterTable::tableIsConsistent()
{
    QSet<QString> keys;
    QSet<int> registers;
    for (const Parameter &p : all()) {
        QVERIFY2(!p.key.isEmpty(), qPrintable(QString::number(p.address, 16)));
        QVERIFY2(!keys.contains(p.key), qPrintable(p.key));
        keys.insert(p.key);
        // Every word of a multi-word parameter is claimed, so a long whose second word runs into
        // the next row fails here.
        for (int a = p.address; a <= p.lastAddress(); ++a) {
            QVERIFY2(!registers.contains(a), qPrintable(p.key));
            registers.insert(a);
        }
        QVERIFY2(p.scale >= 1, qPrintable(p.key));
        // Longs take two words and one-word encodings one; for Text the comparison holds for any
        // width.
        QCOMPARE(p.words, p.encoding == Encoding::Long ? 2 : p.encoding == Encoding::Text ? p.words : 1);
        // Everything the table describes lives in a region the program reads.
        QVERIFY2(RegisterMap::offsetOf(p.lastAddress())
                     < RegisterMap::wordsOfRegion(RegisterMap::regionOf(p.address)),
                 qPrintable(p.key));
        // A Text factory must be a string; any other factory must pass the same accepts() check an
        // edited value does.
        if (p.encoding == Encoding::Text)
            QVERIFY2(p.factory.type() == QVariant::String, qPrintable(p.key));
        else
            QVERIFY2(Parameters::accepts(p, p.factory.toInt()), qPrintable(p.key));
    }
    // The terms sum to 178 rows; adding or removing a parameter must change this count.
    QCOMPARE(all().size(), 8 + 16 * 6 + 7 + 16 + 10 + 3 + 32 + 4 + 2);
}

// Every parameter must lie inside its group's read block; where the group has a non-empty write
// block, a parameter lies inside it exactly when it is writable.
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

// Rows look a parameter up by any of its words: 0x0407 is the second word of "Stroke Mapping Max"
// and 0x0824 a later word of "Hardware Version". An empty key marks a register that no row covers.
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
    // For a register no row owns, byAddress must return null.
    if (key.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->key, key);
    QCOMPARE(found->words, words);
    QCOMPARE(byKey(key), found);
    // byKey matches the whole key, so a trailing space finds nothing.
    QVERIFY(!byKey(key + QLatin1Char(' ')));
}

// One row per parameter. The simulated drive's factory image, read through
// the region decoder, gives each parameter the table's factory value; the
// export writes and shows that value; and an image of 0x8001 words, whose
// sign shows how a word is read, reads the same through decoder, table and
// export.
void TestParameterTable::everyRowAgreesWithDecoderExportAndDrive_data()
{
    QTest::addColumn<QString>("key");
    for (const Parameter &p : all())
        QTest::newRow(qPrintable(p.key)) << p.key;
}

void TestParameterTable::everyRowAgreesWithDecoderExportAndDrive()
{
    QFETCH(QString, key);
    // The data rows come from all(), so byKey cannot return null here.
    const Parameter &p = *byKey(key);
    const int region = R::regionOf(p.address);
    const int offset = R::offsetOf(p.address);
    const DriveSim::DriveModel drive;
    // A default-constructed drive holds the factory image.
    const QVector<quint16> factoryImage = regionWords(drive, region);
    AXOProtocol protocol;
    // Decoding starts at offset 0 of the region so the decoder's struct fields line up with the
    // image.
    protocol.protocolAnalysis(R::addressOf(region, 0), factoryImage.size(), factoryImage.constData());

    const QVariant decoded = decodedField(protocol, p);
    QVERIFY2(decoded.isValid(), "the region decoder has no field for this register");
    QCOMPARE(decoded, p.factory);
    QCOMPARE(tableValue(p, factoryImage.constData() + offset), p.factory);

    // configEntries gets the whole region; the parameter must appear in it exactly when p.exported
    // is set.
    const QList<ConfigEntry> factoryEntries = configEntries(region, factoryImage);
    const ConfigEntry *entry = exportedEntry(factoryEntries, key);
    QCOMPARE(entry != nullptr, p.exported);
    if (entry) {
        QCOMPARE(entry->address, p.address);
        QCOMPARE(entry->shown, p.factory);
        // The words the export must write: encode turns the factory number into register words,
        // and encodeText pads the text to p.words words.
        const QList<int> words = p.encoding == Encoding::Text ? encodeText(p.factory.toString(), p.words)
                                                              : encode(p, p.factory.toInt());
        QList<int> written = entry->values;
        // The export may hold a word as a signed number; masking to 16 bits compares raw words, so
        // -1 becomes 0xFFFF.
        for (int &w : written)
            w &= 0xFFFF;
        QCOMPARE(written, words);
    }

    if (p.encoding == Encoding::Text)
        return;
    // Every word is 0x8001, which reads -32767 signed and 32769 unsigned, and a long built from
    // two such words has its top bit set, so a signedness or word-order mismatch between decoder,
    // table and export shows up.
    const QVector<quint16> signImage(R::wordsOfRegion(region), 0x8001);
    AXOProtocol signs;
    signs.protocolAnalysis(R::addressOf(region, 0), signImage.size(), signImage.constData());
    // value() is the table's reading of the same image; the decoder and the export must both give
    // it.
    const QVariant read = value(p, signImage.constData());
    QCOMPARE(decodedField(signs, p), read);
    if (!entry)
        return;
    const QList<ConfigEntry> signEntries = configEntries(region, signImage);
    const ConfigEntry *signEntry = exportedEntry(signEntries, key);
    QCOMPARE(signEntry->shown, read);
    // The file writes a one-word number as the table reads it, a flag as its word.
    if (p.encoding == Encoding::Int16 || p.encoding == Encoding::UInt16)
        QCOMPARE(signEntry->values, QList<int>({ read.toInt() }));
    // A flag is exported as its raw word, 0x8001, not reduced to 0 or 1.
    if (p.encoding == Encoding::Flag)
        QCOMPARE(signEntry->values, QList<int>({ 0x8001 }));
}

// Each row gives a raw register value, its display value for toDisplay and the typed value
// fromDisplay must turn back into the register: stroke and offset show two decimals (1234 → 12.34,
// -1 → -0.01), while motor position and speed show the raw number.
void TestParameterTable::displayValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("registerValue");
    QTest::addColumn<double>("shown");
    QTest::addColumn<double>("typed");
    QTest::newRow("stroke in mm") << "Stroke Mapping Max" << 1234 << 12.34 << 12.34;
    QTest::newRow("negative offset") << "Zero Offset" << -1 << -0.01 << -0.01;
    // The typed value comes from a float: 0.29f is about 0.2899999, times 100 about 28.99999, so
    // fromDisplay must round to 29, not truncate to 28.
    QTest::newRow("point position from a float") << "Pos 3" << 29 << 0.29 << double(0.29f);
    QTest::newRow("motor position unscaled") << "Motor Pos Max" << -7 << -7.0 << -7.0;
    QTest::newRow("percent unscaled") << "Pos 1 Speed" << 50 << 50.0 << 50.0;
}

void TestParameterTable::displayValues()
{
    QFETCH(QString, key);
    QFETCH(int, registerValue);
    QFETCH(double, shown);
    QFETCH(double, typed);
    const Parameter &p = *byKey(key);
    QCOMPARE(toDisplay(p, registerValue), shown);
    QCOMPARE(fromDisplay(p, typed), registerValue);
}

// Baud texts are listed in code order; findCode looks up by code, and 6 belongs to the last of the
// seven rates.
void TestParameterTable::baudTextsAreTheRegisterMapRates()
{
    QStringList texts;
    for (const Code &c : codes(CodeList::Baud))
        texts << QString::fromLatin1(c.text);
    QCOMPARE(texts, QStringList({ "2400", "4800", "9600", "19200", "38400", "57600", "115200" }));
    QCOMPARE(findCode(CodeList::Baud, 6)->code, 6);
}

// Each row gives values for some keys, the group's write address and the expected words; keys left
// out read as 0, because values.value returns a default int.
void TestParameterTable::blockWords_data()
{
    QTest::addColumn<Group>("group");
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");
    // 150000 is 0x249F0, so the high word 0x0002 comes first and then 0x49F0, after two zero words
    // for the unset minimum at 0x0404.
    QTest::newRow("stroke maximum 150000")
        << Group::StrokeMapping << Values { { "Stroke Mapping Max", 150000 } } << 0x0404
        << QList<int> { 0, 0, 0x0002, 0x49F0 };
    // -1 as a long gives two words of 0xFFFF; the zeros fill the unset limits, and Dec Max 7 is
    // the eighth word.
    QTest::newRow("motor position minimum -1")
        << Group::MotorLimits << Values { { "Motor Pos Min", -1 }, { "Motor Dec Max", 7 } } << 0x0301
        << QList<int> { 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 7 };
    // The zero between the two times is the padding word at 0x0423, which the block still carries.
    QTest::newRow("padding between the times")
        << Group::OtherParameters << Values { { "Pos Reached Delay", 100 }, { "Zero Reached Timeout", 2000 } }
        << 0x0422 << QList<int> { 100, 0, 2000 };
    QTest::newRow("PID in register order")
        << Group::Pid << Values { { "P", 1 },    { "I", 2 },     { "D", 3 },     { "LPF1", 4 },
                                  { "LPF2", 5 }, { "Uimax", 6 }, { "Uimin", -6 } }
        << 0x0200 << QList<int> { 1, 2, 3, 4, 5, 6, 0xFFFA };
    // Data format and response cycle are given values but lie outside the write block, so only two
    // words are built.
    QTest::newRow("serial settings: slave id and baud only") << Group::ModbusConfig
                                                             << Values { { "Config Slave ID", 7 },
                                                                         { "Config Baud", 3 },
                                                                         { "Config Data Format", 2 },
                                                                         { "Response Cycle", 99 } }
                                                             << 0x0701 << QList<int> { 7, 3 };
    // A nonzero flag value, here 5, is written as 1.
    QTest::newRow("flag written as 1")
        << Group::BuiltInDemo << Values { { "Build-in Auto Run", 5 } } << 0x0420 << QList<int> { 1 };
    // Zero Offset is a long, so -2 gives 0xFFFF then 0xFFFE; the timeout 65535 fills one unsigned
    // word as 0xFFFF.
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
    // blockWords asks the lambda for each parameter's value and lays the words out in register
    // order from the write address.
    QCOMPARE(Parameters::blockWords(group, [&](const Parameter &p) { return values.value(p.key); }), words);
}

// Limits as accepts applies them: strokes up to ±200000, reached delay from 20, cycle count from
// -1, input functions only from the list, input logic 4 allowed but output logic 2 refused, baud
// code 7 past the last code 6, and slave id 0 refused.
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

// choices() is what an editor offers and codes() every code the display can name, e.g. DI mode
// offers 0 and 1 while 2 can still be shown; findCode returns null for a code absent from the
// list, as for DOFunc 5.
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

// "Hardware Version" spans five words, ten bytes, two per word with the first in the high byte:
// "V2.1" becomes 0x5632 0x2E31 and the rest stays zero.
void TestParameterTable::textKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("four characters") << "V2.1" << QList<int> { 0x5632, 0x2E31, 0, 0, 0 };
    QTest::newRow("ten characters") << "HW-2024-AB" << QList<int> { 0x4857, 0x2D32, 0x3032, 0x342D, 0x4142 };
    // An eleventh byte has no room, so the text is cut at ten bytes.
    QTest::newRow("eleven characters: the last dropped")
        << "HW-2024-ABC" << QList<int> { 0x4857, 0x2D32, 0x3032, 0x342D, 0x4142 };
    // Three 3-byte characters fill nine bytes; a fourth would not fit whole.
    QTest::newRow("multi-byte characters")
        << QStringLiteral("硬件版本") << QList<int> { 0xE7A1, 0xACE4, 0xBBB6, 0xE789, 0x8800 };
    // Empty text gives all-zero words.
    QTest::newRow("empty") << QString() << QList<int> { 0, 0, 0, 0, 0 };
}

void TestParameterTable::textKeepsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, words);
    // The width comes from the table, so changing Hardware Version's word count changes every
    // expectation here.
    QCOMPARE(encodeText(text, byKey(QStringLiteral("Hardware Version"))->words), words);
}

QTEST_APPLESS_MAIN(TestParameterTable)
#include "tst_parametertable.moc"
