#pragma once

// The drive's holding registers: addresses, widths, read and write blocks,
// value codes and alarm bits. Every module names registers through this
// header instead of writing bare numbers.
//
// An address is region * 256 + offset (0xRROO) and goes on the wire unchanged.
// Multi-word values put the high word at the lower address; texts carry two
// characters per register, the first in the high byte.

#include <cstdint>

namespace RegisterMap {

using Address = int;

constexpr int regionOf(Address address)
{
    return (address >> 8) & 0xFF;
}
constexpr int offsetOf(Address address)
{
    return address & 0xFF;
}
constexpr Address addressOf(int region, int offset)
{
    return region * 256 + offset;
}

// ---- Regions and the size of the record kept for each ----------------------

namespace Region {
constexpr int Motion = 1; // enable, move block, multi-position settings, 16 points
constexpr int Pid = 2;
constexpr int Motor = 3; // limits, homing, motor modes
constexpr int Commands = 4; // store, homing, alarm reset, stroke mapping, biases, offsets
constexpr int DigitalIo = 5;
constexpr int Status = 6; // live status, read only
constexpr int Serial = 7; // the drive's own serial settings
constexpr int Identity = 8;
constexpr int Flags = 20;
constexpr int System = 0x20; // write-only commands, no record
} // namespace Region

// Number of words each region record keeps; words past these are dropped.
constexpr int MotionWords = 150;
constexpr int PidWords = 16;
constexpr int RegionWords = 128;

constexpr int wordsOfRegion(int region)
{
    switch (region) {
    case Region::Motion:
        return MotionWords;
    case Region::Pid:
        return PidWords;
    case Region::Motor:
    case Region::Commands:
    case Region::DigitalIo:
    case Region::Status:
    case Region::Serial:
    case Region::Identity:
    case Region::Flags:
        return RegionWords;
    default:
        return 0;
    }
}

// ---- Region 1: motion and multi-position -----------------------------------

constexpr Address Enable = 0x0100;
constexpr Address TargetPosition = 0x0102; // int32, 0.01 mm
constexpr Address TargetSpeed = 0x0104; // percent
constexpr Address TargetForce = 0x0105; // percent
constexpr Address TargetAcc = 0x0106; // percent
constexpr Address TargetDec = 0x0107; // percent
constexpr Address MoveTrigger = 0x0108; // write 1
constexpr Address MposUpdateMode = 0x010F;
constexpr Address MposRunMode = 0x0110;
constexpr Address MposStartSelect = 0x0111;
constexpr Address MposEndSelect = 0x0112;
constexpr Address MposResumeMode = 0x0113;
constexpr Address MposRunCycleNum = 0x0114;
constexpr Address MposMovementMode = 0x0115;
constexpr Address MposRunSelect = 0x0116;
constexpr Address MposRun = 0x0117; // write 1
constexpr Address MposStop = 0x0118; // write 1

// The move block: position high, position low, speed, force, acc, dec, trigger.
constexpr Address MoveBlock = TargetPosition;
constexpr int MoveBlockWords = 7;

// The 16 points, 7 registers each, from 0x0119 to 0x0188.
constexpr int PointCount = 16;
constexpr int PointWords = 7;
constexpr Address PointsStart = 0x0119;
constexpr Address PointsEnd = PointsStart + PointCount * PointWords - 1;

namespace PointField {
constexpr int Position = 0; // int32, 0.01 mm (two registers)
constexpr int Speed = 2; // percent
constexpr int Force = 3; // percent
constexpr int Acc = 4; // percent
constexpr int Dec = 5; // percent
constexpr int Wait = 6; // milliseconds, u16
} // namespace PointField

// point is 0..15
constexpr Address pointAddress(int point, int field = PointField::Position)
{
    return PointsStart + PointWords * point + field;
}

// ---- Region 2: PID (all int16) ----------------------------------------------

constexpr Address PidP = 0x0200;
constexpr Address PidI = 0x0201;
constexpr Address PidD = 0x0202;
constexpr Address PidLpf1 = 0x0203;
constexpr Address PidLpf2 = 0x0204;
constexpr Address PidUimax = 0x0205;
constexpr Address PidUimin = 0x0206;
constexpr int PidBlockWords = 7;

// ---- Region 3: motor limits, homing, motor modes ----------------------------

constexpr Address MotorPosMin = 0x0301; // int32, 1/200 rev
constexpr Address MotorPosMax = 0x0303; // int32, 1/200 rev
constexpr Address MotorSpeedMax = 0x0305; // 1/200 r/s, 1..10000
constexpr Address MotorCurrentMax = 0x0306; // mA, 1..2000
constexpr Address MotorAccMax = 0x0307; // 1/200 r/s^2, 1..10000
constexpr Address MotorDecMax = 0x0308; // 1/200 r/s^2, 1..10000
constexpr Address MotorZeroDistance = 0x0309; // int32, 1/200 rev
constexpr Address MotorZeroSpeed = 0x030B;
constexpr Address MotorZeroCurrent = 0x030C;
constexpr Address MotorZeroAcc = 0x030D;
constexpr Address MotorZeroDec = 0x030E;
constexpr Address MotorZeroMode = 0x030F;
constexpr Address MotorZeroAuto = 0x0310;
constexpr Address MotorDirection = 0x0311;
constexpr Address MotorMovementMode = 0x0313;
constexpr Address MotorLockRotorMode = 0x0314;

// min high, min low, max high, max low, speed max, current max, acc max, dec max
constexpr Address MotorLimitBlock = MotorPosMin;
constexpr int MotorLimitBlockWords = 8;
// distance high, distance low, speed, current, acc, dec
constexpr Address HomingBlock = MotorZeroDistance;
constexpr int HomingBlockWords = 6;

// ---- Region 4: commands and parameters --------------------------------------

constexpr Address PowerOffStorage = 0x0401; // write 1, single-register write
constexpr Address ReturnZero = 0x0402; // write 1, single-register write
constexpr Address AlarmReset = 0x0403; // write 1
constexpr Address StrokeMappingMin = 0x0404; // int32, 0.01 mm
constexpr Address StrokeMappingMax = 0x0406; // int32, 0.01 mm
constexpr Address PosBias = 0x0409; // percent
constexpr Address ForceBias = 0x040A; // percent
constexpr Address ZeroOffset = 0x040D; // int32, 0.01 mm
constexpr Address ZeroOffsetTimeout = 0x040F; // ms
constexpr Address OvertempThreshold = 0x0411; // degrees C
constexpr Address BuildInAutoRun = 0x0420;
constexpr Address PosReachedDelay = 0x0422; // ms, 20..5000
constexpr Address ReachedPadding = 0x0423; // always written as 0
constexpr Address ZeroReachedTimeout = 0x0424; // ms, 20..5000

constexpr Address StrokeMappingBlock = StrokeMappingMin;
constexpr int StrokeMappingBlockWords = 4;
constexpr Address BiasBlock = PosBias;
constexpr int BiasBlockWords = 2;
constexpr Address OffsetBlock = ZeroOffset;
constexpr int OffsetBlockWords = 3;
constexpr Address ReachedBlock = PosReachedDelay;
constexpr int ReachedBlockWords = 3;

constexpr int StrokeLimit = 200000; // +-2000.00 mm

// ---- Region 5: digital I/O (all u16) -----------------------------------------

constexpr int DigitalChannels = 8;
constexpr Address DigitalIoMode = 0x0500;
constexpr Address DiWinTime = 0x0501; // ms, 10..1000
constexpr Address DoWinTime = 0x0502; // ms, 50..1000
constexpr Address FuncDiStart = 0x0510;
constexpr Address FuncDoStart = 0x0520;

constexpr Address funcDi(int channel)
{
    return FuncDiStart + 2 * channel;
}
constexpr Address logicDi(int channel)
{
    return FuncDiStart + 2 * channel + 1;
}
constexpr Address funcDo(int channel)
{
    return FuncDoStart + 2 * channel;
}
constexpr Address logicDo(int channel)
{
    return FuncDoStart + 2 * channel + 1;
}

constexpr Address WinTimeBlock = DiWinTime;
constexpr int WinTimeBlockWords = 2;

// ---- Region 6: live status (read only) ---------------------------------------

constexpr Address ForceReached = 0x0601;
constexpr Address PositionReached = 0x0602;
constexpr Address SpeedReached = 0x0603;
constexpr Address GripperReady = 0x0604;
constexpr Address CurrentCycleNum = 0x0606;
constexpr Address CurrentSelectNum = 0x0607;
constexpr Address CurrentPosition = 0x0609; // int32, 1/200 rev
constexpr Address CurrentSpeed = 0x060B; // 1/200 r/s
constexpr Address CurrentCurrent = 0x060C; // mA
constexpr Address CurrentStroke = 0x060D; // int32, 0.01 mm
constexpr Address Status0F = 0x060F;
constexpr Address Status10 = 0x0610;
constexpr Address CurrentTemperature = 0x0611; // 0.1 degrees C
constexpr Address AlarmFlags = 0x0612;
constexpr Address PowerOffStorageState = 0x0614;

namespace Alarm {
constexpr std::uint16_t OverTemperature = 1u << 0;
constexpr std::uint16_t LockedRotor = 1u << 1;
constexpr std::uint16_t OverSpeed = 1u << 2;
constexpr std::uint16_t InitFailure = 1u << 3;
constexpr std::uint16_t OverLimit = 1u << 4;
constexpr std::uint16_t Falling = 1u << 5;
constexpr int Count = 6;
} // namespace Alarm

// ---- Region 7: the drive's serial settings ------------------------------------

constexpr Address ConfigSlaveId = 0x0701; // 1..255
constexpr Address ConfigBaud = 0x0702; // baud code
constexpr Address ConfigDataFormat = 0x0703; // frame format code
constexpr Address ConfigResponseCycle = 0x0704; // 10..10000

constexpr Address SerialSetBlock = ConfigSlaveId;
constexpr int SerialSetBlockWords = 2;

// ---- Region 8: identity ---------------------------------------------------------

constexpr Address DriverVersion = 0x0801; // text, 3 registers
constexpr int DriverVersionWords = 3;
constexpr Address ProductModel = 0x0804; // text, 10 registers, written in full
constexpr int ProductModelWords = 10;
constexpr Address ProductId = 0x0810; // hex text, 8 registers
constexpr int ProductIdWords = 8;
constexpr Address HardwareVersion = 0x0820; // text, 5 registers, written in full
constexpr int HardwareVersionWords = 5;

// ---- Region 20: flags, never used by the program ---------------------------------

constexpr Address Flag1 = 0x1401;
constexpr Address Flag2 = 0x1403;
constexpr Address Flag3 = 0x1405;

// ---- System commands (write only, no record) --------------------------------------

constexpr Address Restart = 0x2001; // multiple-register write, no read-back
constexpr Address Calibrate = 0x2003; // single-register write
constexpr Address RestoreFactory = 0x2005; // single-register write

// ---- Read blocks the program issues -----------------------------------------------

struct Block
{
    Address address;
    int count;
};

constexpr Block IdentityRead { 0x0800, 48 };
constexpr Block MotionRead { 0x0100, 150 };
constexpr Block PidRead { 0x0200, 16 };
constexpr Block MotorRead { 0x0300, 32 };
constexpr Block CommandsRead { 0x0400, 48 };
constexpr Block DigitalIoRead { 0x0500, 48 };
constexpr Block SerialRead { 0x0700, 48 };
constexpr Block SerialRefreshRead { 0x0700, 16 };
constexpr Block StatusRead { 0x0600, 32 };

// The reads that follow a successful connect, in this order.
constexpr Block ConnectReads[]
    = { IdentityRead, MotionRead, PidRead, MotorRead, CommandsRead, DigitalIoRead, SerialRead };

// ---- Modbus request limits --------------------------------------------------------

constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteRegisters = 123;
constexpr int MaxWriteAndReadWriteRegisters = 121;

// ---- Value codes ----------------------------------------------------------------------
// The names the codes show live in the parameter table (parametertable.h).

// Baud codes of 0x0702, index = code.
constexpr int BaudRates[] = { 2400, 4800, 9600, 19200, 38400, 57600, 115200 };

struct DataFormat
{
    char parity;
    int dataBits;
    int stopBits;
};
// Frame format codes of 0x0703, index = code.
constexpr DataFormat DataFormats[] = { { 'N', 8, 2 }, { 'N', 8, 1 }, { 'O', 8, 1 }, { 'E', 8, 1 } };

} // namespace RegisterMap
