/*
 * Simulates one gripper drive as an image of 16-bit registers together with motion, program, alarm
 * and temperature state. Bus writes go through writeRegisters, which checks writability and
 * parameter values before storing anything and then lets onWritten react. onWritten clears each
 * command register back to 0 and starts the matching move, position program, homing, alarm reset
 * or other action. advance moves time forward: it runs the motion profile, the point program, the
 * alarm cycle and the random wander motion, and lets the temperature settle. updateStatus then
 * rewrites the status registers. Positions are kept in motor units and converted to and from
 * stroke through a linear mapping held in registers.
 */
#include "drivemodel.h"

#include "parametertable.h"
#include "registermap.h"

#include <algorithm>
#include <cmath>

namespace DriveSim {

using namespace RegisterMap;

namespace {

// One-shot command registers: onWritten resets each one to 0 after acting on it, and they are left
// out of the stored settings.
bool isCommandRegister(int address)
{
    switch (address) {
    case MoveTrigger:
    case MposRun:
    case MposStop:
    case PowerOffStorage:
    case ReturnZero:
    case AlarmReset:
    case Restart:
    case Calibrate:
    case RestoreFactory:
        return true;
    default:
        return false;
    }
}

// packed.at(i) requires encodeText to return at least `words` entries.
void putText(std::vector<std::uint16_t> &image, int address, int words, const QString &text)
{
    const QList<int> packed = Parameters::encodeText(text, words);
    for (int i = 0; i < words; ++i)
        image[static_cast<std::size_t>(address + i)] = static_cast<std::uint16_t>(packed.at(i));
}

// A delay longer than any 16-bit PosReachedDelay. reset starts reachedForMs here so the position
// counts as reached at once, and advance stops counting once it gets here, so the counter can't
// overflow.
constexpr int ForeverDelayMs = 1 << 30;

} // namespace

DriveModel::DriveModel()
    : image(AddressSpace, 0)
{
    // The image already spans the whole address space, so reg and setReg only need a bounds check.
    reset();
}

// An address is readable when it lies inside the used words of its region. The System region is
// never readable, and one unreadable address fails the whole read.
bool DriveModel::isReadable(int address)
{
    if (address < 0 || address >= AddressSpace)
        return false;
    const int region = regionOf(address);
    if (region == Region::System)
        return false;
    return offsetOf(address) < wordsOfRegion(region);
}

// Writable addresses are Enable, TargetPosition through MoveTrigger, the command registers, the
// three flags, and parameters that the table marks writable or that lie in its write block.
bool DriveModel::isWritable(int address)
{
    if (address == Enable || (address >= TargetPosition && address <= MoveTrigger)
        || isCommandRegister(address))
        return true;
    if (address == Flag1 || address == Flag2 || address == Flag3)
        return true;
    // The parameters take what the program's parameter table says they take.
    const Parameters::Parameter *parameter = Parameters::byAddress(address);
    return (parameter && parameter->writable) || Parameters::inWriteBlock(address);
}

// A count below 1 fails, so readRegisters and writeRegisters answer IllegalDataAddress for it.
bool DriveModel::rangeReadable(int address, int count)
{
    if (count < 1)
        return false;
    for (int a = address; a < address + count; ++a) {
        if (!isReadable(a))
            return false;
    }
    return true;
}

bool DriveModel::rangeWritable(int address, int count)
{
    if (count < 1)
        return false;
    for (int a = address; a < address + count; ++a) {
        if (!isWritable(a))
            return false;
    }
    return true;
}

// Zeroes every writable register and then sets the motion targets and each parameter's factory
// value, so writable words missing from the table end up 0. Motion state is not touched.
void DriveModel::restoreFactory()
{
    for (int a = 0; a < AddressSpace; ++a) {
        if (isWritable(a))
            image[static_cast<std::size_t>(a)] = 0;
    }
    setReg32(TargetPosition, 0);
    setReg(TargetSpeed, 50);
    setReg(TargetForce, 30);
    setReg(TargetAcc, 50);
    setReg(TargetDec, 50);
    for (const Parameters::Parameter &parameter : Parameters::all()) {
        // Text parameters are packed from the factory string. All others go through encode, which
        // may fill two registers.
        if (parameter.encoding == Parameters::Encoding::Text) {
            putText(image, parameter.address, parameter.words, parameter.factory.toString());
            continue;
        }
        const QList<int> words = Parameters::encode(parameter, parameter.factory.toInt());
        for (int i = 0; i < words.size(); ++i)
            setReg(parameter.address + i, static_cast<std::uint16_t>(words.at(i)));
    }
}

void DriveModel::reset()
{
    // Clearing first also resets the read-only registers that restoreFactory leaves alone.
    std::fill(image.begin(), image.end(), 0);
    restoreFactory();
    putText(image, DriverVersion, DriverVersionWords, QStringLiteral("V1.0.5"));
    const std::uint16_t productId[ProductIdWords]
        = { 0x1f8b, 0x2c40, 0x7e13, 0x0a55, 0x3d91, 0x6be2, 0x0c47, 0x58f0 };
    for (int i = 0; i < ProductIdWords; ++i)
        setReg(ProductId + i, productId[i]);

    // The jaws start at stroke 0, converted with the mapping that was just restored.
    position = strokeToMotor(0);
    speed = 0;
    target = position;
    moving = false;
    homingRun = false;
    reachedForMs = ForeverDelayMs;
    programRunning = false;
    programPoint = 0;
    programWaitMs = -1;
    programCycles = 0;
    resumePoint = 0;
    forcedAlarms = 0;
    temperature = 250;
    busyMs = 0;
    forcePct = 0;
    storeRequested = false;
    restartRequested = false;
    updateStatus();
}

std::uint16_t DriveModel::reg(int address) const
{
    // Out-of-range reads give 0 and out-of-range writes are ignored, so reg32 at the last address
    // reads 0 as its low word.
    if (address < 0 || address >= AddressSpace)
        return 0;
    return image[static_cast<std::size_t>(address)];
}

void DriveModel::setReg(int address, std::uint16_t value)
{
    if (address >= 0 && address < AddressSpace)
        image[static_cast<std::size_t>(address)] = value;
}

std::int32_t DriveModel::reg32(int address) const
{
    // The high word comes first. Example: 0x0001, 0x0002 gives 65538, and 0xFFFF, 0xFFFF gives -1.
    const std::uint32_t v = (static_cast<std::uint32_t>(reg(address)) << 16) | reg(address + 1);
    return static_cast<std::int32_t>(v);
}

void DriveModel::setReg32(int address, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    setReg(address, static_cast<std::uint16_t>(v >> 16));
    setReg(address + 1, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Returns a Modbus exception code. out receives count words only when the whole range is readable.
int DriveModel::readRegisters(int address, int count, std::uint16_t *out) const
{
    if (!rangeReadable(address, count))
        return IllegalDataAddress;
    for (int i = 0; i < count; ++i)
        out[i] = reg(address + i);
    return NoException;
}

// All or nothing: addresses and then parameter values are checked before any word is stored, and
// onWritten runs once for the whole range.
int DriveModel::writeRegisters(int address, int count, const std::uint16_t *values)
{
    if (!rangeWritable(address, count))
        return IllegalDataAddress;
    if (!valuesAccepted(address, count, values))
        return IllegalDataValue;
    for (int i = 0; i < count; ++i)
        setReg(address + i, values[i]);
    onWritten(address, count);
    return NoException;
}

bool DriveModel::valuesAccepted(int address, int count, const std::uint16_t *values) const
{
    // A write may carry one word of a long; the other comes from the image.
    const auto wordAt = [&](int a) {
        return a >= address && a < address + count ? values[a - address] : reg(a);
    };
    for (int a = address; a < address + count; ++a) {
        const Parameters::Parameter *parameter = Parameters::byAddress(a);
        // Each parameter is checked once: at its first address, or at the write's first address
        // when the write starts in the middle of it. Example: writing only word P+1 of a two-word
        // parameter at P checks the image's word P together with the new low word.
        if (!parameter || (a != parameter->address && a != address))
            continue;
        const unsigned short words[2]
            = { wordAt(parameter->address),
                parameter->words == 2 ? wordAt(parameter->address + 1) : std::uint16_t(0) };
        // The value is rebuilt from one or two words the same way the table decodes it, and is
        // then tested against the table's limits.
        const int value = Parameters::fromWords(*parameter, words);
        if (!Parameters::accepts(*parameter, value))
            return false;
    }
    return true;
}

// Linear mapping through (StrokeMappingMin, MotorPosMin) and (StrokeMappingMax, MotorPosMax),
// extended past both ends. A zero-width stroke span maps every stroke to MotorPosMin. Example:
// stroke 0..1000 on motor 0..20000 maps 250 to 5000.
double DriveModel::strokeToMotor(double stroke) const
{
    const double sMin = reg32(StrokeMappingMin);
    const double sMax = reg32(StrokeMappingMax);
    const double mMin = reg32(MotorPosMin);
    const double mMax = reg32(MotorPosMax);
    if (sMax == sMin)
        return mMin;
    return mMin + (stroke - sMin) * (mMax - mMin) / (sMax - sMin);
}

double DriveModel::motorToStroke(double motor) const
{
    const double sMin = reg32(StrokeMappingMin);
    const double sMax = reg32(StrokeMappingMax);
    const double mMin = reg32(MotorPosMin);
    const double mMax = reg32(MotorPosMax);
    if (mMax == mMin)
        return sMin;
    return sMin + (motor - mMin) * (sMax - sMin) / (mMax - mMin);
}

// Acts only on registers inside the written range. Each command register that now holds a non-zero
// value is cleared and its action runs, in this order. Enable is read first, so a single write can
// clear Enable and stop the drive before any trigger is looked at.
void DriveModel::onWritten(int address, int count)
{
    const auto covers = [&](int a) {
        return a >= address && a < address + count;
    };
    const bool enabled = reg(Enable) != 0;

    // Clearing Enable stops the motion and the program at once.
    if (covers(Enable) && !enabled) {
        stopMotion();
        programRunning = false;
    }
    if (covers(MoveTrigger) && reg(MoveTrigger) != 0) {
        setReg(MoveTrigger, 0);
        // A direct move ends any running program.
        programRunning = false;
        startMove(reg32(TargetPosition), static_cast<std::int16_t>(reg(TargetSpeed)),
                  static_cast<std::int16_t>(reg(TargetForce)), static_cast<std::int16_t>(reg(TargetAcc)),
                  static_cast<std::int16_t>(reg(TargetDec)));
    }
    if (covers(MposRun) && reg(MposRun) != 0) {
        setReg(MposRun, 0);
        startProgram();
    }
    if (covers(MposStop) && reg(MposStop) != 0) {
        setReg(MposStop, 0);
        // Stopping remembers the current point, so a later MposRun resumes there when
        // MposResumeMode is 0.
        if (programRunning)
            resumePoint = programPoint;
        programRunning = false;
        stopMotion();
    }
    if (covers(PowerOffStorage) && reg(PowerOffStorage) != 0) {
        setReg(PowerOffStorage, 0);
        setReg(PowerOffStorageState, 1);
        // The model only sets storeRequested and PowerOffStorageState to 1; it saves nothing
        // itself.
        storeRequested = true;
    }
    if (covers(ReturnZero) && reg(ReturnZero) != 0) {
        setReg(ReturnZero, 0);
        programRunning = false;
        // Homing skips startMove and its stroke clamp. It drives to MotorPosMin +
        // MotorZeroDistance in motor units, with the homing speed and ramps used as raw values of
        // at least 1, not as percentages. Its force is the homing current as a share of
        // MotorCurrentMax: 300 of 1000 gives 30.
        if (enabled && reg(AlarmFlags) == 0) {
            const double home = reg32(MotorPosMin) + reg32(MotorZeroDistance);
            target = home;
            cruise = std::max(1, static_cast<int>(static_cast<std::int16_t>(reg(MotorZeroSpeed))));
            acc = std::max(1, static_cast<int>(static_cast<std::int16_t>(reg(MotorZeroAcc))));
            dec = std::max(1, static_cast<int>(static_cast<std::int16_t>(reg(MotorZeroDec))));
            const int currentMax
                = std::max(1, static_cast<int>(static_cast<std::int16_t>(reg(MotorCurrentMax))));
            forcePct
                = std::clamp(static_cast<std::int16_t>(reg(MotorZeroCurrent)) * 100 / currentMax, 0, 100);
            moving = true;
            homingRun = true;
            reachedForMs = 0;
        }
    }
    if (covers(AlarmReset) && reg(AlarmReset) != 0) {
        setReg(AlarmReset, 0);
        // The forced bits are cleared too. updateStatus at the end sets over-temperature and
        // raised cycle bits again if they still apply.
        forcedAlarms = 0;
        setReg(AlarmFlags, 0);
    }
    if (covers(Restart) && reg(Restart) != 0) {
        setReg(Restart, 0);
        restartRequested = true;
    }
    if (covers(Calibrate) && reg(Calibrate) != 0) {
        setReg(Calibrate, 0);
        // Calibration only keeps the drive busy for 500 ms, which holds GripperReady at 0 and
        // pauses wander.
        busyMs = 500;
    }
    if (covers(RestoreFactory) && reg(RestoreFactory) != 0) {
        setReg(RestoreFactory, 0);
        stopMotion();
        programRunning = false;
        restoreFactory();
    }
    updateStatus();
}

// Ignored while the drive is disabled or alarmed. The target is clamped into the mapped stroke
// span, and speed and ramps are percentages (1..100) of the motor maxima, never below 1 unit.
// Example: 50 percent of MotorSpeedMax 3000 cruises at 1500.
void DriveModel::startMove(std::int32_t targetStroke, int speedPct, int force, int accPct, int decPct,
                           bool homing)
{
    if (reg(Enable) == 0 || reg(AlarmFlags) != 0)
        return;
    const std::int32_t sMin = std::min(reg32(StrokeMappingMin), reg32(StrokeMappingMax));
    const std::int32_t sMax = std::max(reg32(StrokeMappingMin), reg32(StrokeMappingMax));
    const double stroke = std::clamp(targetStroke, sMin, sMax);
    const auto scaled = [](int pct, int maximum) {
        return std::max(1.0, std::clamp(pct, 1, 100) * static_cast<double>(maximum) / 100.0);
    };
    target = strokeToMotor(stroke);
    cruise = scaled(speedPct, static_cast<std::int16_t>(reg(MotorSpeedMax)));
    acc = scaled(accPct, static_cast<std::int16_t>(reg(MotorAccMax)));
    dec = scaled(decPct, static_cast<std::int16_t>(reg(MotorDecMax)));
    forcePct = std::clamp(force, 0, 100);
    moving = true;
    homingRun = homing;
    reachedForMs = 0;
}

// Stops instantly, with no braking ramp, and makes the current position the target.
void DriveModel::stopMotion()
{
    moving = false;
    homingRun = false;
    speed = 0;
    target = position;
}

// Mode 2 runs only the point in MposRunSelect. Other modes start at MposStartSelect, or at the
// remembered stop point when MposResumeMode is 0, and reset the cycle count only when not
// resuming.
void DriveModel::startProgram()
{
    if (reg(Enable) == 0 || reg(AlarmFlags) != 0)
        return;
    const int mode = static_cast<std::int16_t>(reg(MposRunMode));
    programRunning = true;
    programWaitMs = -1;
    if (mode == 2) {
        startPoint(
            std::clamp(static_cast<int>(static_cast<std::int16_t>(reg(MposRunSelect))), 1, PointCount));
        return;
    }
    const int first
        = std::clamp(static_cast<int>(static_cast<std::int16_t>(reg(MposStartSelect))), 1, PointCount);
    const bool resume = reg(MposResumeMode) == 0 && resumePoint >= 1;
    if (!resume)
        programCycles = 0;
    setReg(CurrentCycleNum, static_cast<std::uint16_t>(programCycles));
    startPoint(resume ? resumePoint : first);
    // A resume point is used only once.
    resumePoint = 0;
}

// Points are numbered from 1, while pointAddress takes the 0-based index. With MposMovementMode 1
// the point's stroke is added to the current stroke. If startMove refuses the move, the program
// ends.
void DriveModel::startPoint(int point)
{
    programPoint = point;
    programWaitMs = -1;
    setReg(CurrentSelectNum, static_cast<std::uint16_t>(point));
    const int k = point - 1;
    std::int32_t stroke = reg32(pointAddress(k));
    if (reg(MposMovementMode) == 1)
        stroke += static_cast<std::int32_t>(std::lround(motorToStroke(position)));
    startMove(stroke, static_cast<std::int16_t>(reg(pointAddress(k, PointField::Speed))),
              static_cast<std::int16_t>(reg(pointAddress(k, PointField::Force))),
              static_cast<std::int16_t>(reg(pointAddress(k, PointField::Acc))),
              static_cast<std::int16_t>(reg(pointAddress(k, PointField::Dec))));
    if (!moving)
        programRunning = false;
}

// Runs only between moves. The first call after a move ends loads the point's wait, later calls
// count it down, and at 0 the next point starts. Example: a wait of 100 with 10 ms steps takes one
// loading call and then ten calls.
void DriveModel::programStep(int dtMs)
{
    if (!programRunning || moving)
        return;
    if (programWaitMs < 0) {
        programWaitMs = reg(pointAddress(programPoint - 1, PointField::Wait));
        return;
    }
    programWaitMs -= dtMs;
    if (programWaitMs > 0)
        return;

    const int mode = static_cast<std::int16_t>(reg(MposRunMode));
    // Mode 2 has a single point, so it ends after that point's wait.
    if (mode == 2) {
        programRunning = false;
        return;
    }
    const int first
        = std::clamp(static_cast<int>(static_cast<std::int16_t>(reg(MposStartSelect))), 1, PointCount);
    const int last
        = std::clamp(static_cast<int>(static_cast<std::int16_t>(reg(MposEndSelect))), 1, PointCount);
    // At the end point a cycle is counted. Mode 0 stops after one pass; other modes stop once
    // MposRunCycleNum is reached, or else loop back to the first point.
    if (programPoint == last) {
        ++programCycles;
        setReg(CurrentCycleNum, static_cast<std::uint16_t>(programCycles));
        const int cycles = static_cast<std::int16_t>(reg(MposRunCycleNum));
        // Cycle mode with a count of 0 runs until stopped.
        if (mode == 0 || (cycles > 0 && programCycles >= cycles)) {
            programRunning = false;
            return;
        }
        startPoint(first);
        return;
    }
    // Points step towards the end point, and downwards when it is below the start: start 5 and end
    // 2 run 5, 4, 3, 2.
    startPoint(programPoint + (last >= first ? 1 : -1));
}

// The order matters. Alarms stop the motion before the profile runs, acceleration is taken from
// this step's speed change, and the program and wander start new moves only after the current one
// has settled.
void DriveModel::advance(int dtMs)
{
    if (dtMs <= 0)
        return;
    const double dt = dtMs / 1000.0;
    if (busyMs > 0)
        busyMs = std::max(0, busyMs - dtMs);

    if (reg(AlarmFlags) != 0 && moving) {
        stopMotion();
        programRunning = false;
    }

    alarmCycleStep(dtMs);
    const double speedBefore = speed;
    if (moving) {
        const double remaining = std::abs(target - position);
        const double direction = target >= position ? 1.0 : -1.0;
        // Speed pointing away from the target counts as 0, so a reversal ramps up again from
        // standstill.
        const double v = speed * direction > 0 ? std::abs(speed) : 0.0;
        // The fastest speed from which the drive can still stop at the target.
        const double stopping = std::sqrt(2.0 * dec * remaining);
        // The next speed is the least of cruise, the ramped-up speed and the speed from which the
        // drive can still stop in time. Example: dec 1000 with 50 units left limits it to
        // sqrt(100000), about 316.
        const double next = std::min({ cruise, v + acc * dt, stopping });
        const double stepLength = next * dt;
        // The jaws snap onto the target when this step would reach it or less than half a unit
        // remains, and the reached timer starts from 0.
        if (stepLength >= remaining || remaining < 0.5) {
            position = target;
            speed = 0;
            moving = false;
            homingRun = false;
            reachedForMs = 0;
        } else {
            position += direction * stepLength;
            speed = direction * next;
        }
    } else if (reachedForMs < ForeverDelayMs) {
        reachedForMs += dtMs;
    }

    // Acceleration is per second over this step. updateStatus uses it for the current drawn while
    // wandering.
    acceleration = (speed - speedBefore) / dt;
    programStep(dtMs);
    wanderStep(dtMs);

    // Temperature settles towards a value that grows with the current.
    const double current = static_cast<std::int16_t>(reg(CurrentCurrent));
    // The temperature, in tenths, closes dt/30 of its gap to 250 + current/20 on each step.
    // Example: a current of 1000 settles at 300.
    const double settle = 250.0 + current / 20.0;
    temperature += (settle - temperature) * std::min(1.0, dt / 30.0);
    updateStatus();
}

void DriveModel::setAlarmBits(std::uint16_t bits)
{
    // The kept forced bits are replaced, but earlier bits stay in AlarmFlags until an alarm reset.
    forcedAlarms = bits;
    setReg(AlarmFlags, static_cast<std::uint16_t>(reg(AlarmFlags) | bits));
    updateStatus();
}

void DriveModel::setAlarmCycle(std::uint16_t bits, int onMs, int offMs)
{
    // Ending a raised phase removes the old cycle bits and keeps the forced bits. A non-zero cycle
    // starts raised, bits 0 turns cycling off, and both times are at least 1 ms.
    if (cycleRaised)
        setReg(AlarmFlags, static_cast<std::uint16_t>((reg(AlarmFlags) & ~cycleBits) | forcedAlarms));
    cycleBits = bits;
    cycleOnMs = std::max(1, onMs);
    cycleOffMs = std::max(1, offMs);
    cycleElapsedMs = 0;
    cycleRaised = bits != 0;
    updateStatus();
}

void DriveModel::alarmCycleStep(int dtMs)
{
    if (cycleBits == 0)
        return;
    cycleElapsedMs += dtMs;
    // updateStatus raises cycleBits while cycleRaised, but it only adds bits, so lowering them has
    // to clear the register here.
    if (cycleRaised && cycleElapsedMs >= cycleOnMs) {
        cycleRaised = false;
        cycleElapsedMs = 0;
        setReg(AlarmFlags, static_cast<std::uint16_t>((reg(AlarmFlags) & ~cycleBits) | forcedAlarms));
    } else if (!cycleRaised && cycleElapsedMs >= cycleOffMs) {
        cycleRaised = true;
        cycleElapsedMs = 0;
    }
}

void DriveModel::setWander(bool on, unsigned seed)
{
    wander = on;
    // A seed of 0 becomes 1. Each call restarts the pattern with no grip.
    wanderState = seed == 0 ? 1 : seed;
    wanderWaitMs = 0;
    gripping = false;
    updateStatus();
}

// A small linear congruential generator: the motion must repeat for a seed.
int DriveModel::wanderRandom(int low, int high)
{
    // The state wraps modulo 2^32, and bits 16..30 give a value that is folded into low..high,
    // both ends included.
    wanderState = wanderState * 1103515245u + 12345u;
    const unsigned value = (wanderState >> 16) & 0x7fff;
    return low + static_cast<int>(value % static_cast<unsigned>(high - low + 1));
}

void DriveModel::wanderStep(int dtMs)
{
    // Waits only while the drive is idle, enabled, not busy and free of alarms. The random wait
    // after a move therefore counts down only once the move has ended.
    if (!wander || moving || programRunning || busyMs > 0 || reg(Enable) == 0 || reg(AlarmFlags) != 0)
        return;
    wanderWaitMs -= dtMs;
    if (wanderWaitMs > 0)
        return;
    const std::int32_t sMin = std::min(reg32(StrokeMappingMin), reg32(StrokeMappingMax));
    const std::int32_t sMax = std::max(reg32(StrokeMappingMin), reg32(StrokeMappingMax));
    // One move in four closes on a part at the low end of the stroke.
    gripping = wanderRandom(0, 3) == 0;
    const std::int32_t targetStroke = gripping ? sMin : wanderRandom(sMin, sMax);
    startMove(targetStroke, wanderRandom(10, 100), wanderRandom(20, 100), wanderRandom(10, 100),
              wanderRandom(10, 100));
    wanderWaitMs = wanderRandom(200, 1500);
}

void DriveModel::setTemperatureOverride(int tenths, bool active)
{
    temperatureForced = active;
    forcedTemperature = tenths;
    updateStatus();
}

// Rebuilds the status registers from the model state. Alarm bits are only ever added here.
// Temperature in tenths is compared with OvertempThreshold in whole degrees, so a threshold of 70
// trips above 700.
void DriveModel::updateStatus()
{
    const bool enabled = reg(Enable) != 0;
    const int temp = temperatureForced ? forcedTemperature : static_cast<int>(std::lround(temperature));
    std::uint16_t alarms
        = static_cast<std::uint16_t>(reg(AlarmFlags) | forcedAlarms | (cycleRaised ? cycleBits : 0));
    if (temp > static_cast<int>(reg(OvertempThreshold)) * 10)
        alarms |= Alarm::OverTemperature;
    setReg(AlarmFlags, alarms);

    // The jaws must have stood still for PosReachedDelay ms before the position counts as reached.
    const bool reached = !moving && reachedForMs >= static_cast<int>(reg(PosReachedDelay));
    setReg(PositionReached, reached ? 1 : 0);
    // SpeedReached is set within half a unit of cruise.
    setReg(SpeedReached, moving && std::abs(speed) >= cruise - 0.5 ? 1 : 0);
    // Nothing sits between the jaws, so the force counts as reached once the jaws stand still.
    setReg(ForceReached, reached && enabled && forcePct > 0 ? 1 : 0);
    setReg(GripperReady, enabled && alarms == 0 && busyMs == 0 ? 1 : 0);
    setReg32(CurrentPosition, static_cast<std::int32_t>(std::lround(position)));
    setReg(CurrentSpeed, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(speed))));
    const int currentMax = static_cast<std::int16_t>(reg(MotorCurrentMax));
    // Without wander the current is the force share of MotorCurrentMax: 30 percent of 2000 gives
    // 600.
    int current = enabled ? forcePct * currentMax / 100 : 0;
    if (wander && enabled) {
        // A holding share, more while accelerating or braking, the force's share while gripping.
        const double accMax = std::max(1, static_cast<int>(static_cast<std::int16_t>(reg(MotorAccMax))));
        const double effort = std::min(1.0, std::abs(acceleration) / accMax);
        const double share = !moving && gripping ? forcePct / 100.0 : 0.1 + 0.6 * effort;
        current = static_cast<int>(std::lround(share * currentMax));
    }
    setReg(CurrentCurrent, static_cast<std::uint16_t>(current));
    setReg32(CurrentStroke, static_cast<std::int32_t>(std::lround(motorToStroke(position))));
    setReg(Status0F, homingRun ? 1 : 0);
    // Status10 reads 2 while a program runs, 1 during a lone move and 0 when idle.
    setReg(Status10, programRunning ? 2 : (moving ? 1 : 0));
    setReg(CurrentTemperature, static_cast<std::uint16_t>(static_cast<std::int16_t>(temp)));
}

// The writable settings minus the command registers and Enable, so applying them never enables the
// drive or fires a command.
std::vector<std::pair<int, std::uint16_t>> DriveModel::storedRegisters() const
{
    std::vector<std::pair<int, std::uint16_t>> out;
    for (int a = 0; a < AddressSpace; ++a) {
        if (isWritable(a) && !isCommandRegister(a) && a != Enable)
            out.emplace_back(a, reg(a));
    }
    return out;
}

void DriveModel::applyStored(const std::vector<std::pair<int, std::uint16_t>> &values)
{
    // Addresses outside that same set are skipped.
    for (const auto &[address, value] : values) {
        if (isWritable(address) && !isCommandRegister(address) && address != Enable)
            setReg(address, value);
    }
    // The jaws move to stroke 0 under the mapping just applied.
    position = strokeToMotor(0);
    target = position;
    updateStatus();
}

} // namespace DriveSim
