/*
 * Qt Test suite that exercises the simulated drive DriveModel through its register reads and
 * writes and a few test hooks, stepping simulated time by calling advance in fixed ticks. The
 * helpers in the anonymous namespace write word blocks and require success, pack a move command,
 * and step the model until isMoving clears. Each data-driven slot pairs a _data table with a test
 * of the same name that fetches its columns. Every test builds its own DriveModel, so no state
 * passes between tests, and a move starts only after Enable has been written.
 */
#include "drivemodel.h"
#include "parametertable.h"
#include "registermap.h"

#include <QtTest>

#include <cmath>
#include <set>

using DriveSim::DriveModel;
using namespace RegisterMap;

namespace {

// Step in milliseconds handed to advance in every loop; the timing checks allow slack in whole
// ticks (five for a move's duration, one for a dwell).
constexpr int Tick = 10;

// Converts each int to a 16-bit word, so -1 becomes 0xFFFF, and records a failure unless
// writeRegisters returns 0. QCOMPARE returns only from this helper, so the calling test keeps
// running after such a failure.
void write(DriveModel &m, int address, std::initializer_list<int> values)
{
    std::vector<std::uint16_t> words;
    for (int v : values)
        words.push_back(static_cast<std::uint16_t>(v));
    QCOMPARE(m.writeRegisters(address, static_cast<int>(words.size()), words.data()), 0);
}

void enable(DriveModel &m)
{
    write(m, Enable, { 1 });
}

// Splits the 32-bit stroke into high and low words, written first at MoveBlock and followed by
// speed, force, acceleration, deceleration and a final 1. Example: a stroke of 5000 gives 0 and
// 5000; -300 becomes 0xFFFFFED4, giving 0xFFFF and 0xFED4.
void go(DriveModel &m, int stroke, int speed, int force, int acc, int dec)
{
    const auto s = static_cast<std::uint32_t>(stroke);
    write(m, MoveBlock, { int(s >> 16), int(s & 0xFFFF), speed, force, acc, dec, 1 });
}

// Runs until the move ends; returns the elapsed milliseconds (or -1) and the top speed seen.
int runMove(DriveModel &m, int *topSpeed, int limitMs = 60000)
{
    // CurrentSpeed is read as a signed 16-bit value, so the top speed records the magnitude
    // whichever way the jaws move; a move still running at limitMs returns -1.
    int elapsed = 0;
    *topSpeed = 0;
    while (m.isMoving() && elapsed < limitMs) {
        m.advance(Tick);
        elapsed += Tick;
        *topSpeed = std::max(*topSpeed, std::abs(int(std::int16_t(m.reg(CurrentSpeed)))));
    }
    return m.isMoving() ? -1 : elapsed;
}

} // namespace

// QtTest runs these private slots as test functions, each _data slot supplying rows for the slot
// of the same name.
class TestDriveModel : public QObject
{
    Q_OBJECT

private slots:
    void factoryImage();
    void moveReachesTargetAtCommandedSpeed_data();
    void moveReachesTargetAtCommandedSpeed();
    void moveStaysInsideStrokeMapping();
    void moveNeedsEnable();
    void pointProgram_data();
    void pointProgram();
    void programStopAndResume();
    void accessRules_data();
    void accessRules();
    void valueRules_data();
    void valueRules();
    void alarmsStopAndReset();
    void overTemperature();
    void alarmCycle();
    void wanderVariesMotion();
    void wanderNeedsEnabledIdleDrive();
    void homing();
    void restoreFactory();
    void storedRegistersRoundTrip();
};

// A freshly built model must already hold its identity text, two ASCII characters per word with
// the first in the high byte (words[0] is 'V' << 8 | '1'), a stroke mapping of 0 to 2000, and a
// disabled drive that is not ready.
void TestDriveModel::factoryImage()
{
    DriveModel m;
    std::uint16_t words[DriverVersionWords];
    QCOMPARE(m.readRegisters(DriverVersion, DriverVersionWords, words), 0);
    QCOMPARE(words[0], std::uint16_t(('V' << 8) | '1'));
    QCOMPARE(words[1], std::uint16_t(('.' << 8) | '0'));
    QCOMPARE(words[2], std::uint16_t(('.' << 8) | '5'));
    QCOMPARE(m.reg(ProductModel), std::uint16_t(('M' << 8) | 'A'));
    QCOMPARE(m.reg(ProductModel + 1), std::uint16_t(('-' << 8) | '2'));
    QCOMPARE(m.reg(ProductModel + 2), std::uint16_t(0));
    QCOMPARE(m.reg32(StrokeMappingMin), 0);
    QCOMPARE(m.reg32(StrokeMappingMax), 2000);
    QVERIFY(m.reg(ProductId) != 0);
    QCOMPARE(m.reg(Enable), std::uint16_t(0));
    QCOMPARE(m.reg(GripperReady), std::uint16_t(0));
}

void TestDriveModel::moveReachesTargetAtCommandedSpeed_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("acc");
    QTest::addColumn<int>("dec");
    QTest::newRow("open half speed") << 0 << 1500 << 50 << 80 << 80;
    QTest::newRow("open full speed") << 0 << 2000 << 100 << 100 << 100;
    QTest::newRow("close slow") << 1800 << 300 << 10 << 50 << 20;
    QTest::newRow("short hop, no cruise") << 1000 << 1040 << 100 << 10 << 10;
}

// Moves from one stroke to another and checks the end state, the top speed and the duration
// against an ideal trapezoidal profile built from the drive's own motor limits.
void TestDriveModel::moveReachesTargetAtCommandedSpeed()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, speed);
    QFETCH(int, acc);
    QFETCH(int, dec);
    DriveModel m;
    enable(m);
    int top = 0;
    // Rows that start away from 0 first reach their start with a full-speed move.
    if (from != 0) {
        go(m, from, 100, 30, 100, 100);
        QVERIFY(runMove(m, &top) > 0);
    }

    go(m, to, speed, 30, acc, dec);
    QVERIFY(m.isMoving());
    // After a single tick the move must be under way: position not reached and a motor current
    // already flowing.
    m.advance(Tick);
    QCOMPARE(m.reg(PositionReached), std::uint16_t(0));
    QVERIFY(m.reg(CurrentCurrent) > 0); // current follows the commanded force
    const int elapsed = runMove(m, &top);
    QVERIFY(elapsed > 0);

    QCOMPARE(m.reg32(CurrentStroke), to);
    QCOMPARE(m.reg32(CurrentPosition), std::int32_t(std::lround(m.strokeToMotor(to))));
    QCOMPARE(m.reg(CurrentSpeed), std::uint16_t(0));

    // Target and start are turned into motor units so distance, speed and ramps share one scale.
    const double distance = std::abs(m.strokeToMotor(to) - m.strokeToMotor(from)); // 1/200 rev
    // Speed, acceleration and deceleration are percentages of the drive maxima; speed 50 gives
    // half of MotorSpeedMax.
    const double cruise = speed * m.reg(MotorSpeedMax) / 100.0;
    const double a = acc * m.reg(MotorAccMax) / 100.0;
    const double d = dec * m.reg(MotorDecMax) / 100.0;
    // Cruise is reached only if the two ramp distances v²/2a and v²/2d together fit inside the
    // distance; otherwise the profile is triangular and the top speed stays below cruise.
    const bool reachesCruise = cruise * cruise / (2 * a) + cruise * cruise / (2 * d) < distance;
    if (reachesCruise) {
        QCOMPARE(top, int(cruise));
        // Cruise time plus the ramps, within a tick or two of the ideal profile.
        const double ideal = 1000.0 * (distance / cruise + cruise / (2 * a) + cruise / (2 * d));
        QVERIFY2(std::abs(elapsed - ideal) <= 5 * Tick,
                 qPrintable(QStringLiteral("elapsed %1 ms, ideal %2 ms").arg(elapsed).arg(ideal)));
    } else {
        QVERIFY(top < cruise);
    }

    // Position reached follows after the reached delay.
    for (int t = 0; t <= m.reg(PosReachedDelay); t += Tick)
        m.advance(Tick);
    QCOMPARE(m.reg(PositionReached), std::uint16_t(1));
    QCOMPARE(m.reg(GripperReady), std::uint16_t(1));
}

// A target past the mapping (5000) stops at the mapping maximum 2000 and at MotorPosMax; a
// negative target (-300) stops at stroke 0.
void TestDriveModel::moveStaysInsideStrokeMapping()
{
    DriveModel m;
    enable(m);
    int top = 0;
    go(m, 5000, 100, 30, 100, 100);
    QVERIFY(runMove(m, &top) > 0);
    QCOMPARE(m.reg32(CurrentStroke), 2000);
    QCOMPARE(m.reg32(CurrentPosition), m.reg32(MotorPosMax));
    go(m, -300, 100, 30, 100, 100);
    QVERIFY(runMove(m, &top) > 0);
    QCOMPARE(m.reg32(CurrentStroke), 0);
}

// A move command sent while disabled is ignored; disabling during a move stops it and drops the
// motor current to 0.
void TestDriveModel::moveNeedsEnable()
{
    DriveModel m;
    go(m, 1000, 50, 30, 50, 50);
    QVERIFY(!m.isMoving());
    enable(m);
    go(m, 1000, 50, 30, 50, 50);
    QVERIFY(m.isMoving());
    write(m, Enable, { 0 });
    QVERIFY(!m.isMoving());
    QCOMPARE(m.reg(CurrentCurrent), std::uint16_t(0));
}

// Columns are the program's mode, first and last point, cycle count and selected point, followed
// by the points expected to be visited in order; a start above the end runs backwards, and mode 2
// visits only the selected point.
void TestDriveModel::pointProgram_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<int>("select");
    QTest::addColumn<QList<int>>("visits");
    QTest::newRow("sequence 2..4") << 0 << 2 << 4 << 1 << 1 << QList<int> { 2, 3, 4 };
    QTest::newRow("sequence backwards") << 0 << 3 << 1 << 1 << 1 << QList<int> { 3, 2, 1 };
    QTest::newRow("cycle twice") << 1 << 1 << 2 << 2 << 1 << QList<int> { 1, 2, 1, 2 };
    QTest::newRow("selection") << 2 << 1 << 4 << 1 << 5 << QList<int> { 5 };
}

void TestDriveModel::pointProgram()
{
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, cycles);
    QFETCH(int, select);
    QFETCH(QList<int>, visits);

    DriveModel m;
    enable(m);
    // Index k in pointAddress is the point that CurrentSelectNum reports as k + 1, stationed at
    // stroke 300 × (k + 1) with the k-th wait; the arrival checks rely on this numbering.
    const int waits[] = { 150, 300, 50, 0, 200 };
    for (int k = 0; k < 5; ++k) {
        m.setReg32(pointAddress(k), 300 * (k + 1));
        m.setReg(pointAddress(k, PointField::Speed), 100);
        m.setReg(pointAddress(k, PointField::Wait), std::uint16_t(waits[k]));
    }
    // The words follow the MposRunMode block order; the fourth word is 1 here, while
    // programStopAndResume writes 0 there for continue.
    write(m, MposRunMode, { mode, start, end, 1, cycles, 0, select });
    write(m, MposRun, { 1 });
    QVERIFY(m.isProgramRunning());

    // Record each arrival at a point and the time from there to the next departure.
    QList<int> seen;
    QList<int> dwell;
    int arrivedAt = 0;
    // Starting as true, so a drive found idle after the first tick counts as an arrival.
    bool wasMoving = true;
    // Arrivals and departures are the falling and rising edges of isMoving, sampled once per tick
    // for at most 60 s of simulated time.
    for (int t = Tick; t < 60000 && (m.isProgramRunning() || m.isMoving()); t += Tick) {
        m.advance(Tick);
        if (!m.isMoving() && wasMoving) {
            seen.append(m.reg(CurrentSelectNum));
            QCOMPARE(m.reg32(CurrentStroke), 300 * m.reg(CurrentSelectNum));
            arrivedAt = t;
        } else if (m.isMoving() && !wasMoving) {
            dwell.append(t - arrivedAt);
        }
        wasMoving = m.isMoving();
    }
    QVERIFY(!m.isProgramRunning());
    QCOMPARE(seen, visits);
    // The last point has no departure, so there is one dwell fewer than arrivals.
    QCOMPARE(dwell.size(), seen.size() - 1);
    for (int i = 0; i < dwell.size(); ++i) {
        const int wait = waits[seen.at(i) - 1];
        // Edges are seen only at tick boundaries, so a dwell may exceed the point's wait by up to
        // one tick.
        QVERIFY2(
            dwell.at(i) >= wait && dwell.at(i) <= wait + Tick,
            qPrintable(
                QStringLiteral("point %1 dwelt %2 ms, wait %3").arg(seen.at(i)).arg(dwell.at(i)).arg(wait)));
    }
    // The cycle counter is checked only for the sequence and cycle modes.
    if (mode != 2)
        QCOMPARE(int(m.reg(CurrentCycleNum)), cycles);
}

// Runs a four-point sequence, stops it once point 3 is current, and checks where a new run starts
// under both resume modes.
void TestDriveModel::programStopAndResume()
{
    DriveModel m;
    enable(m);
    write(m, MposRunMode, { 0, 1, 4, 0 /* continue */, 1, 0, 1 });
    write(m, MposRun, { 1 });
    while (m.reg(CurrentSelectNum) < 3)
        m.advance(Tick);
    write(m, MposStop, { 1 });
    QVERIFY(!m.isProgramRunning());
    QVERIFY(!m.isMoving());
    // The stop command clears itself after taking effect.
    QCOMPARE(m.reg(MposStop), std::uint16_t(0));

    write(m, MposRun, { 1 });
    QCOMPARE(int(m.reg(CurrentSelectNum)), 3); // continue mode picks up at the stopped point

    write(m, MposStop, { 1 });
    // With resume mode 1 a new run starts again at the first point instead of at the stopped one.
    write(m, MposResumeMode, { 1 });
    write(m, MposRun, { 1 });
    QCOMPARE(int(m.reg(CurrentSelectNum)), 1);
}

// Exception 0 means accepted; 2 marks an address range the drive refuses. Region 1 ends at 0x0195:
// 25 words from 0x017D end there and are read, while 7 words from 0x0190 run to 0x0196 and are
// refused.
void TestDriveModel::accessRules_data()
{
    QTest::addColumn<bool>("isWrite");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exception");
    QTest::newRow("identity read") << false << 0x0800 << 48 << 0;
    QTest::newRow("region 1 read") << false << 0x0100 << 125 << 0;
    QTest::newRow("region 1 tail read") << false << 0x017D << 25 << 0;
    QTest::newRow("past region 1") << false << 0x0190 << 7 << 2;
    QTest::newRow("past PID") << false << 0x0200 << 17 << 2;
    QTest::newRow("status read") << false << 0x0600 << 32 << 0;
    QTest::newRow("missing region") << false << 0x0900 << 1 << 2;
    QTest::newRow("flags read") << false << 0x1401 << 5 << 0;
    QTest::newRow("system read") << false << 0x2001 << 1 << 2;
    QTest::newRow("move block write") << true << 0x0102 << 7 << 0;
    QTest::newRow("points write") << true << 0x0119 << 112 << 0;
    QTest::newRow("reached block write") << true << 0x0422 << 3 << 0;
    QTest::newRow("status write") << true << 0x0601 << 1 << 2;
    QTest::newRow("data format write") << true << 0x0703 << 1 << 2;
    QTest::newRow("serial block write") << true << 0x0701 << 2 << 0;
    QTest::newRow("driver version write") << true << 0x0801 << 3 << 2;
    QTest::newRow("product model write") << true << 0x0804 << 10 << 0;
    QTest::newRow("block over a gap") << true << 0x0407 << 3 << 2;
    QTest::newRow("restart write") << true << 0x2001 << 1 << 0;
    QTest::newRow("between commands") << true << 0x2002 << 1 << 2;
}

// Reads only compare the result code. Accepted writes send back the values already held, so no
// range check can refuse them; refused writes send 0x2A and must leave every register as it was.
void TestDriveModel::accessRules()
{
    QFETCH(bool, isWrite);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, exception);
    DriveModel m;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count), 0);
    if (!isWrite) {
        QCOMPARE(m.readRegisters(address, count, words.data()), exception);
        return;
    }
    std::vector<std::uint16_t> before(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        before[std::size_t(i)] = m.reg(address + i);
    // An accepted write carries the values the drive holds, which its ranges allow.
    for (int i = 0; i < count; ++i)
        words[std::size_t(i)] = exception == 0 ? before[std::size_t(i)] : std::uint16_t(0x2A);
    QCOMPARE(m.writeRegisters(address, count, words.data()), exception);
    if (exception != 0) {
        for (int i = 0; i < count; ++i)
            QCOMPARE(m.reg(address + i), before[std::size_t(i)]); // a refused write changes nothing
    }
}

// Long values take two words, high word first: 0x0002, 0x49F0 is 150000 and is accepted, while
// 0x0003, 0x0D41 is 200001 and is refused with 3. The pair 0xFFFF, 0xFFFF reads as -1.
void TestDriveModel::valueRules_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<int>("exception");
    QTest::newRow("stroke maximum 150000") << 0x0406 << QList<int> { 0x0002, 0x49F0 } << 0;
    QTest::newRow("stroke maximum past 200000") << 0x0406 << QList<int> { 0x0003, 0x0D41 } << 3;
    QTest::newRow("motor position minimum -1") << 0x0301 << QList<int> { 0xFFFF, 0xFFFF } << 0;
    // The low word alone, with the high word held at 0, gives 65535: in range.
    QTest::newRow("low word of a long") << 0x0405 << QList<int> { 0xFFFF } << 0;
    QTest::newRow("reached delay 19 ms") << 0x0422 << QList<int> { 19, 0, 2000 } << 3;
    QTest::newRow("reached block") << 0x0422 << QList<int> { 100, 0, 2000 } << 0;
    QTest::newRow("input edge") << 0x0511 << QList<int> { 4 } << 0;
    QTest::newRow("output edge") << 0x0521 << QList<int> { 2 } << 3;
    QTest::newRow("unlisted input function") << 0x0510 << QList<int> { 3 } << 3;
    QTest::newRow("baud code 7") << 0x0701 << QList<int> { 1, 7 } << 3;
    QTest::newRow("cycle count -1") << 0x0114 << QList<int> { 0xFFFF } << 0;
    QTest::newRow("any flag value") << 0x0420 << QList<int> { 5 } << 0;
    QTest::newRow("PID P 1001") << 0x0200 << QList<int> { 1001 } << 3;
}

// Values outside a parameter's range are refused with "illegal data value"
// and change nothing.
void TestDriveModel::valueRules()
{
    QFETCH(int, address);
    QFETCH(QList<int>, words);
    QFETCH(int, exception);
    DriveModel m;
    std::vector<std::uint16_t> values;
    std::vector<std::uint16_t> before;
    for (int i = 0; i < words.size(); ++i) {
        values.push_back(static_cast<std::uint16_t>(words.at(i)));
        before.push_back(m.reg(address + i));
    }
    // A write is taken as a whole or not at all: on success every word holds the written value, on
    // refusal every word keeps its old one.
    QCOMPARE(m.writeRegisters(address, words.size(), values.data()), exception);
    for (int i = 0; i < words.size(); ++i)
        QCOMPARE(m.reg(address + i), exception == 0 ? values[std::size_t(i)] : before[std::size_t(i)]);
}

// An alarm raised during a move stops it at the next tick, clears GripperReady and blocks new
// moves until AlarmReset clears it.
void TestDriveModel::alarmsStopAndReset()
{
    DriveModel m;
    enable(m);
    go(m, 2000, 10, 30, 50, 50);
    m.advance(Tick);
    m.setAlarmBits(Alarm::LockedRotor);
    m.advance(Tick);
    QVERIFY(!m.isMoving());
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(Alarm::LockedRotor));
    QCOMPARE(m.reg(GripperReady), std::uint16_t(0));
    go(m, 1000, 50, 30, 50, 50);
    QVERIFY(!m.isMoving());

    write(m, AlarmReset, { 1 });
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(0));
    QCOMPARE(m.reg(GripperReady), std::uint16_t(1));
    go(m, 1000, 50, 30, 50, 50);
    QVERIFY(m.isMoving());
}

// Temperatures are signed tenths of a degree: an override of 853 (85.3 C) raises the
// over-temperature alarm, and 400 lets the reset stick. With the override removed the reading must
// return to within 5 C of 25.0 C.
void TestDriveModel::overTemperature()
{
    DriveModel m;
    enable(m);
    m.setTemperatureOverride(853, true);
    m.advance(Tick);
    QCOMPARE(int(std::int16_t(m.reg(CurrentTemperature))), 853);
    QVERIFY(m.reg(AlarmFlags) & Alarm::OverTemperature); // threshold 80 C
    m.setTemperatureOverride(400, true);
    write(m, AlarmReset, { 1 });
    m.advance(Tick);
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(0));
    m.setTemperatureOverride(0, false);
    m.advance(Tick);
    QVERIFY(std::abs(int(std::int16_t(m.reg(CurrentTemperature))) - 250) < 50);
}

// As the checks show, the cycled bits are raised at once, stay for 50 ms (still set after four
// ticks, cleared on the fifth) and come back 30 ms later.
void TestDriveModel::alarmCycle()
{
    DriveModel m;
    enable(m);
    m.setAlarmBits(Alarm::OverSpeed);
    m.setAlarmCycle(Alarm::LockedRotor | Alarm::Falling, 50, 30);
    const std::uint16_t cycled = Alarm::LockedRotor | Alarm::Falling;
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(cycled | Alarm::OverSpeed));
    for (int i = 0; i < 4; ++i)
        m.advance(Tick);
    QCOMPARE(m.reg(AlarmFlags) & cycled, int(cycled));
    m.advance(Tick);
    // Cleared, but an alarm raised another way stays.
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(Alarm::OverSpeed));
    for (int i = 0; i < 3; ++i)
        m.advance(Tick);
    QCOMPARE(m.reg(AlarmFlags) & cycled, int(cycled));

    // The alarm reset clears the bits for a moment; the cycle raises them again.
    write(m, AlarmReset, { 1 });
    m.advance(Tick);
    // The reset has also cleared OverSpeed, which the cycle does not raise again.
    QCOMPARE(m.reg(AlarmFlags), cycled);

    // Turning the cycle off clears its bits at once, and they stay clear.
    m.setAlarmCycle(0, 0, 0);
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(0));
    for (int i = 0; i < 20; ++i)
        m.advance(Tick);
    QCOMPARE(m.reg(AlarmFlags), std::uint16_t(0));
}

// The same seed must give the same trace and a different seed a different one. Stroke, speed and
// current are stored as triples and later sorted into buckets of 100 and 50 to count how many
// distinct values occur.
void TestDriveModel::wanderVariesMotion()
{
    const auto run = [](unsigned seed) {
        DriveModel m;
        enable(m);
        m.setWander(true, seed);
        std::vector<int> trace;
        for (int i = 0; i < 3000; ++i) {
            m.advance(Tick);
            trace.push_back(int(m.reg32(CurrentStroke)));
            trace.push_back(int(std::int16_t(m.reg(CurrentSpeed))));
            trace.push_back(int(std::int16_t(m.reg(CurrentCurrent))));
        }
        return trace;
    };
    const std::vector<int> trace = run(7);
    QVERIFY(trace == run(7));
    QVERIFY(trace != run(8));

    std::set<int> strokes, speeds, currents;
    for (std::size_t i = 0; i < trace.size(); i += 3) {
        strokes.insert(trace[i] / 100);
        speeds.insert(trace[i + 1] / 50);
        currents.insert(trace[i + 2] / 50);
    }
    QVERIFY2(strokes.size() > 5, "the jaws visit several places");
    QVERIFY2(speeds.size() > 5, "the speed changes");
    QVERIFY2(currents.size() > 3, "the current follows acceleration and grip");
}

// Wander does nothing while the drive is disabled (the stroke stays 0) or while an alarm is set.
// After a reset it starts a move within 300 ticks; turning it off lets that move finish, after
// which the drive stays idle.
void TestDriveModel::wanderNeedsEnabledIdleDrive()
{
    DriveModel m;
    m.setWander(true, 1);
    for (int i = 0; i < 300; ++i)
        m.advance(Tick);
    QVERIFY(!m.isMoving());
    QCOMPARE(m.reg32(CurrentStroke), 0);

    enable(m);
    m.setAlarmBits(Alarm::LockedRotor);
    for (int i = 0; i < 300; ++i)
        m.advance(Tick);
    QVERIFY(!m.isMoving());

    write(m, AlarmReset, { 1 });
    int steps = 0;
    while (!m.isMoving() && steps++ < 300)
        m.advance(Tick);
    QVERIFY(m.isMoving());
    m.setWander(false);
    int topSpeed = 0;
    QVERIFY(runMove(m, &topSpeed) >= 0);
    for (int i = 0; i < 300; ++i)
        m.advance(Tick);
    QVERIFY(!m.isMoving());
}

// ReturnZero starts a move and clears itself; the homing move runs at MotorZeroSpeed and ends
// MotorZeroDistance above MotorPosMin.
void TestDriveModel::homing()
{
    DriveModel m;
    enable(m);
    int top = 0;
    go(m, 1200, 100, 30, 100, 100);
    QVERIFY(runMove(m, &top) > 0);
    write(m, ReturnZero, { 1 });
    QVERIFY(m.isMoving());
    QCOMPARE(m.reg(ReturnZero), std::uint16_t(0));
    QVERIFY(runMove(m, &top) > 0);
    QCOMPARE(top, int(m.reg(MotorZeroSpeed)));
    QCOMPARE(m.reg32(CurrentPosition), m.reg32(MotorPosMin) + m.reg32(MotorZeroDistance));
}

// Writes changed PID words and product model text, then restores the factory image.
void TestDriveModel::restoreFactory()
{
    DriveModel m;
    write(m, PidP, { 999, 1, 1 });
    write(m, ProductModel, { 0x4D41, 0x2D35, 0, 0, 0, 0, 0, 0, 0, 0 });
    write(m, RestoreFactory, { 1 });
    QCOMPARE(m.reg(PidP), std::uint16_t(120));
    QCOMPARE(m.reg(ProductModel + 1), std::uint16_t(('-' << 8) | '2'));
    // Every parameter is back at the factory value the parameter table gives it.
    for (const Parameters::Parameter &p : Parameters::all()) {
        if (p.encoding == Parameters::Encoding::Text)
            continue;
        const std::uint16_t words[2] = { m.reg(p.address), m.reg(p.address + 1) };
        QCOMPARE(Parameters::fromWords(p, words), p.factory.toInt());
    }
}

// Stored registers copied into a second model keep parameters and point data, but Enable is not
// restored, so the copy starts disabled.
void TestDriveModel::storedRegistersRoundTrip()
{
    DriveModel a;
    write(a, PidP, { 321 });
    write(a, pointAddress(15, PointField::Wait), { 4321 });
    write(a, Enable, { 1 });
    DriveModel b;
    b.applyStored(a.storedRegisters());
    QCOMPARE(b.reg(PidP), std::uint16_t(321));
    QCOMPARE(b.reg(pointAddress(15, PointField::Wait)), std::uint16_t(4321));
    QCOMPARE(b.reg(Enable), std::uint16_t(0)); // a drive powers up disabled
}

// The GUI-less main runs the suite under a QCoreApplication; the moc output is included because
// the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestDriveModel)
#include "tst_drivemodel.moc"
