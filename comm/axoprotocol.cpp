#include "axoprotocol.h"

#include "wirehublogging.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

using namespace RegisterMap;

namespace {

static_assert(sizeof(AXORegionData08::driverVersion) > 2 * DriverVersionWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::hardwareVersion) > 2 * HardwareVersionWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::productModel) > 2 * ProductModelWords, "no room for terminator");
static_assert(sizeof(AXORegionData08::productId) == 4 * ProductIdWords + 1, "id is 32 digits and terminator");

std::uint32_t join32(const unsigned short *words)
{
    return (std::uint32_t(words[0]) << 16) | words[1];
}

void split32(std::uint32_t bits, unsigned short *out)
{
    out[0] = static_cast<unsigned short>(bits >> 16);
    out[1] = static_cast<unsigned short>(bits & 0xFFFF);
}

template<std::size_t N> bool flagAt(const unsigned short (&words)[N], Address address)
{
    return words[offsetOf(address)] != 0;
}

template<std::size_t N> int signedAt(const unsigned short (&words)[N], Address address)
{
    return static_cast<std::int16_t>(words[offsetOf(address)]);
}

template<std::size_t N> int unsignedAt(const unsigned short (&words)[N], Address address)
{
    return words[offsetOf(address)];
}

template<std::size_t N> int longAt(const unsigned short (&words)[N], Address address)
{
    static_assert(N >= 2, "a long needs two words");
    return AXOProtocol::getLongABCD(words + offsetOf(address));
}

template<std::size_t W, std::size_t C>
void textAt(const unsigned short (&words)[W], Address address, int count, char (&out)[C])
{
    // Cleared first so the bytes after the text are zero whatever was there.
    std::memset(out, 0, C);
    AXOProtocol::ascii2Str(words, offsetOf(address), count, out, int(C) - 1);
}

void decode(AXORegionData01 &r)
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

void decode(AXORegionData02 &r)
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

void decode(AXORegionData03 &r)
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

void decode(AXORegionData04 &r)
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

void decode(AXORegionData05 &r)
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

void decode(AXORegionData06 &r)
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

void decode(AXORegionData07 &r)
{
    const auto &w = r.words;
    r.configSlaveId = signedAt(w, ConfigSlaveId);
    r.configBaud = unsignedAt(w, ConfigBaud);
    r.configDataFormat = unsignedAt(w, ConfigDataFormat);
    r.configResponseCycle = signedAt(w, ConfigResponseCycle);
}

void decode(AXORegionData08 &r)
{
    const auto &w = r.words;
    textAt(w, DriverVersion, DriverVersionWords, r.driverVersion);
    textAt(w, HardwareVersion, HardwareVersionWords, r.hardwareVersion);
    textAt(w, ProductModel, ProductModelWords, r.productModel);
    AXOProtocol::spliceStr(w, offsetOf(ProductId), ProductIdWords, r.productId, int(sizeof(r.productId)));
}

void decode(AXORegionData20 &r)
{
    const auto &w = r.words;
    r.flag1 = flagAt(w, Flag1);
    r.flag2 = flagAt(w, Flag2);
    r.flag3 = flagAt(w, Flag3);
}

template<class Record>
AXORegionData *storeAndDecode(Record &record, int offset, int count, const unsigned short *words)
{
    const int size = int(std::size(record.words));
    if (words && count > 0 && offset >= 0 && offset < size) {
        const int stored = std::min(count, size - offset);
        std::copy(words, words + stored, record.words + offset);
    }
    decode(record);
    return &record;
}

int recordIndex(int region)
{
    switch (region) {
    case Region::Motion:
    case Region::Pid:
    case Region::Motor:
    case Region::Commands:
    case Region::DigitalIo:
    case Region::Status:
    case Region::Serial:
    case Region::Identity:
        return region - 1;
    case Region::Flags:
        return 8;
    default:
        return -1;
    }
}

} // namespace

AXOProtocol::AXOProtocol()
    : regionData01(new AXORegionData01)
    , regionData02(new AXORegionData02)
    , regionData03(new AXORegionData03)
    , regionData04(new AXORegionData04)
    , regionData05(new AXORegionData05)
    , regionData06(new AXORegionData06)
    , regionData07(new AXORegionData07)
    , regionData08(new AXORegionData08)
    , regionData20(new AXORegionData20)
{
}

AXOProtocol::~AXOProtocol()
{
    delete regionData01;
    delete regionData02;
    delete regionData03;
    delete regionData04;
    delete regionData05;
    delete regionData06;
    delete regionData07;
    delete regionData08;
    delete regionData20;
}

int AXOProtocol::getLongABCD(const unsigned short *words)
{
    if (!words)
        return 0;
    return static_cast<std::int32_t>(join32(words));
}

void AXOProtocol::setLongABCD(int value, unsigned short *out)
{
    if (!out)
        return;
    split32(static_cast<std::uint32_t>(value), out);
}

float AXOProtocol::getFloatABCD(const unsigned short *words)
{
    if (!words)
        return 0.0f;
    const std::uint32_t bits = join32(words);
    float value;
    static_assert(sizeof(value) == sizeof(bits), "float is not 32 bits");
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AXOProtocol::setFloatABCD(float value, unsigned short *out)
{
    if (!out)
        return;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    split32(bits, out);
}

double AXOProtocol::getDoubleABCDEFGH(const unsigned short *words) const
{
    if (!words)
        return 0.0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 16) | words[i];
    double value;
    static_assert(sizeof(value) == sizeof(bits), "double is not 64 bits");
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AXOProtocol::setDoubleABCDEFGH(double value, unsigned short *out)
{
    if (!out)
        return;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<unsigned short>(bits & 0xFFFF);
        bits >>= 16;
    }
}

int AXOProtocol::str2Ascii(const char *text, unsigned short *out)
{
    return str2Ascii(text, out, INT_MAX);
}

int AXOProtocol::str2Ascii(const char *text, unsigned short *out, int outWords)
{
    if (!text || !out || outWords < 1)
        return 0;
    int n = 0;
    // Stops at the terminator or when out is full, whichever comes first.
    while (n < outWords && text[2 * n] != '\0') {
        const unsigned char high = static_cast<unsigned char>(text[2 * n]);
        const unsigned char low = static_cast<unsigned char>(text[2 * n + 1]);
        out[n] = static_cast<unsigned short>((high << 8) | low);
        ++n;
        if (low == 0)
            break;
    }
    return n;
}

void AXOProtocol::ascii2Str(const unsigned short *words, int index, int count, char *out)
{
    if (count > INT_MAX / 2)
        count = INT_MAX / 2;
    ascii2Str(words, index, count, out, 2 * count);
}

void AXOProtocol::ascii2Str(const unsigned short *words, int index, int count, char *out, int outSize)
{
    if (!words || !out || index < 0 || count < 1 || outSize < 1)
        return;
    const int chars = std::min(outSize, 2 * std::min(count, INT_MAX / 2));
    for (int j = 0; j < chars; ++j) {
        const unsigned short word = words[index + j / 2];
        out[j] = static_cast<char>((j & 1) ? (word & 0xFF) : (word >> 8));
    }
}

void AXOProtocol::spliceStr(const unsigned short *words, int index, int count, char *out)
{
    if (count > (INT_MAX - 1) / 4)
        count = (INT_MAX - 1) / 4;
    spliceStr(words, index, count, out, count < 1 ? 1 : 4 * count + 1);
}

void AXOProtocol::spliceStr(const unsigned short *words, int index, int count, char *out, int outSize)
{
    if (!words || !out || index < 0 || outSize < 1)
        return;
    static const char digits[] = "0123456789abcdef";
    const int whole = std::max(0, std::min(count, (outSize - 1) / 4));
    for (int i = 0; i < whole; ++i) {
        const unsigned short word = words[index + i];
        for (int d = 0; d < 4; ++d)
            out[4 * i + d] = digits[(word >> (12 - 4 * d)) & 0xF];
    }
    out[4 * whole] = '\0';
    qCDebug(lcComm) << "result" << out;
}

int AXOProtocol::getVersion() const
{
    const char *text = regionData08->driverVersion;
    int version = 0;
    for (std::size_t i = 0; i < sizeof(regionData08->driverVersion) && text[i] != '\0'; ++i) {
        if (text[i] < '0' || text[i] > '9')
            continue;
        const int digit = text[i] - '0';
        if (version > (INT_MAX - digit) / 10)
            break;
        version = version * 10 + digit;
    }
    return version;
}

char *AXOProtocol::getProductId() const
{
    return regionData08->productId;
}

AXORegionData *AXOProtocol::protocolAnalysis(int address, int count, const unsigned short *words)
{
    const int region = regionOf(address);
    const int offset = offsetOf(address);
    std::mutex *mutex = regionMutex(region);
    if (!mutex)
        return nullptr;
    const std::lock_guard<std::mutex> guard(*mutex);
    switch (region) {
    case Region::Motion:
        return storeAndDecode(*regionData01, offset, count, words);
    case Region::Pid:
        return storeAndDecode(*regionData02, offset, count, words);
    case Region::Motor:
        return storeAndDecode(*regionData03, offset, count, words);
    case Region::Commands:
        return storeAndDecode(*regionData04, offset, count, words);
    case Region::DigitalIo:
        return storeAndDecode(*regionData05, offset, count, words);
    case Region::Status:
        return storeAndDecode(*regionData06, offset, count, words);
    case Region::Serial:
        return storeAndDecode(*regionData07, offset, count, words);
    case Region::Identity:
        return storeAndDecode(*regionData08, offset, count, words);
    case Region::Flags:
        return storeAndDecode(*regionData20, offset, count, words);
    default:
        return nullptr;
    }
}

std::unique_lock<std::mutex> AXOProtocol::lockRegion(int region) const
{
    std::mutex *mutex = regionMutex(region);
    if (!mutex)
        return std::unique_lock<std::mutex>();
    return std::unique_lock<std::mutex>(*mutex);
}

std::mutex *AXOProtocol::regionMutex(int region) const
{
    const int index = recordIndex(region);
    return index < 0 ? nullptr : &m_regionMutexes[index];
}
