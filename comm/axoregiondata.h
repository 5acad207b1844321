#pragma once

#include "registermap.h"
#include "wirehub_global.h"

// One record per register region: the last word read at every offset of the
// region plus the values decoded from those words. AXOProtocol owns one
// record of each kind and fills it; the records themselves hold no logic.
//
// The worker thread decodes into AXOProtocol's records under the region's
// lock while other threads may be looking at them. Any other thread takes a
// copy under that lock (AXOProtocol::copyRecord), lets go, and works on the
// copy: no widget, SQL or socket work with a region's lock held, and never a
// second lock of the same region. A receiver that keeps records of its own,
// decoded from the words of each read (regionrecords.h), needs no lock.

class WIREHUB_EXPORT AXORegionData
{
public:
    AXORegionData() = default;
    AXORegionData(const AXORegionData &) = default;
    AXORegionData &operator=(const AXORegionData &) = default;
    virtual ~AXORegionData();
};

// Region 1: motion block, multi-position settings and the 16 points. The points
// have no decoded fields; read them from words.
class WIREHUB_EXPORT AXORegionData01 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Motion;

    unsigned short words[RegisterMap::MotionWords] {};

    bool enable = false;
    int targetPosition = 0;
    int targetSpeed = 0;
    int targetForce = 0;
    int targetAcc = 0;
    int targetDec = 0;
    bool moveTrigger = false;
    int mposUpdateMode = 0;
    int mposRunMode = 0;
    int mposStartSelect = 1;
    int mposEndSelect = 2;
    int mposResumeMode = 0;
    int mposRunCycleNum = 0;
    int mposMovementMode = 0;
    int mposRunSelect = 1;
    int mposRun = 0;
    int mposStop = 0;
    int reserved[12] {}; // never decoded
};

// Region 2: PID.
class WIREHUB_EXPORT AXORegionData02 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Pid;

    unsigned short words[RegisterMap::PidWords] {};

    int pidP = 0;
    int pidI = 0;
    int pidD = 0;
    int pidLpf1 = 0;
    int pidLpf2 = 0;
    int pidUimax = 0;
    int pidUimin = 0;
};

// Region 3: motor limits, homing, motor modes.
class WIREHUB_EXPORT AXORegionData03 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Motor;

    unsigned short words[RegisterMap::RegionWords] {};

    int motorPosMin = 0;
    int motorPosMax = 0;
    int motorSpeedMax = 0;
    int motorCurrentMax = 0;
    int motorAccMax = 0;
    int motorDecMax = 0;
    int motorZeroDistance = 0;
    int motorZeroSpeed = 0;
    int motorZeroCurrent = 0;
    int motorZeroAcc = 0;
    int motorZeroDec = 0;
    int motorZeroMode = 0;
    bool motorZeroAuto = false;
    int motorDirection = 0;
    int motorMovementMode = 0;
    int motorLockRotorMode = 0;
};

// Region 4: commands, stroke mapping, biases, offsets, thresholds.
class WIREHUB_EXPORT AXORegionData04 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Commands;

    unsigned short words[RegisterMap::RegionWords] {};

    bool powerOffStorage = false;
    int returnZero = 0;
    bool alarmReset = false;
    int strokeMappingMin = 0;
    int strokeMappingMax = 0;
    int posBias = 0;
    int forceBias = 0;
    int zeroOffset = 0;
    int zeroOffsetTimeout = 0;
    int overtempThreshold = 0;
    bool buildInAutoRun = false;
    int posReachedDelay = 0;
    int zeroReachedTimeout = 0;
};

// Region 5: digital inputs and outputs.
class WIREHUB_EXPORT AXORegionData05 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::DigitalIo;

    unsigned short words[RegisterMap::RegionWords] {};

    int digitalIoMode = 0;
    int diWinTime = 0;
    int doWinTime = 0;
    int funcDi[RegisterMap::DigitalChannels] {};
    int logicDi[RegisterMap::DigitalChannels] {};
    int funcDo[RegisterMap::DigitalChannels] {};
    int logicDo[RegisterMap::DigitalChannels] {};
};

// Region 6: live status.
class WIREHUB_EXPORT AXORegionData06 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Status;

    unsigned short words[RegisterMap::RegionWords] {};

    bool forceReached = false;
    bool positionReached = false;
    bool speedReached = false;
    bool gripperReady = false;
    int currentCycleNum = 0;
    int currentSelectNum = 0;
    int currentPosition = 0;
    int currentSpeed = 0;
    int currentCurrent = 0;
    int currentStroke = 0;
    int status0F = 0;
    int status10 = 0;
    int currentTemperature = 0;
    int alarmFlags = 0;
    bool powerOffStorageState = false;
};

// Region 7: the drive's own serial settings.
class WIREHUB_EXPORT AXORegionData07 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Serial;

    unsigned short words[RegisterMap::RegionWords] {};

    int configSlaveId = 1;
    int configBaud = 6;
    int configDataFormat = 1;
    int configResponseCycle = 20;
};

// Region 8: identity texts. Each array is longer than its text so that a
// terminator always follows.
class WIREHUB_EXPORT AXORegionData08 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Identity;

    unsigned short words[RegisterMap::RegionWords] {};

    char driverVersion[16] {};
    char hardwareVersion[16] {};
    char productModel[32] {};
    char productId[33] {};
};

// Region 20: three flags.
class WIREHUB_EXPORT AXORegionData20 : public AXORegionData
{
public:
    static constexpr int RegionNumber = RegisterMap::Region::Flags;

    unsigned short words[RegisterMap::RegionWords] {};

    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
};
