/*
 * Tests CommunicationThread and CommunicationInterface without any device: RecordingHub is the
 * connection, logging every call as a Request with a timestamp from one shared clock and answering
 * each read with the registers' own addresses. Fixture builds the thread, a Receiver and a hub
 * with the chosen first unit and unit count, hands the hub to the thread's helper, and offers
 * start() and idle() to wait for the connect signal and for a drained queue. Tests compare the
 * hub's log with expected Requests, check the 10 ms gaps after writes from times(), and inspect
 * results, announcements and ownership through destroyed flags.
 */
#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "registermap.h"
#include "wirehub.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace RegisterMap;

namespace {

// One call as it reached the connection. For WR, values holds the written words followed by the
// read address and read count, so one list captures both halves; equality covers every field so
// whole logs compare with QCOMPARE.
struct Request
{
    QString kind; // "R", "W", "WM", "WR"
    int slave;
    int address;
    int count;
    QList<int> values;

    bool operator==(const Request &other) const
    {
        return kind == other.kind && slave == other.slave && address == other.address && count == other.count
            && values == other.values;
    }
};

// QTest finds this overload by argument-dependent lookup to print a Request when a comparison
// fails, and frees the qstrdup'd buffer itself. Values print in hex and the address as four hex
// digits: a write of 1 to unit 1 at 0x0117 prints "W unit 1 @0117 n1 [1]".
char *toString(const Request &r)
{
    QString values;
    for (int v : r.values)
        values += QString::number(v, 16) + QLatin1Char(' ');
    return qstrdup(qPrintable(QStringLiteral("%1 unit %2 @%3 n%4 [%5]")
                                  .arg(r.kind)
                                  .arg(r.slave)
                                  .arg(r.address, 4, 16, QLatin1Char('0'))
                                  .arg(r.count)
                                  .arg(values.trimmed())));
}

// A connection that records what reaches it and answers each read with the
// address of every register as its value. Requests from failIndex on fail the
// way a real connection does: the failing one closes the connection.
class RecordingHub : public Wirehub
{
public:
    // destroyedFlag, when given, is set by the destructor, letting tests see whether the helper or
    // the thread deleted the hub.
    explicit RecordingHub(std::atomic_bool *destroyedFlag = nullptr)
        : m_destroyed(destroyedFlag)
    {
    }
    ~RecordingHub() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    CommunicationType getCommunicationType() override { return TYPE_MODBUS_TCP; }
    // Both overloads only use deviceId, from the given parameter or the hub's own, to decide
    // broadcast.
    bool connect(ConnectParam *param) override { return open(param->deviceId); }
    bool connect() override { return open(m_param.deviceId); }
    // Always succeeds; later requests then return -1 because finish() checks the connected state.
    bool disconnect() override
    {
        setConnect(false);
        return true;
    }
    int write(int slave, int address, int count, const unsigned short *source) override
    {
        QList<int> values;
        for (int i = 0; i < count; ++i)
            values.append(source[i]);
        return finish(slave, { QStringLiteral("WM"), slave, address, count, values }, count);
    }
    int write(int slave, int address, unsigned short value) override
    {
        return finish(slave, { QStringLiteral("W"), slave, address, 1, { value } }, 1);
    }
    // Returns readCount, not writeCount, on success; the destination is filled even when finish()
    // then reports -1.
    int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                     int readAddress, int readCount, unsigned short *destination) override
    {
        QList<int> values;
        for (int i = 0; i < writeCount; ++i)
            values.append(source[i]);
        values.append(readAddress);
        values.append(readCount);
        fill(readAddress, readCount, destination);
        return finish(slave, { QStringLiteral("WR"), slave, writeAddress, writeCount, values }, readCount);
    }
    int read(int slave, int address, int count, unsigned short *destination) override
    {
        // exchange() clears the flag as it reads it, so only the first read after blockFirst is
        // set parks on the gate, once, and later reads run straight through.
        if (blockFirst.exchange(false))
            gate.acquire();
        fill(address, count, destination);
        return finish(slave, { QStringLiteral("R"), slave, address, count, {} }, count);
    }
    TCPConnectParam *getConnectParam() override { return &m_param; }

    // Copies under the lock because the worker thread appends while the test reads.
    QList<Request> requests() const
    {
        QMutexLocker locker(&m_lock);
        return m_requests;
    }
    // When each request reached the connection, in ns of a clock shared by all hubs.
    QList<qint64> times() const
    {
        QMutexLocker locker(&m_lock);
        return m_times;
    }

    // Set false to make open() refuse, driving the connect-failure path.
    bool connectSucceeds = true;
    // Position in the log from which requests fail; -1 means none fail.
    int failIndex = -1;
    std::atomic_bool blockFirst { false };
    // Released by the test to let the parked first read continue.
    QSemaphore gate;

private:
    // A connected hub answers true without touching the broadcast flag, so a second connect keeps
    // the first deviceId's setting; deviceId 0 means broadcast.
    bool open(int deviceId)
    {
        if (isConnect())
            return true;
        if (!connectSucceeds)
            return false;
        setBroadcast(deviceId == 0);
        setConnect(true);
        return true;
    }
    // Values are cut to 16 bits: reading 20 from 0x0600 yields 0x0600 through 0x0613, so a decoded
    // field at offset 0x11 equals 0x0611.
    static void fill(int address, int count, unsigned short *destination)
    {
        for (int i = 0; i < count; ++i)
            destination[i] = static_cast<unsigned short>(address + i);
    }
    // Logs and timestamps the request even when it fails, so tests see every attempt. With
    // failIndex 2, requests 0 and 1 succeed, 2 drops the connection, and 3 and 4 return -1 because
    // the link is down. Unit 0 gets 0 back, as a broadcast has no reply.
    int finish(int slave, const Request &request, int result)
    {
        QMutexLocker locker(&m_lock);
        const int index = m_requests.size();
        m_requests.append(request);
        m_times.append(clock().nsecsElapsed());
        if (!isConnect())
            return -1;
        if (failIndex >= 0 && index >= failIndex) {
            setConnect(false);
            return -1;
        }
        return slave == 0 ? 0 : result;
    }

    TCPConnectParam m_param;
    std::atomic_bool *m_destroyed;
    // A function-local static, started on first use and initialised once even across threads, so
    // times from every hub share one origin.
    static const QElapsedTimer &clock()
    {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started;
    }

    // Mutable so the const accessors can lock it.
    mutable QMutex m_lock;
    QList<Request> m_requests;
    QList<qint64> m_times;
};

// The three arguments of one readInterfaceResultSignal.
struct Result
{
    QObject *requester;
    int region;
    AXORegionData *data;
};

// Lives in the test's thread, so the signals arrive queued as in the window.
class Receiver : public QObject
{
    Q_OBJECT

public:
    explicit Receiver(CommunicationThread *thread)
    {
        connect(thread, &CommunicationThread::connectInterfaceResultSignal, this, [this] { ++connects; });
        connect(thread, &CommunicationThread::disconnectInterfaceResultSignal, this,
                [this] { ++disconnects; });
        connect(thread, &CommunicationThread::readInterfaceResultSignal, this,
                [this](QObject *requester, int region, AXORegionData *data) {
                    results.append({ requester, region, data });
                });
        connect(thread, &CommunicationThread::communicationErrorSiganl, this,
                [this](ErrorType type) { errors.append(int(type)); });
    }

    int connects = 0;
    int disconnects = 0;
    QList<Result> results;
    QList<int> errors;
};

// A started thread over a recording connection with the given units.
struct Fixture
{
    // Members are built in declaration order: hub first, then the thread, then the Receiver, which
    // needs the thread. The hub goes to the helper and is not deleted here; destroying the thread
    // destroys it, as destructorDisconnects checks.
    explicit Fixture(int deviceId = 1, int deviceNum = 1)
        : thread(true)
        , receiver(&thread)
    {
        hub->getConnectParam()->deviceId = deviceId;
        hub->getConnectParam()->deviceNum = deviceNum;
        thread.getCommunicationHelper()->setCommunication(hub);
    }
    ~Fixture()
    {
        // Stops and joins the worker before the members are destroyed, so the thread is not torn
        // down mid-request.
        thread.stopThread();
        thread.wait(5000);
    }
    bool start()
    {
        thread.start();
        // Demands exactly one connect signal, so a restart after a stop needs receiver.connects
        // reset to 0 first.
        return QTest::qWaitFor([this] { return receiver.connects == 1; }, 5000)
            && thread.communicationStatus();
    }
    // Waits until the queue is empty and the signals of its commands arrived.
    bool idle()
    {
        const bool ready = QTest::qWaitFor([this] { return thread.isReady(); }, 5000);
        // isReady() can turn true while the last result signals are still posted to this thread;
        // one more round of events delivers them before the caller inspects receiver.
        QCoreApplication::processEvents();
        return ready;
    }

    RecordingHub *hub = new RecordingHub;
    CommunicationThread thread;
    Receiver receiver;
};

} // namespace

// Makes Request a metatype so QList<Request> can be a test data column read with QFETCH.
Q_DECLARE_METATYPE(Request)

namespace {

// A fixed non-null pointer compared by value only, to check that results and announcements carry
// the requester back unchanged.
QObject *const Requester = reinterpret_cast<QObject *>(0x1234);

} // namespace

class TestCommunicationThread : public QObject
{
    Q_OBJECT

private slots:
    void readsAreSplitIntoPieces_data();
    void readsAreSplitIntoPieces();
    void writesGoToEveryUnitPaced_data();
    void writesGoToEveryUnitPaced();
    void writesToManyUnitsDoNotWaitForThePacing();
    void broadcastDropsReadsAndSendsWrites();
    void valuesAreCutToLow16Bits();
    void writeAndReadDecodesTheReadRegion();
    void eachRequestCallIsAnnouncedOnce();
    void nothingIsQueuedWhileStopped();
    void plainCommandNeverReachesDevice();
    void startWithoutWorkingConnection_data();
    void startWithoutWorkingConnection();
    void readErrorFailsTheRestAndEndsLoop();
    void stopDisconnectsBeforeReturning();
    void interfaceWithoutConnectionAnswersFailure();
    void setCommunicationOwnership();
    void destructorDisconnects();
};

// Reads split into pieces of at most 125 registers; the expected rows show Enable at 0x0100,
// MposRun at 0x0117 and the first Status register at 0x0600. Zero and negative counts send
// nothing.
void TestCommunicationThread::readsAreSplitIntoPieces_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<Request>>("expected");

    const QString r = QStringLiteral("R");
    QTest::newRow("150 at motion") << Enable << 150
                                   << QList<Request> { { r, 1, 0x0100, 125, {} }, { r, 1, 0x017D, 25, {} } };
    QTest::newRow("250 is two full pieces")
        << Enable << 250 << QList<Request> { { r, 1, 0x0100, 125, {} }, { r, 1, 0x017D, 125, {} } };
    QTest::newRow("125 is one piece")
        << addressOf(Region::Status, 0) << 125 << QList<Request> { { r, 1, 0x0600, 125, {} } };
    QTest::newRow("one register") << MposRun << 1 << QList<Request> { { r, 1, 0x0117, 1, {} } };
    QTest::newRow("zero") << Enable << 0 << QList<Request> {};
    QTest::newRow("negative") << Enable << -3 << QList<Request> {};
}

void TestCommunicationThread::readsAreSplitIntoPieces()
{
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QList<Request>, expected);

    // Three units are configured, yet every expected read goes to unit 1 only.
    Fixture f(1, 3);
    QVERIFY(f.start());
    f.thread.enqueueCommandInfoRead(Requester, address, count);
    QVERIFY(f.idle());
    QTRY_COMPARE(f.receiver.results.size(), expected.size());
    QCOMPARE(f.hub->requests(), expected);

    const int region = regionOf(address);
    for (const Result &result : qAsConst(f.receiver.results)) {
        QCOMPARE(result.requester, Requester);
        QCOMPARE(result.region, region);
    }
    if (region == Region::Motion && count > 0) {
        AXORegionData01 *record = f.thread.getProtocol()->regionData01;
        QCOMPARE(f.receiver.results.last().data, static_cast<AXORegionData *>(record));
        auto lock = f.thread.getProtocol()->lockRegion(region);
        // Checks the last register filled: for 150 from Enable, last is 149 and the word must
        // equal 0x0100 + 149 = 0x0195; the min keeps the index inside the record when a read runs
        // past MotionWords.
        const int last = std::min(offsetOf(address) + count, MotionWords) - 1;
        QCOMPARE(int(record->words[last]), addressOf(region, last));
    }
    QCOMPARE(f.receiver.disconnects, 0);
}

void TestCommunicationThread::writesGoToEveryUnitPaced_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("deviceNum");
    QTest::addColumn<QList<int>>("units");

    QTest::newRow("units 3 and 4") << 3 << 2 << QList<int> { 3, 4 };
    QTest::newRow("one unit") << 1 << 1 << QList<int> { 1 };
    // deviceNum 0 leaves no unit to write to, yet the read still goes to deviceId.
    QTest::newRow("no units") << 1 << 0 << QList<int> {};
}

void TestCommunicationThread::writesGoToEveryUnitPaced()
{
    QFETCH(int, deviceId);
    QFETCH(int, deviceNum);
    QFETCH(QList<int>, units);

    Fixture f(deviceId, deviceNum);
    QVERIFY(f.start());

    f.thread.enqueueCommandInfoWrite(Requester, MoveTrigger, 1);
    f.thread.enqueueCommandInfoWriteMultiple(Requester, TargetSpeed, { 50, 60 });
    f.thread.enqueueCommandInfoWriteAndRead(Requester, TargetSpeed, { 70 }, TargetSpeed, 2);
    f.thread.enqueueCommandInfoRead(Requester, Enable, 9);
    QVERIFY(f.idle());

    // Each command goes to every unit in turn before the next command starts; the WR entries carry
    // write count 1 and, after the value 70, the read address and count.
    QList<Request> expected;
    for (int unit : units)
        expected.append({ QStringLiteral("W"), unit, MoveTrigger, 1, { 1 } });
    for (int unit : units)
        expected.append({ QStringLiteral("WM"), unit, TargetSpeed, 2, { 50, 60 } });
    for (int unit : units)
        expected.append({ QStringLiteral("WR"), unit, TargetSpeed, 1, { 70, TargetSpeed, 2 } });
    // Reads go to the first unit only, whatever the number of units.
    expected.append({ QStringLiteral("R"), deviceId, Enable, 9, {} });
    QCOMPARE(f.hub->requests(), expected);
    // One result per unit from the write-and-read, plus one from the read.
    QTRY_COMPARE(f.receiver.results.size(), units.size() + 1);

    // Every write leaves the drives 10 ms before the next request.
    const QList<qint64> times = f.hub->times();
    // The log equals expected, so times[i] belongs to expected[i]; gaps are measured in ns and
    // reads are exempt.
    for (int i = 0; i + 1 < expected.size(); ++i) {
        if (expected.at(i).kind != QLatin1String("R"))
            QVERIFY2(times.at(i + 1) - times.at(i) >= 10 * 1000 * 1000, qPrintable(QString::number(i)));
    }
}

void TestCommunicationThread::writesToManyUnitsDoNotWaitForThePacing()
{
    // 50 units and two writes make 100 requests with 99 gaps of at least 10 ms, close to a second
    // in all.
    constexpr int Units = 50;
    Fixture f(1, Units);
    QVERIFY(f.start());
    f.thread.enqueueCommandInfoWriteMultiple(Requester, TargetSpeed, { 50 });
    f.thread.enqueueCommandInfoWrite(Requester, MoveTrigger, 1);
    // Waiting 10 ms per unit in the caller would have let the worker write to
    // nearly all of them by now.
    QVERIFY2(f.hub->requests().size() < Units / 2, "the caller waited for the pacing");

    QVERIFY(f.idle());
    const QList<Request> requests = f.hub->requests();
    // The first write goes to units 1 to 50, then MoveTrigger to the same 50, hence unit 1 again
    // at index 50.
    QCOMPARE(requests.size(), 2 * Units);
    const QList<qint64> times = f.hub->times();
    for (int i = 0; i + 1 < requests.size(); ++i)
        QVERIFY2(times.at(i + 1) - times.at(i) >= 10 * 1000 * 1000, qPrintable(QString::number(i)));
    QCOMPARE(requests.constFirst().slave, 1);
    QCOMPARE(requests.at(Units).slave, 1);
    QCOMPARE(requests.constLast().slave, Units);
}

void TestCommunicationThread::broadcastDropsReadsAndSendsWrites()
{
    // deviceId 0 puts the hub in broadcast mode when it connects.
    Fixture f(0, 1);
    QVERIFY(f.start());
    QVERIFY(f.hub->isBroadcast());
    f.thread.enqueueCommandInfoRead(Requester, Enable, 9);
    f.thread.enqueueCommandInfoWriteAndRead(Requester, TargetSpeed, { 70 }, TargetSpeed, 2);
    f.thread.enqueueCommandInfoWrite(Requester, MoveTrigger, 1);
    f.thread.enqueueCommandInfoWriteMultiple(Requester, TargetSpeed, { 50, 60 });
    QVERIFY(f.idle());
    // Gives any stray result signal time to arrive before the test asserts there is none.
    QTest::qWait(20);

    const QList<Request> expected { { QStringLiteral("W"), 0, MoveTrigger, 1, { 1 } },
                                    { QStringLiteral("WM"), 0, TargetSpeed, 2, { 50, 60 } } };
    QCOMPARE(f.hub->requests(), expected);
    QVERIFY(f.receiver.results.isEmpty());
    QCOMPARE(f.receiver.disconnects, 0);
    QVERIFY(f.thread.communicationStatus());
}

void TestCommunicationThread::valuesAreCutToLow16Bits()
{
    Fixture f;
    QVERIFY(f.start());
    // Each value keeps its low 16 bits: 0x1FFFF becomes 0xFFFF, 0x12345 becomes 0x2345, and -1
    // becomes 0xFFFF.
    f.thread.enqueueCommandInfoWrite(nullptr, TargetSpeed, 0x1FFFF);
    f.thread.enqueueCommandInfoWriteMultiple(nullptr, TargetPosition, { 0x12345, -1 });
    QVERIFY(f.idle());
    const QList<Request> expected { { QStringLiteral("W"), 1, TargetSpeed, 1, { 0xFFFF } },
                                    { QStringLiteral("WM"), 1, TargetPosition, 2, { 0x2345, 0xFFFF } } };
    QCOMPARE(f.hub->requests(), expected);
}

void TestCommunicationThread::writeAndReadDecodesTheReadRegion()
{
    Fixture f;
    QVERIFY(f.start());
    QObject requester;
    const int readAddress = addressOf(Region::Status, 0);
    f.thread.enqueueCommandInfoWriteAndRead(&requester, TargetSpeed, { 70 }, readAddress, 20);
    QTRY_COMPARE(f.receiver.results.size(), 1);
    const Result result = f.receiver.results.first();
    QCOMPARE(result.requester, &requester);
    // The result names the read address's region, Status, not that of the written TargetSpeed.
    QCOMPARE(result.region, int(Region::Status));
    AXORegionData06 *record = f.thread.getProtocol()->regionData06;
    QCOMPARE(result.data, static_cast<AXORegionData *>(record));
    auto lock = f.thread.getProtocol()->lockRegion(Region::Status);
    // The hub fills each register with its address, so the field at offset 0x11 of Status must
    // hold readAddress + 0x11.
    QCOMPARE(record->currentTemperature, readAddress + 0x11);
}

void TestCommunicationThread::eachRequestCallIsAnnouncedOnce()
{
    Fixture f(3, 2);
    QVERIFY(f.start());
    // QSignalSpy records without an event loop, so counts taken right after the calls reflect
    // emissions made during them.
    QSignalSpy queued(&f.thread, &CommunicationThread::requestQueuedSignal);
    f.thread.enqueueCommandInfoRead(Requester, Enable, 150);
    f.thread.enqueueCommandInfoWrite(Requester, MoveTrigger, 1);
    f.thread.enqueueCommandInfoWriteMultiple(Requester, TargetSpeed, { 50, 60 });
    f.thread.enqueueCommandInfoWriteAndRead(Requester, TargetSpeed, { 70 }, addressOf(Region::Status, 0), 32);
    f.thread.enqueueCommandInfoRead(Requester, Enable, 0);

    // Announced in the caller's thread before the call returns, once per call
    // however many pieces or units it queued.
    const QList<QVariantList> expected { { QVariant::fromValue(Requester), Enable, 150 },
                                         { QVariant::fromValue(Requester), MoveTrigger, 1 },
                                         { QVariant::fromValue(Requester), TargetSpeed, 2 },
                                         { QVariant::fromValue(Requester), TargetSpeed, 1 } };
    // Each announcement carries requester, address and count: the write-multiple reports 2, the
    // write-and-read its write address and write count 1, and the zero-length read is not
    // announced at all.
    QCOMPARE(queued.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(queued.at(i), expected.at(i));
    QVERIFY(f.idle());
}

void TestCommunicationThread::nothingIsQueuedWhileStopped()
{
    Fixture f;
    QSignalSpy queued(&f.thread, &CommunicationThread::requestQueuedSignal);
    // Tries every enqueue kind; isReady() staying true afterwards shows none was queued.
    auto requestAll = [&f] {
        f.thread.enqueueCommandInfoRead(Requester, Enable, 9);
        f.thread.enqueueCommandInfoWrite(Requester, MoveTrigger, 1);
        f.thread.enqueueCommandInfoWriteMultiple(Requester, TargetSpeed, { 50 });
        f.thread.enqueueCommandInfoWriteAndRead(Requester, TargetSpeed, { 70 }, TargetSpeed, 2);
        f.thread.enqueueCommandInfo(Requester, CMD_READ);
        return f.thread.isReady();
    };
    QVERIFY(requestAll());
    QVERIFY(!f.thread.communicationStatus());

    // The same holds after a start and a stop, with no announcement and no call on the hub.
    QVERIFY(f.start());
    f.thread.stopThread();
    QVERIFY(f.thread.wait(5000));
    QVERIFY(!f.thread.communicationStatus());
    QVERIFY(requestAll());
    QTest::qWait(20);
    QVERIFY(f.hub->requests().isEmpty());
    QVERIFY(f.receiver.results.isEmpty());
    QCOMPARE(queued.count(), 0);
}

void TestCommunicationThread::plainCommandNeverReachesDevice()
{
    Fixture f;
    QVERIFY(f.start());
    // Bare commands, including a CmdType of 4, cause no call on the hub, no result and no
    // disconnect.
    f.thread.enqueueCommandInfo(Requester, CMD_READ);
    f.thread.enqueueCommandInfo(Requester, CMD_WRITE);
    f.thread.enqueueCommandInfo(Requester, CmdType(4));
    QVERIFY(f.idle());
    QVERIFY(f.hub->requests().isEmpty());
    QVERIFY(f.receiver.results.isEmpty());
    QCOMPARE(f.receiver.disconnects, 0);
}

void TestCommunicationThread::startWithoutWorkingConnection_data()
{
    QTest::addColumn<bool>("withConnection");
    // One row leaves the helper with no connection at all, the other has connect() return false.
    QTest::newRow("no connection object") << false;
    QTest::newRow("connect refused") << true;
}

void TestCommunicationThread::startWithoutWorkingConnection()
{
    QFETCH(bool, withConnection);
    Fixture f;
    if (withConnection)
        f.hub->connectSucceeds = false;
    else
        f.thread.getCommunicationHelper()->releaseCommunication();

    f.thread.start();
    // The run ends on its own in both rows, with one ERROR_CONNECT and neither connect nor
    // disconnect signals.
    QVERIFY(f.thread.wait(5000));
    QTRY_COMPARE(f.receiver.errors, QList<int> { ERROR_CONNECT });
    QCOMPARE(f.receiver.connects, 0);
    QCOMPARE(f.receiver.disconnects, 0);
    QVERIFY(f.thread.isQuit());
}

void TestCommunicationThread::readErrorFailsTheRestAndEndsLoop()
{
    Fixture f;
    QVERIFY(f.start());
    f.hub->failIndex = 2;
    // The first read parks inside the hub until all five are queued, so the failure cannot empty
    // the queue before the later reads are added.
    f.hub->blockFirst = true;
    for (int i = 0; i < 5; ++i)
        f.thread.enqueueCommandInfoRead(Requester, addressOf(Region::Status, 0), 20);
    f.hub->gate.release();
    QVERIFY(f.thread.wait(5000));
    QCOMPARE(f.hub->requests().size(), 5);
    // Reads 0 and 1 succeed; read 2 drops the link and reads 3 and 4 are still sent but fail, one
    // disconnect signal for each of the three.
    QTRY_COMPARE(f.receiver.disconnects, 3);
    QCOMPARE(f.receiver.results.size(), 2);
    // Checked again after a pause so a late fourth disconnect would not slip by.
    QTest::qWait(20);
    QCOMPARE(f.receiver.disconnects, 3);
    QVERIFY(!f.thread.communicationStatus());
}

void TestCommunicationThread::stopDisconnectsBeforeReturning()
{
    Fixture f;
    QVERIFY(f.start());
    f.thread.stopThread();
    // The hub is already disconnected when stopThread() returns, before the worker is joined.
    QVERIFY(!f.hub->isConnect());
    QVERIFY(f.thread.wait(5000));
    QTRY_COMPARE(f.receiver.disconnects, 1);
    QVERIFY(!f.thread.communicationStatus());

    // The same connection can be started again.
    f.receiver.connects = 0;
    QVERIFY(f.start());
}

void TestCommunicationThread::interfaceWithoutConnectionAnswersFailure()
{
    // A helper built without a connection answers every call with failure: false for the bool
    // calls, -1 for the transfers, null from getCommunication(), and releaseCommunication() with
    // nothing to release.
    CommunicationInterface helper;
    unsigned short words[4] {};
    TCPConnectParam param;
    QVERIFY(!helper.connectInterface());
    QVERIFY(!helper.connectInterface(&param));
    QVERIFY(!helper.disconnectInterface());
    QVERIFY(!helper.stateInterface());
    QCOMPARE(helper.readInterface(1, Enable, 1, words), -1);
    QCOMPARE(helper.writeInterface(1, Enable, 1), -1);
    QCOMPARE(helper.writeInterface(1, Enable, 2, words), -1);
    QCOMPARE(helper.writeAndReadInterface(1, Enable, 1, words, Enable, 1, words), -1);
    QCOMPARE(helper.getCommunication(), nullptr);
    helper.releaseCommunication();
}

void TestCommunicationThread::setCommunicationOwnership()
{
    std::atomic_bool firstGone { false };
    std::atomic_bool secondGone { false };
    auto *first = new RecordingHub(&firstGone);
    // The helper is built around first and connects it.
    auto *helper = new CommunicationInterface(first);
    QVERIFY(helper->connectInterface());

    // Setting the same object again neither deletes it nor drops its connection.
    helper->setCommunication(first);
    QVERIFY(!firstGone);
    QVERIFY(first->isConnect());
    QCOMPARE(helper->getCommunication(), static_cast<Wirehub *>(first));

    auto *second = new RecordingHub(&secondGone);
    // Setting a different object deletes the one it replaces.
    helper->setCommunication(second);
    QVERIFY(firstGone);
    QCOMPARE(helper->getCommunication(), static_cast<Wirehub *>(second));

    // Replacing the thread's helper releases the old helper's connection too.
    CommunicationThread thread(true);
    // The thread takes the helper; replacing it destroys second, the hub that helper held.
    thread.setCommunicationHelper(helper);
    QCOMPARE(thread.getCommunicationHelper(), helper);
    thread.setCommunicationHelper(new CommunicationInterface);
    QVERIFY(secondGone);
}

void TestCommunicationThread::destructorDisconnects()
{
    std::atomic_bool gone { false };
    auto *hub = new RecordingHub(&gone);
    // Deleting the running thread must stop it and destroy its hub; the Receiver on the stack
    // outlives it.
    auto *thread = new CommunicationThread(true);
    thread->getCommunicationHelper()->setCommunication(hub);
    Receiver receiver(thread);
    thread->start();
    QTRY_COMPARE(receiver.connects, 1);
    QVERIFY(hub->isConnect());
    delete thread;
    QVERIFY(gone);
}

QTEST_GUILESS_MAIN(TestCommunicationThread)
#include "tst_communicationthread.moc"
