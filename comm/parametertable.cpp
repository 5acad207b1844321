/*
 * Describes every drive setting as a static table of Parameter entries, giving for each its
 * register address, word count, encoding, range, unit, scale, group and factory value, with
 * optional code lists of translatable choices. The table is built once by buildTable, and a lazily
 * built index then finds entries by key or by any register they cover. blockOf ties each group to
 * a read region and a write block, and blockWords lays out the words to write for a block. Helper
 * functions convert between register words, plain integers, display values and UTF-8 text.
 */
#include "parametertable.h"

#include "axoprotocol.h"

#include <QCoreApplication>
#include <QHash>

namespace Parameters {

namespace R = RegisterMap;

namespace {

// The texts are marked for the translation tools in the window's context,
// where every page and dialog that shows them translates them.
struct Source
{
    // Filled by QT_TRANSLATE_NOOP3, which yields the source text and its disambiguation as a pair,
    // so the texts stay untranslated here.
    const char *text;
    const char *disambiguation;
};

// The code number is the register value the choice stands for; the texts are stored as given and
// translated wherever they are shown.
Code named(int code, Source source)
{
    return { code, source.text, source.disambiguation };
}

// Lookups go by code number, but choices takes leading entries by position, so the order of these
// lists matters.
const QVector<Code> updateModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Immediate", "UpdateModeImmediate")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Ignored", "UpdateModeIgnored")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "Delayed", "UpdateModeDelayed")),
};
const QVector<Code> runModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Sequence", "RunModeSequence")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Cycle", "RunModeCycle")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "Selection", "RunModeSelection")),
};
const QVector<Code> resumeModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Continue", "ResumeModeContinue")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Restart", "ResumeModeRestart")),
};
const QVector<Code> movementModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Absolute", "MovementModeAbsolute")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Relative", "MovementModeRelative")),
};
const QVector<Code> zeroModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Force", "ZeroMode")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Condition", "ZeroMode")),
};
const QVector<Code> dioModes = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Only RTU", "DIOMode")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Only DIO", "DIOMode")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "RTU And DIO", "DIOMode")),
};
// The codes are not contiguous; a value such as 3 has no entry, so accepts rejects it for a DI
// function.
const QVector<Code> diFunctions = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Undefine", "DIFunc")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "Enable", "DIFunc")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "Reset", "DIFunc")),
    named(6, QT_TRANSLATE_NOOP3("AXOControlWindow", "MultiPosSelec1", "DIFunc")),
    named(7, QT_TRANSLATE_NOOP3("AXOControlWindow", "MultiPosSelec2", "DIFunc")),
    named(8, QT_TRANSLATE_NOOP3("AXOControlWindow", "MultiPosSelec3", "DIFunc")),
    named(9, QT_TRANSLATE_NOOP3("AXOControlWindow", "MultiPosSelec4", "DIFunc")),
    named(12, QT_TRANSLATE_NOOP3("AXOControlWindow", "Half", "DIFunc")),
    named(28, QT_TRANSLATE_NOOP3("AXOControlWindow", "MultiPosEnable", "DIFunc")),
    named(33, QT_TRANSLATE_NOOP3("AXOControlWindow", "OriginSet", "DIFunc")),
    named(34, QT_TRANSLATE_NOOP3("AXOControlWindow", "OriginEnable", "DIFunc")),
};
const QVector<Code> diLogics = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Low", "DILogic")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "High", "DILogic")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "RisingEdge", "DILogic")),
    named(3, QT_TRANSLATE_NOOP3("AXOControlWindow", "DescendingEdge", "DILogic")),
    named(4, QT_TRANSLATE_NOOP3("AXOControlWindow", "AllEdge", "DILogic")),
};
const QVector<Code> doFunctions = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Undefine", "DOFunc")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "PosReached", "DOFunc")),
    named(2, QT_TRANSLATE_NOOP3("AXOControlWindow", "ForceReached", "DOFunc")),
    named(3, QT_TRANSLATE_NOOP3("AXOControlWindow", "MotorReady", "DOFunc")),
    named(4, QT_TRANSLATE_NOOP3("AXOControlWindow", "AlarmFalling", "DOFunc")),
};
const QVector<Code> doLogics = {
    named(0, QT_TRANSLATE_NOOP3("AXOControlWindow", "Low", "DOLogic")),
    named(1, QT_TRANSLATE_NOOP3("AXOControlWindow", "High", "DOLogic")),
};
// The rates of the register map, written out once; a code's text points into these.
const QVector<QByteArray> baudTexts = [] {
    QVector<QByteArray> texts;
    for (int rate : R::BaudRates)
        texts.append(QByteArray::number(rate));
    return texts;
}();
// Each code is the position of its rate in R::BaudRates, so code 0 means the first listed rate.
// The text points into baudTexts, which is defined first in this file and so exists before this
// list is built.
const QVector<Code> bauds = [] {
    QVector<Code> list;
    for (int code = 0; code < baudTexts.size(); ++code)
        list.append({ code, baudTexts.at(code).constData(), nullptr });
    return list;
}();
const QVector<Code> dataFormats = {
    { 0, QT_TRANSLATE_NOOP("AXOControlWindow", "None Parity, 8 Data bits, 2 Stop Bit"), nullptr },
    { 1, QT_TRANSLATE_NOOP("AXOControlWindow", "None Parity, 8 Data bits, 1 Stop Bit"), nullptr },
    { 2, QT_TRANSLATE_NOOP("AXOControlWindow", "Odd Parity, 8 Data bits, 1 Stop Bit"), nullptr },
    { 3, QT_TRANSLATE_NOOP("AXOControlWindow", "Even Parity, 8 Data bits, 1 Stop Bit"), nullptr },
};

constexpr const char *NoUnit = "";
constexpr const char *Revolutions = "1/200 r";
constexpr const char *RevolutionsPerSecond = "1/200 r/s";
constexpr const char *RevolutionsPerSecond2 = "1/200 r/s\u00B2";
constexpr const char *Hundredths = "0.01 mm";
constexpr const char *Milliamperes = "mA";
constexpr const char *Milliseconds = "ms";
constexpr const char *Percent = "%";
constexpr const char *Celsius = "\u00B0C";

// longValue uses -limit to limit, so this range runs from -2147483647 to 2147483647.
constexpr int LongMax = 2147483647;

// A one-word entry with scale 1. It is writable unless told otherwise, and the key is Latin-1.
Parameter word(const char *key, Address address, Encoding encoding, int minimum, int maximum,
               const char *unit, Group group, int factory, CodeList codes = CodeList::None,
               bool writable = true)
{
    return { QString::fromLatin1(key),
             address,
             1,
             encoding,
             minimum,
             maximum,
             unit,
             1,
             codes,
             writable,
             group,
             factory,
             true };
}

// The range spans every 16-bit value because accepts checks the code list, not minimum and
// maximum, when a list is set.
Parameter coded(const char *key, Address address, CodeList codes, Group group, int factory)
{
    return word(key, address, Encoding::UInt16, 0, 0xFFFF, NoUnit, group, factory, codes);
}

// A two-word Long entry with the symmetric range -limit to limit. scale divides the raw value for
// display: with scale 100, a raw 12345 shows as 123.45.
Parameter longValue(const char *key, Address address, int limit, const char *unit, int scale, Group group,
                    int factory)
{
    return { QString::fromLatin1(key), address, 2,     Encoding::Long, -limit, limit, unit, scale,
             CodeList::None,           true,    group, factory,        true };
}

// Text entries have no numeric range and are always accepted. Their words are written through
// encodeText, and the factory value is a string.
Parameter text(const char *key, Address address, int words, const char *factory)
{
    return { QString::fromLatin1(key),
             address,
             words,
             Encoding::Text,
             0,
             0,
             NoUnit,
             1,
             CodeList::None,
             true,
             Group::Identity,
             QString::fromLatin1(factory),
             true };
}

// Settings of the drive that configuration files leave out.
Parameter notExported(Parameter parameter)
{
    parameter.exported = false;
    return parameter;
}

// Entries appear in the order appended, and that position is what the index stores.
QVector<Parameter> buildTable()
{
    using E = Encoding;
    QVector<Parameter> t;

    t << word("MPos Update Mode", R::MposUpdateMode, E::Int16, 0, 2, NoUnit, Group::MultiPos, 0,
              CodeList::UpdateMode)
      << word("MPos Run Mode", R::MposRunMode, E::Int16, 0, 2, NoUnit, Group::MultiPos, 0, CodeList::RunMode)
      << word("MPos Start Select", R::MposStartSelect, E::Int16, 1, R::PointCount, NoUnit, Group::MultiPos, 1)
      << word("MPos End Select", R::MposEndSelect, E::Int16, 1, R::PointCount, NoUnit, Group::MultiPos, 4)
      << word("MPos Resume Mode", R::MposResumeMode, E::Int16, 0, 1, NoUnit, Group::MultiPos, 1,
              CodeList::ResumeMode)
      << word("MPos Run Cycle Num", R::MposRunCycleNum, E::Int16, -1, 32767, NoUnit, Group::MultiPos, 1)
      << word("MPos Movement Mode", R::MposMovementMode, E::Int16, 0, 1, NoUnit, Group::MultiPos, 0,
              CodeList::MovementMode)
      << notExported(word("MPos Run Select", R::MposRunSelect, E::Int16, 1, R::PointCount, NoUnit,
                          Group::MultiPos, 1));

    // Each point k gives six entries: its position, then Speed, Force, Acc, Dec and Wait at field
    // offsets from R::pointAddress(k). For k = 0 the keys are "Pos 1", "Pos 1 Speed" and so on.
    for (int k = 0; k < R::PointCount; ++k) {
        const QString pos = QStringLiteral("Pos %1").arg(k + 1);
        // word takes a literal key, so an empty one is passed and the key built at run time is set
        // afterwards.
        const auto field = [&](const char *suffix, int fieldOffset, Encoding encoding, int maximum,
                               const char *unit, int factory) {
            Parameter p = word("", R::pointAddress(k, fieldOffset), encoding, 0, maximum, unit, Group::Points,
                               factory);
            p.key = pos + QLatin1String(suffix);
            return p;
        };
        // The factory position grows with the point: point 1 gets 100 and point 3 gets 300 raw,
        // which is 1.00 and 3.00 after scale 100.
        Parameter position = longValue("", R::pointAddress(k), R::StrokeLimit, Hundredths, 100, Group::Points,
                                       100 * (k + 1));
        position.key = pos;
        t << position << field(" Speed", R::PointField::Speed, E::Int16, 100, Percent, 50)
          << field(" Force", R::PointField::Force, E::Int16, 100, Percent, 30)
          << field(" Acc", R::PointField::Acc, E::Int16, 100, Percent, 50)
          << field(" Dec", R::PointField::Dec, E::Int16, 100, Percent, 50)
          << field(" Wait", R::PointField::Wait, E::UInt16, 0xFFFF, Milliseconds, 100);
    }

    t << word("P", R::PidP, E::Int16, 0, 1000, NoUnit, Group::Pid, 120)
      << word("I", R::PidI, E::Int16, 0, 1000, NoUnit, Group::Pid, 15)
      << word("D", R::PidD, E::Int16, 0, 1000, NoUnit, Group::Pid, 2)
      << word("LPF1", R::PidLpf1, E::Int16, 0, 10000, NoUnit, Group::Pid, 1000)
      << word("LPF2", R::PidLpf2, E::Int16, 0, 10000, NoUnit, Group::Pid, 800)
      << word("Uimax", R::PidUimax, E::Int16, -32767, 32767, NoUnit, Group::Pid, 20000)
      << word("Uimin", R::PidUimin, E::Int16, -32767, 32767, NoUnit, Group::Pid, -20000);

    t << longValue("Motor Pos Min", R::MotorPosMin, LongMax, Revolutions, 1, Group::MotorLimits, 0)
      << longValue("Motor Pos Max", R::MotorPosMax, LongMax, Revolutions, 1, Group::MotorLimits, 4000)
      << word("Motor Speed Max", R::MotorSpeedMax, E::Int16, 1, 10000, RevolutionsPerSecond,
              Group::MotorLimits, 1000)
      << word("Motor Current Max", R::MotorCurrentMax, E::Int16, 1, 2000, Milliamperes, Group::MotorLimits,
              1000)
      << word("Motor Acc Max", R::MotorAccMax, E::Int16, 1, 10000, RevolutionsPerSecond2, Group::MotorLimits,
              5000)
      << word("Motor Dec Max", R::MotorDecMax, E::Int16, 1, 10000, RevolutionsPerSecond2, Group::MotorLimits,
              5000)
      << longValue("Motor Zero Distance", R::MotorZeroDistance, LongMax, Revolutions, 1, Group::Homing, 0)
      << word("Motor Zero Speed", R::MotorZeroSpeed, E::Int16, 1, 10000, RevolutionsPerSecond, Group::Homing,
              200)
      << word("Motor Zero Current", R::MotorZeroCurrent, E::Int16, 1, 2000, Milliamperes, Group::Homing, 300)
      << word("Motor Zero Acc", R::MotorZeroAcc, E::Int16, 1, 10000, RevolutionsPerSecond2, Group::Homing,
              2000)
      << word("Motor Zero Dec", R::MotorZeroDec, E::Int16, 1, 10000, RevolutionsPerSecond2, Group::Homing,
              2000)
      << word("Motor Zero Mode", R::MotorZeroMode, E::Int16, 0, 1, NoUnit, Group::ZeroMode, 0,
              CodeList::ZeroMode)
      << word("Motor Zero Auto", R::MotorZeroAuto, E::Flag, 0, 1, NoUnit, Group::ZeroAuto, 0)
      << word("Motor Direction", R::MotorDirection, E::Int16, 0, 1, NoUnit, Group::MotorDirection, 0)
      << word("Motor Movement Mode", R::MotorMovementMode, E::Int16, 0, 1, NoUnit, Group::MovementMode, 0)
      << word("Motor Lock Rotor Mode", R::MotorLockRotorMode, E::Int16, 0, 2, NoUnit, Group::LockRotorMode,
              0);

    t << longValue("Stroke Mapping Min", R::StrokeMappingMin, R::StrokeLimit, Hundredths, 100,
                   Group::StrokeMapping, 0)
      << longValue("Stroke Mapping Max", R::StrokeMappingMax, R::StrokeLimit, Hundredths, 100,
                   Group::StrokeMapping, 2000)
      << word("Pos Bias", R::PosBias, E::Int16, 0, 100, Percent, Group::ErrorPrecision, 5)
      << word("Force Bias", R::ForceBias, E::Int16, 0, 100, Percent, Group::ErrorPrecision, 5)
      << longValue("Zero Offset", R::ZeroOffset, R::StrokeLimit, Hundredths, 100, Group::OffsetCompensation,
                   0)
      << word("Zero Offset Timeout", R::ZeroOffsetTimeout, E::UInt16, 0, 0xFFFF, Milliseconds,
              Group::OffsetCompensation, 1000)
      << word("Overtemp Threshold", R::OvertempThreshold, E::UInt16, 0, 0xFFFF, Celsius,
              Group::DeviceParameters, 80)
      << word("Build-in Auto Run", R::BuildInAutoRun, E::Flag, 0, 1, NoUnit, Group::BuiltInDemo, 0)
      << word("Pos Reached Delay", R::PosReachedDelay, E::UInt16, 20, 5000, Milliseconds,
              Group::OtherParameters, 20)
      << word("Zero Reached Timeout", R::ZeroReachedTimeout, E::UInt16, 20, 5000, Milliseconds,
              Group::OtherParameters, 1000);

    t << coded("Digital IO Mode", R::DigitalIoMode, CodeList::DIOMode, Group::DigitalIoCodes, 2)
      << word("DI Win Time", R::DiWinTime, E::UInt16, 10, 1000, Milliseconds, Group::DigitalIoTiming, 10)
      << word("DO Win Time", R::DoWinTime, E::UInt16, 50, 1000, Milliseconds, Group::DigitalIoTiming, 50);
    // Factory function codes, one per channel. DI 7 defaults to 28, and DO 5 to 8 default to 0.
    const int diFactory[R::DigitalChannels] = { 1, 2, 6, 7, 8, 9, 28, 33 };
    const int doFactory[R::DigitalChannels] = { 1, 2, 3, 4, 0, 0, 0, 0 };
    // name carries %1, filled with the one-based channel, so i = 0 gives "Func DI 1".
    const auto channel = [&](const char *name, int i, Address address, CodeList list, int factory) {
        Parameter p = coded("", address, list, Group::DigitalIoCodes, factory);
        p.key = QString::fromLatin1(name).arg(i + 1);
        return p;
    };
    // Func and Logic entries alternate per channel, and every Logic entry defaults to 1.
    for (int i = 0; i < R::DigitalChannels; ++i)
        t << channel("Func DI %1", i, R::funcDi(i), CodeList::DIFunc, diFactory[i])
          << channel("Logic DI %1", i, R::logicDi(i), CodeList::DILogic, 1);
    for (int i = 0; i < R::DigitalChannels; ++i)
        t << channel("Func DO %1", i, R::funcDo(i), CodeList::DOFunc, doFactory[i])
          << channel("Logic DO %1", i, R::logicDo(i), CodeList::DOLogic, 1);

    // The drive's own serial settings: a file restored on another drive must
    // not take it off its line.
    t << notExported(
        word("Config Slave ID", R::ConfigSlaveId, E::Int16, 1, 255, NoUnit, Group::ModbusConfig, 1))
      << notExported(word("Config Baud", R::ConfigBaud, E::UInt16, 0, 0xFFFF, NoUnit, Group::ModbusConfig, 6,
                          CodeList::Baud))
      << notExported(word("Config Data Format", R::ConfigDataFormat, E::UInt16, 0, 0xFFFF, NoUnit,
                          Group::ModbusConfig, 1, CodeList::DataFormat, false))
      << notExported(word("Response Cycle", R::ConfigResponseCycle, E::Int16, 10, 10000, NoUnit,
                          Group::ModbusConfig, 10, CodeList::None, false));

    t << text("Hardware Version", R::HardwareVersion, R::HardwareVersionWords, "HW2.1")
      << text("Product Model", R::ProductModel, R::ProductModelWords, "MA-2");
    return t;
}

// byRegister maps every address a parameter spans, so both words of a Long resolve to the same
// entry. For a key or address that occurs more than once, the later entry wins because
// QHash::insert replaces.
struct Index
{
    QHash<QString, int> byKey;
    QHash<int, int> byRegister;
};

// Built on first use from all(), and C++ guarantees that a function-local static is initialised
// only once.
const Index &index()
{
    static const Index built = [] {
        Index i;
        const QVector<Parameter> &table = all();
        for (int n = 0; n < table.size(); ++n) {
            i.byKey.insert(table.at(n).key, n);
            for (int a = table.at(n).address; a <= table.at(n).lastAddress(); ++a)
                i.byRegister.insert(a, n);
        }
        return i;
    }();
    return built;
}

constexpr Group AllGroups[] = { Group::MultiPos,           Group::Points,           Group::Pid,
                                Group::MotorLimits,        Group::Homing,           Group::ZeroMode,
                                Group::ZeroAuto,           Group::MotorDirection,   Group::MovementMode,
                                Group::LockRotorMode,      Group::StrokeMapping,    Group::ErrorPrecision,
                                Group::OffsetCompensation, Group::DeviceParameters, Group::BuiltInDemo,
                                Group::OtherParameters,    Group::DigitalIoTiming,  Group::DigitalIoCodes,
                                Group::ModbusConfig,       Group::Identity };

} // namespace

const QVector<Parameter> &all()
{
    // Built once on first call; references and pointers into it stay valid for the rest of the
    // program.
    static const QVector<Parameter> table = buildTable();
    return table;
}

const Parameter *byKey(const QString &key)
{
    const auto it = index().byKey.constFind(key);
    // nullptr for an unknown key.
    return it == index().byKey.constEnd() ? nullptr : &all().at(*it);
}

const Parameter *byAddress(Address address)
{
    // Also finds an entry by the second word of a Long, so callers that need the start compare
    // p->address with the address they asked for.
    const auto it = index().byRegister.constFind(address);
    return it == index().byRegister.constEnd() ? nullptr : &all().at(*it);
}

QVector<const Parameter *> inGroup(Group group)
{
    // Entries come out in table order.
    QVector<const Parameter *> found;
    for (const Parameter &p : all()) {
        if (p.group == group)
            found.append(&p);
    }
    return found;
}

// Pairs a group with a read region and a write block. A write count of 0, as for MultiPos, means
// the group has no block write: inWriteBlock never matches it and blockWords returns an empty
// list.
GroupBlock blockOf(Group group)
{
    switch (group) {
    case Group::MultiPos:
        return { R::MotionRead, { R::MposUpdateMode, 0 } };
    case Group::Points:
        return { R::MotionRead, { R::PointsStart, 0 } };
    case Group::Pid:
        return { R::PidRead, { R::PidP, R::PidBlockWords } };
    case Group::MotorLimits:
        return { R::MotorRead, { R::MotorLimitBlock, R::MotorLimitBlockWords } };
    case Group::Homing:
        return { R::MotorRead, { R::HomingBlock, R::HomingBlockWords } };
    case Group::ZeroMode:
        return { R::MotorRead, { R::MotorZeroMode, 1 } };
    case Group::ZeroAuto:
        return { R::MotorRead, { R::MotorZeroAuto, 1 } };
    case Group::MotorDirection:
        return { R::MotorRead, { R::MotorDirection, 1 } };
    case Group::MovementMode:
        return { R::MotorRead, { R::MotorMovementMode, 1 } };
    case Group::LockRotorMode:
        return { R::MotorRead, { R::MotorLockRotorMode, 1 } };
    case Group::StrokeMapping:
        return { R::CommandsRead, { R::StrokeMappingBlock, R::StrokeMappingBlockWords } };
    case Group::ErrorPrecision:
        return { R::CommandsRead, { R::BiasBlock, R::BiasBlockWords } };
    case Group::OffsetCompensation:
        return { R::CommandsRead, { R::OffsetBlock, R::OffsetBlockWords } };
    case Group::DeviceParameters:
        return { R::CommandsRead, { R::OvertempThreshold, 1 } };
    case Group::BuiltInDemo:
        return { R::CommandsRead, { R::BuildInAutoRun, 1 } };
    case Group::OtherParameters:
        return { R::CommandsRead, { R::ReachedBlock, R::ReachedBlockWords } };
    case Group::DigitalIoTiming:
        return { R::DigitalIoRead, { R::WinTimeBlock, R::WinTimeBlockWords } };
    case Group::DigitalIoCodes:
        return { R::DigitalIoRead, { R::DigitalIoMode, 0 } };
    case Group::ModbusConfig:
        return { R::SerialRefreshRead, { R::SerialSetBlock, R::SerialSetBlockWords } };
    case Group::Identity:
        return { R::IdentityRead, { R::ProductModel, 0 } };
    }
    // Reached only by a value outside the listed groups, which gets an empty block.
    return {};
}

// Each write block is the half-open range from address to address + count, so the block {a, 3}
// covers a, a+1 and a+2.
bool inWriteBlock(Address address)
{
    for (Group group : AllGroups) {
        const R::Block write = blockOf(group).write;
        if (address >= write.address && address < write.address + write.count)
            return true;
    }
    return false;
}

const QVector<Code> &codes(CodeList list)
{
    // Returned for None and for any value outside the listed lists.
    static const QVector<Code> none;
    switch (list) {
    case CodeList::None:
        return none;
    case CodeList::UpdateMode:
        return updateModes;
    case CodeList::RunMode:
        return runModes;
    case CodeList::ResumeMode:
        return resumeModes;
    case CodeList::MovementMode:
        return movementModes;
    case CodeList::ZeroMode:
        return zeroModes;
    case CodeList::DIOMode:
        return dioModes;
    case CodeList::DIFunc:
        return diFunctions;
    case CodeList::DILogic:
        return diLogics;
    case CodeList::DOFunc:
        return doFunctions;
    case CodeList::DOLogic:
        return doLogics;
    case CodeList::Baud:
        return bauds;
    case CodeList::DataFormat:
        return dataFormats;
    }
    return none;
}

QVector<Code> choices(CodeList list)
{
    // The operator may not choose "RTU And DIO" nor an input edge.
    switch (list) {
    case CodeList::DIOMode:
        // mid(0, 2) keeps the first two entries by position, codes 0 and 1 here, so this depends
        // on the order of these lists.
        return dioModes.mid(0, 2);
    case CodeList::DILogic:
        return diLogics.mid(0, 2);
    default:
        return codes(list);
    }
}

// Returns plain, untranslated names; None and unknown values give an empty string.
const char *listName(CodeList list)
{
    switch (list) {
    case CodeList::None:
        return "";
    case CodeList::UpdateMode:
        return "UpdateMode";
    case CodeList::RunMode:
        return "RunMode";
    case CodeList::ResumeMode:
        return "ResumeMode";
    case CodeList::MovementMode:
        return "MovementMode";
    case CodeList::ZeroMode:
        return "ZeroMode";
    case CodeList::DIOMode:
        return "DIOMode";
    case CodeList::DIFunc:
        return "DIFunc";
    case CodeList::DILogic:
        return "DILogic";
    case CodeList::DOFunc:
        return "DOFunc";
    case CodeList::DOLogic:
        return "DOLogic";
    case CodeList::Baud:
        return "Baud";
    case CodeList::DataFormat:
        return "DataFormat";
    }
    return "";
}

// Linear search that returns the first entry with the code, pointing into a list that lives for
// the whole program, or nullptr.
const Code *findCode(CodeList list, int code)
{
    for (const Code &c : codes(list)) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

int value(const Parameter &parameter, const unsigned short *regionWords)
{
    // regionWords starts at the base of the parameter's read region, and offsetOf turns the
    // absolute address into an index into that buffer.
    return fromWords(parameter, regionWords + R::offsetOf(parameter.address));
}

int fromWords(const Parameter &parameter, const unsigned short *at)
{
    switch (parameter.encoding) {
    case Encoding::Int16:
        // Sign-extends, so the raw word 0xFFFF reads as -1, while UInt16 reads it as 65535.
        return static_cast<short>(*at);
    case Encoding::UInt16:
        return *at;
    case Encoding::Long:
        return AXOProtocol::getLongABCD(at);
    case Encoding::Flag:
        return *at != 0 ? 1 : 0;
    case Encoding::Text:
        // Text has no integer value; its contents are read through decodeText.
        return 0;
    }
    return 0;
}

QList<int> encode(const Parameter &parameter, int value)
{
    switch (parameter.encoding) {
    case Encoding::Long: {
        unsigned short words[2];
        AXOProtocol::setLongABCD(value, words);
        // The two words keep the order that setLongABCD writes them in.
        return { words[0], words[1] };
    }
    case Encoding::Flag:
        return { value != 0 ? 1 : 0 };
    case Encoding::Text:
        // Yields as many zero words as the entry spans; real text goes through encodeText.
        return QVector<int>(parameter.words, 0).toList();
    default:
        // Keeps the low 16 bits, so -1 becomes 65535, which the drive reads back as -1 for an
        // Int16 entry.
        return { value & 0xFFFF };
    }
}

bool accepts(const Parameter &parameter, int value)
{
    if (parameter.encoding == Encoding::Text || parameter.encoding == Encoding::Flag)
        return true;
    // A code list takes precedence over the numeric range.
    if (parameter.codes != CodeList::None)
        return findCode(parameter.codes, value) != nullptr;
    return value >= parameter.minimum && value <= parameter.maximum;
}

// Walks the write block and appends each parameter's encoded words. A gap, a second word of a
// Long, or an entry running past the block's end is filled with one zero word. For a block of
// three words holding a Long and then a single word, the result is the Long's two words followed
// by the single word.
QList<int> blockWords(Group group, const std::function<int(const Parameter &)> &valueOf)
{
    const R::Block write = blockOf(group).write;
    QList<int> words;
    for (Address a = write.address; a < write.address + write.count;) {
        const Parameter *p = byAddress(a);
        if (!p || p->address != a || p->lastAddress() >= write.address + write.count) {
            words.append(0);
            ++a;
            continue;
        }
        words.append(encode(*p, valueOf(*p)));
        a += p->words;
    }
    return words;
}

QString fitUtf8(const QString &text, int maxBytes)
{
    QString kept;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is one character; it is measured and kept whole, so the result never
        // ends in half a pair.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const int size = character.toUtf8().size();
        // Stops at the first character that does not fit. With maxBytes 2, "aé" keeps only "a",
        // since "é" takes two UTF-8 bytes.
        if (bytes + size > maxBytes)
            break;
        kept += character;
        bytes += size;
        i += length;
    }
    return kept;
}

QList<int> encodeText(const QString &text, int words)
{
    // Two bytes fit in each register word, so the text is cut to 2 * words bytes on a character
    // boundary.
    const QByteArray bytes = fitUtf8(text, 2 * words).toUtf8();
    // Starts zeroed, so shorter text is padded with zero words.
    QVector<unsigned short> packed(words, 0);
    AXOProtocol::str2Ascii(bytes.constData(), packed.data(), words);
    QList<int> out;
    for (unsigned short w : packed)
        out.append(w);
    return out;
}

QString decodeText(const QVector<quint16> &words)
{
    return decodeText(words.constData(), words.size());
}

QString decodeText(const unsigned short *words, int count)
{
    // A count of zero or less gives an empty string.
    if (count < 1)
        return QString();
    QByteArray bytes(2 * count, '\0');
    AXOProtocol::ascii2Str(words, 0, count, bytes.data());
    // The text ends at the first NUL byte; without one, all 2 * count bytes are decoded.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

double toDisplay(const Parameter &parameter, int registerValue)
{
    // Divides by scale, so a raw 12345 with scale 100 shows as 123.45.
    return registerValue / double(parameter.scale);
}

int fromDisplay(const Parameter &parameter, double shown)
{
    // Rounds to the nearest raw unit: 1.234 shown with scale 100 gives 123.
    return qRound(shown * parameter.scale);
}

const Parameter &strokeUnit()
{
    // The table always holds a Stroke Mapping Min entry, so this dereference finds it; its unit
    // and scale describe stroke values.
    return *byAddress(R::StrokeMappingMin);
}

} // namespace Parameters
