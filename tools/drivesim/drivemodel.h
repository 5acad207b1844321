#pragma once

// One simulated gripper drive: its register image and the behaviour behind it.
// The model knows nothing about transports; the server frames requests and
// hands them here. It is not thread safe: one thread owns it.

#include <cstdint>
#include <string>
#include <vector>

namespace DriveSim {

// Modbus exception codes the model answers with.
enum Exception : int
{
    NoException = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
};

constexpr int AddressSpace = 0x2010; // highest address the drive has is 0x2005

class DriveModel
{
public:
    DriveModel();

    // Factory register image and a fresh motion state (power-on without storage).
    void reset();
    void restoreFactory();

    // Access checks used before any request is served.
    static bool isReadable(int address);
    static bool isWritable(int address);
    static bool rangeReadable(int address, int count);
    static bool rangeWritable(int address, int count);

    // Modbus operations; they return an Exception and leave the image untouched on failure.
    int readRegisters(int address, int count, std::uint16_t *out) const;
    int writeRegisters(int address, int count, const std::uint16_t *values);

    // Raw access for the control channel and tests: no checks, no side effects.
    std::uint16_t reg(int address) const;
    void setReg(int address, std::uint16_t value);
    std::int32_t reg32(int address) const;
    void setReg32(int address, std::int32_t value);

    // Advance the simulation by dtMs milliseconds.
    void advance(int dtMs);

    // Alarm bits forced from outside (fault injection); cleared by the alarm reset.
    void setAlarmBits(std::uint16_t bits);
    // Temperature override in 0.1 degrees C while active; inactive returns to the model's own.
    void setTemperatureOverride(int tenths, bool active);
    // Raises bits for onMs, clears them for offMs, over and over, starting with
    // the raise; bits 0 stops the cycle and clears what it raised. An alarm
    // reset does not stop it: the condition behind the alarm is still there.
    void setAlarmCycle(std::uint16_t bits, int onMs, int offMs);
    std::uint16_t alarmCycleBits() const { return cycleBits; }
    // While enabled, idle and free of alarms, the drive moves between changing
    // targets at changing speeds, sometimes closing on a part; current follows
    // acceleration and grip. The same seed gives the same motion.
    void setWander(bool on, unsigned seed = 1);
    bool isWandering() const { return wander; }

    // The writable registers as (address, value) pairs, and their restore.
    std::vector<std::pair<int, std::uint16_t>> storedRegisters() const;
    void applyStored(const std::vector<std::pair<int, std::uint16_t>> &values);

    // Set when the drive asked for its parameters to be stored (0x0401) or
    // restarted (0x2001); the owner acts on them and clears them.
    bool storeRequested = false;
    bool restartRequested = false;

    bool isMoving() const { return moving; }
    bool isProgramRunning() const { return programRunning; }
    double motorPosition() const { return position; }
    double motorSpeed() const { return speed; }

    // Stroke (0.01 mm) <-> motor position (1/200 rev) through the stroke mapping.
    double strokeToMotor(double stroke) const;
    double motorToStroke(double motor) const;

private:
    // Whether every parameter the write touches stays within its range or code list.
    bool valuesAccepted(int address, int count, const std::uint16_t *values) const;
    void onWritten(int address, int count);
    void startMove(std::int32_t targetStroke, int speedPct, int forcePct, int accPct, int decPct,
                   bool homing = false);
    void stopMotion();
    void startProgram();
    void startPoint(int point);
    void programStep(int dtMs);
    void updateStatus();
    void alarmCycleStep(int dtMs);
    void wanderStep(int dtMs);
    int wanderRandom(int low, int high);

    std::vector<std::uint16_t> image;

    // Motion state in motor units (1/200 rev, per second, per second squared).
    double position = 0;
    double speed = 0;
    double target = 0;
    double cruise = 0;
    double acc = 0;
    double dec = 0;
    int forcePct = 0;
    bool moving = false;
    bool homingRun = false;
    int reachedForMs = 0;

    // Multi-position program.
    bool programRunning = false;
    int programPoint = 0; // 1..16, the point being run
    int programWaitMs = -1; // >= 0 while dwelling at a point
    int programCycles = 0;
    int resumePoint = 0; // where a stopped program continues in Continue mode

    std::uint16_t forcedAlarms = 0;
    bool temperatureForced = false;
    int forcedTemperature = 250;
    double temperature = 250; // 0.1 degrees C
    int busyMs = 0; // calibration in progress

    std::uint16_t cycleBits = 0;
    int cycleOnMs = 0;
    int cycleOffMs = 0;
    int cycleElapsedMs = 0;
    bool cycleRaised = false;

    bool wander = false;
    unsigned wanderState = 1;
    int wanderWaitMs = 0;
    bool gripping = false; // standing closed on a part after a wander move
    double acceleration = 0; // of the last step, motor units per second squared
};

} // namespace DriveSim
