/*
 * Fills each region record's decoded fields from its raw register words, and lets callers store
 * words into the matching record or copy a record's words back out. Each decodeWords reads every
 * field at its register's offset through helpers that fix the signedness. Flags test for non-zero,
 * signed fields sign-extend, unsigned fields stay 0..65535, longs join two words high first, and
 * texts are copied with a terminator. RegionRecords::store picks a record from an address through
 * regionOf, and recordWords picks the record type from a region number. Both switches list the
 * same nine regions.
 */
#include "regionrecords.h"

#include "axoprotocol.h"

#include <cstdint>
#include <cstring>

using namespace RegisterMap;

namespace {

// Each text field must hold two bytes per register plus a terminating zero. The product id field
// is exactly four bytes per register plus one, the size spliceStr is given below.
static_assert(sizeof(AXORegionData08::driverVersion) > 2 * DriverVersionWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::hardwareVersion) > 2 * HardwareVersionWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::productModel) > 2 * ProductModelWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::productId) == 4 * ProductIdWords + 1, "id is 32 digits and terminator");

// Any non-zero word counts as set, so a word of 2 reads as true.
template<std::size_t N> bool flagAt(const unsigned short (&words)[N], Address address)
{
    return words[offsetOf(address)] != 0;
}

// The cast through int16_t sign-extends: 0xFFFF gives -1, where unsignedAt gives 65535.
template<std::size_t N> int signedAt(const unsigned short (&words)[N], Address address)
{
    return static_cast<std::int16_t>(words[offsetOf(address)]);
}

template<std::size_t N> int unsignedAt(const unsigned short (&words)[N], Address address)
{
    return words[offsetOf(address)];
}

// Joins the word at the address, as the high half, with the next word, as the low half.
template<std::size_t N> int longAt(const unsigned short (&words)[N], Address address)
{
    static_assert(N >= 2, "a long needs two words");
    return AXOProtocol::getLongABCD(words + offsetOf(address));
}

// Clearing the whole buffer and passing C - 1 as the limit leave the final byte for the terminator
// that the static_asserts reserve.
template<std::size_t W, std::size_t C>
void textAt(const unsigned short (&words)[W], Address address, int count, char (&out)[C])
{
    // Cleared first so the bytes after the text are zero whatever was there.
    std::memset(out, 0, C);
    AXOProtocol::ascii2Str(words, offsetOf(address), count, out, int(C) - 1);
}

// The cast depends on the caller's region number matching the record's real type.
template<class Record> QVector<quint16> wordsOf(const AXORegionData *record)
{
    const auto &words = static_cast<const Record *>(record)->words;
    return QVector<quint16>(std::begin(words), std::end(words));
}

} // namespace

// Mode, selection and cycle fields decode signed here, so a word above 32767 comes out negative.
void decodeWords(AXORegionData01 &r)
{
    const auto &w = r.words;
    r.enable = flagAt(w, Enable);
    r.targetPosition = longAt(w, TargetPosition);
    r.targetSpeed = signedAt(w, TargetSpeed);
    r.targetForce = signedAt(w, TargetForce);
    r.targetAcc = signedAt(w, TargetAcc);
    r.targetDec = signedAt(w, TargetDec);
    r.moveTrigger = flagAt(w, MoveTrigger);
    r.mposUpdateMode = signedAt(w, MposUpdateMode);
    r.mposRunMode = signedAt(w, MposRunMode);
    r.mposStartSelect = signedAt(w, MposStartSelect);
    r.mposEndSelect = signedAt(w, MposEndSelect);
    r.mposResumeMode = signedAt(w, MposResumeMode);
    r.mposRunCycleNum = signedAt(w, MposRunCycleNum);
    r.mposMovementMode = signedAt(w, MposMovementMode);
    r.mposRunSelect = signedAt(w, MposRunSelect);
    r.mposRun = signedAt(w, MposRun);
    r.mposStop = signedAt(w, MposStop);
}

void decodeWords(AXORegionData02 &r)
{
    const auto &w = r.words;
    r.pidP = signedAt(w, PidP);
    r.pidI = signedAt(w, PidI);
    r.pidD = signedAt(w, PidD);
    r.pidLpf1 = signedAt(w, PidLpf1);
    r.pidLpf2 = signedAt(w, PidLpf2);
    r.pidUimax = signedAt(w, PidUimax);
    r.pidUimin = signedAt(w, PidUimin);
}

void decodeWords(AXORegionData03 &r)
{
    const auto &w = r.words;
    r.motorPosMin = longAt(w, MotorPosMin);
    r.motorPosMax = longAt(w, MotorPosMax);
    r.motorSpeedMax = signedAt(w, MotorSpeedMax);
    r.motorCurrentMax = signedAt(w, MotorCurrentMax);
    r.motorAccMax = signedAt(w, MotorAccMax);
    r.motorDecMax = signedAt(w, MotorDecMax);
    r.motorZeroDistance = longAt(w, MotorZeroDistance);
    r.motorZeroSpeed = signedAt(w, MotorZeroSpeed);
    r.motorZeroCurrent = signedAt(w, MotorZeroCurrent);
    r.motorZeroAcc = signedAt(w, MotorZeroAcc);
    r.motorZeroDec = signedAt(w, MotorZeroDec);
    r.motorZeroMode = signedAt(w, MotorZeroMode);
    r.motorZeroAuto = flagAt(w, MotorZeroAuto);
    r.motorDirection = signedAt(w, MotorDirection);
    r.motorMovementMode = signedAt(w, MotorMovementMode);
    r.motorLockRotorMode = signedAt(w, MotorLockRotorMode);
}

// ReturnZero, the timeouts, the delay and the threshold decode unsigned (0..65535), but the biases
// are signed, so a bias word of 0xFFFF is -1.
void decodeWords(AXORegionData04 &r)
{
    const auto &w = r.words;
    r.powerOffStorage = flagAt(w, PowerOffStorage);
    r.returnZero = unsignedAt(w, ReturnZero);
    r.alarmReset = flagAt(w, AlarmReset);
    r.strokeMappingMin = longAt(w, StrokeMappingMin);
    r.strokeMappingMax = longAt(w, StrokeMappingMax);
    r.posBias = signedAt(w, PosBias);
    r.forceBias = signedAt(w, ForceBias);
    r.zeroOffset = longAt(w, ZeroOffset);
    r.zeroOffsetTimeout = unsignedAt(w, ZeroOffsetTimeout);
    r.overtempThreshold = unsignedAt(w, OvertempThreshold);
    r.buildInAutoRun = flagAt(w, BuildInAutoRun);
    r.posReachedDelay = unsignedAt(w, PosReachedDelay);
    r.zeroReachedTimeout = unsignedAt(w, ZeroReachedTimeout);
}

// For each of the DigitalChannels channels, reads the four codes at the addresses funcDi, logicDi,
// funcDo and logicDo give for channel i, all unsigned.
void decodeWords(AXORegionData05 &r)
{
    const auto &w = r.words;
    r.digitalIoMode = unsignedAt(w, DigitalIoMode);
    r.diWinTime = unsignedAt(w, DiWinTime);
    r.doWinTime = unsignedAt(w, DoWinTime);
    for (int i = 0; i < DigitalChannels; ++i) {
        r.funcDi[i] = unsignedAt(w, funcDi(i));
        r.logicDi[i] = unsignedAt(w, logicDi(i));
        r.funcDo[i] = unsignedAt(w, funcDo(i));
        r.logicDo[i] = unsignedAt(w, logicDo(i));
    }
}

// Alarm flags and the two status words decode signed, so a word with its top bit set comes out
// negative.
void decodeWords(AXORegionData06 &r)
{
    const auto &w = r.words;
    r.forceReached = flagAt(w, ForceReached);
    r.positionReached = flagAt(w, PositionReached);
    r.speedReached = flagAt(w, SpeedReached);
    r.gripperReady = flagAt(w, GripperReady);
    r.currentCycleNum = signedAt(w, CurrentCycleNum);
    r.currentSelectNum = signedAt(w, CurrentSelectNum);
    r.currentPosition = longAt(w, CurrentPosition);
    r.currentSpeed = signedAt(w, CurrentSpeed);
    r.currentCurrent = signedAt(w, CurrentCurrent);
    r.currentStroke = longAt(w, CurrentStroke);
    r.status0F = signedAt(w, Status0F);
    r.status10 = signedAt(w, Status10);
    r.currentTemperature = signedAt(w, CurrentTemperature);
    r.alarmFlags = signedAt(w, AlarmFlags);
    r.powerOffStorageState = flagAt(w, PowerOffStorageState);
}

void decodeWords(AXORegionData07 &r)
{
    const auto &w = r.words;
    r.configSlaveId = signedAt(w, ConfigSlaveId);
    r.configBaud = unsignedAt(w, ConfigBaud);
    r.configDataFormat = unsignedAt(w, ConfigDataFormat);
    r.configResponseCycle = signedAt(w, ConfigResponseCycle);
}

// The product id goes through spliceStr with the whole field size as the limit, relying on the
// exact size asserted above.
void decodeWords(AXORegionData08 &r)
{
    const auto &w = r.words;
    textAt(w, DriverVersion, DriverVersionWords, r.driverVersion);
    textAt(w, HardwareVersion, HardwareVersionWords, r.hardwareVersion);
    textAt(w, ProductModel, ProductModelWords, r.productModel);
    AXOProtocol::spliceStr(w, offsetOf(ProductId), ProductIdWords, r.productId, int(sizeof(r.productId)));
}

void decodeWords(AXORegionData20 &r)
{
    const auto &w = r.words;
    r.flag1 = flagAt(w, Flag1);
    r.flag2 = flagAt(w, Flag2);
    r.flag3 = flagAt(w, Flag3);
}

// regionOf has already matched here, so the region check inside storeRegionWords passes, and the
// call only copies the words that fit and re-decodes the record. An address outside the nine
// regions returns null and changes nothing.
AXORegionData *RegionRecords::store(int address, const unsigned short *words, int count)
{
    switch (regionOf(address)) {
    case Region::Motion:
        storeRegionWords(motion, address, words, count);
        return &motion;
    case Region::Pid:
        storeRegionWords(pid, address, words, count);
        return &pid;
    case Region::Motor:
        storeRegionWords(motor, address, words, count);
        return &motor;
    case Region::Commands:
        storeRegionWords(commands, address, words, count);
        return &commands;
    case Region::DigitalIo:
        storeRegionWords(digitalIo, address, words, count);
        return &digitalIo;
    case Region::Status:
        storeRegionWords(status, address, words, count);
        return &status;
    case Region::Serial:
        storeRegionWords(serial, address, words, count);
        return &serial;
    case Region::Identity:
        storeRegionWords(identity, address, words, count);
        return &identity;
    case Region::Flags:
        storeRegionWords(flags, address, words, count);
        return &flags;
    default:
        return nullptr;
    }
}

// The region number decides which record type the pointer is read as, so it must be the region the
// record belongs to. A null record or an unknown region gives an empty vector.
QVector<quint16> recordWords(int region, const AXORegionData *record)
{
    if (!record)
        return {};
    switch (region) {
    case Region::Motion:
        return wordsOf<AXORegionData01>(record);
    case Region::Pid:
        return wordsOf<AXORegionData02>(record);
    case Region::Motor:
        return wordsOf<AXORegionData03>(record);
    case Region::Commands:
        return wordsOf<AXORegionData04>(record);
    case Region::DigitalIo:
        return wordsOf<AXORegionData05>(record);
    case Region::Status:
        return wordsOf<AXORegionData06>(record);
    case Region::Serial:
        return wordsOf<AXORegionData07>(record);
    case Region::Identity:
        return wordsOf<AXORegionData08>(record);
    case Region::Flags:
        return wordsOf<AXORegionData20>(record);
    default:
        return {};
    }
}
