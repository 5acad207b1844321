/*
 * Drives CommunicationThread against a SimDrive over real links: Modbus TCP on loopback, the
 * drive's gateway port, and an RTU line on a pseudo-terminal. Each test gets a fresh thread and
 * Receiver from init(), and cleanup() stops the thread before the drive is reset. A test starts
 * the drive, hands the thread one connection, waits for the single connect signal, clears the
 * drive's request log, then enqueues commands. It then checks three things: the drive's log,
 * spelled with request(); the signals tallied by Receiver; and the words the thread decoded into
 * its protocol regions, read under lockRegion.
 */
#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectionkinds.h"
#include "registermap.h"
#include "simdrive.h"
#include "threadsignalspy.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace RegisterMap;

// The communication thread against the simulated drive: Modbus TCP on
// loopback, and one case over a pseudo-terminal.
namespace {

// Tallies the thread's signals in arrival order: connect and disconnect counts, the region of each
// read result, and the type of each error. With this object as connection context the lambdas run
// in the Receiver's thread, so tests let the event loop run (QTRY_ macros, qWaitFor) before
// reading these fields.
class Receiver : public QObject
{
public:
    explicit Receiver(CommunicationThread *thread)
    {
        connect(thread, &CommunicationThread::connectInterfaceResultSignal, this, [this] { ++connects; });
        connect(thread, &CommunicationThread::disconnectInterfaceResultSignal, this,
                [this] { ++disconnects; });
        connect(thread, &CommunicationThread::readInterfaceResultSignal, this,
                [this](QObject *, int region, AXORegionData *) { regions.append(region); });
        connect(thread, &CommunicationThread::communicationErrorSiganl, this,
                [this](ErrorType type) { errors.append(int(type)); });
    }

    int connects = 0;
    int disconnects = 0;
    QList<int> regions;
    QList<int> errors;
};

// Spells a request the way the drive's log does: function code as two hex digits, address as four
// hex digits after 0x, count and unit in decimal. toUpper() also capitalises the prefix, so the
// replace restores 0x: request(3, 0x017D, 25, 1) gives 03:0x017d:25:1, then 03:0X017D:25:1, then
// 03:0x017D:25:1.
QString request(int fc, int address, int count, int unit)
{
    return QStringLiteral("%1:0x%2:%3:%4")
        .arg(fc, 2, 16, QLatin1Char('0'))
        .arg(address, 4, 16, QLatin1Char('0'))
        .arg(count)
        .arg(unit)
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

// Points a connection at the drive's face for its kind, with a short timeout.
void aim(Wirehub &connection, const SimDrive &drive)
{
    // The concrete parameter type picks the drive's face; an RTU parameter gets only the
    // pseudo-terminal path and keeps its own timeout, and a parameter of any other type is left as
    // it was.
    ConnectParam *param = connection.getConnectParam();
    if (auto *rtu = dynamic_cast<RTUConnectParam *>(param)) {
        rtu->portName = drive.rtuPath();
    } else if (auto *tcp = dynamic_cast<TCPConnectParam *>(param)) {
        tcp->ip = QStringLiteral("127.0.0.1");
        tcp->port = drive.tcpPort();
        tcp->timeout = 500;
    } else if (auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param)) {
        gateway->ip = QStringLiteral("127.0.0.1");
        gateway->port = drive.gatewayPort();
        gateway->timeout = 500;
    }
}

// Turns Latin-1 literals into a QStringList so fixed flags can be joined to extra drive arguments
// with operator+.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *a : list)
        result.append(QString::fromLatin1(a));
    return result;
}

} // namespace

class TestCommThreadDrive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void largeReadArrivesInPieces();
    void writesReachEveryUnit();
    void broadcastWritesOnly();
    void refusedReadLetsTheQueueGoOn();
    void refusalKeepsTheLink_data();
    void refusalKeepsTheLink();
    void droppedConnectionEndsLoop();
    void startWithoutDriveReportsConnectError();
    void stopWhileDriveIsSlow();
    void serialLineOverPseudoTerminal();

private:
    // Starts the drive with these arguments and the thread on a TCP connection to it.
    bool startOnTcp(const QStringList &driveArgs, int deviceId = 1, int deviceNum = 1);

    // Set per test by startOnTcp or the test itself; stays empty in tests that start no drive,
    // which cleanup() tolerates because resetting an empty pointer does nothing.
    std::unique_ptr<SimDrive> m_drive;
    std::unique_ptr<CommunicationThread> m_thread;
    std::unique_ptr<Receiver> m_receiver;
};

void TestCommThreadDrive::init()
{
    // The Receiver is connected before any test starts the thread, so the first connect signal
    // cannot be missed.
    m_thread.reset(new CommunicationThread(true));
    m_receiver.reset(new Receiver(m_thread.get()));
}

void TestCommThreadDrive::cleanup()
{
    // Stops and joins the thread, bounded to 5 s, before anything is destroyed, so no request is
    // in flight when the drive is reset last.
    m_thread->stopThread();
    m_thread->wait(5000);
    m_receiver.reset();
    m_thread.reset();
    m_drive.reset();
}

bool TestCommThreadDrive::startOnTcp(const QStringList &driveArgs, int deviceId, int deviceNum)
{
    // The fixed flags come first and driveArgs follow; the port is read back with tcpPort() only
    // after start() succeeded.
    m_drive.reset(new SimDrive(args({ "--tcp", "0", "--tick", "0" }) + driveArgs));
    if (!m_drive->start())
        return false;
    auto *tcp = new ModbusTCP;
    tcp->getConnectParam()->ip = QStringLiteral("127.0.0.1");
    tcp->getConnectParam()->port = m_drive->tcpPort();
    tcp->getConnectParam()->timeout = 1000;
    tcp->getConnectParam()->deviceId = deviceId;
    tcp->getConnectParam()->deviceNum = deviceNum;
    // From here the helper holds the ModbusTCP object; the test never deletes it.
    m_thread->getCommunicationHelper()->setCommunication(tcp);
    m_thread->start();
    // Succeeds only with exactly one connect signal within 5 s, a live status and an ok answer to
    // clearing the drive's log, so later comparisons of requests() see only the test's own
    // traffic.
    return QTest::qWaitFor([this] { return m_receiver->connects == 1; }, 5000)
        && m_thread->communicationStatus() && m_drive->ok(QStringLiteral("requests clear"));
}

void TestCommThreadDrive::largeReadArrivesInPieces()
{
    QVERIFY(startOnTcp({}));
    // Markers at 0x017D and 0x0195, the first and last registers of the second piece (offsets 0x7D
    // = 125 and 0x95 = 149), show that piece lands at the right place in the region record.
    QVERIFY(m_drive->ok(QStringLiteral("put 0x017D 4242")));
    QVERIFY(m_drive->ok(QStringLiteral("put 0x0195 77")));

    // 150 registers exceed one 125-register piece, so the thread sends 125 from 0x0100 and then 25
    // from 0x017D, and each piece emits its own Motion result.
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 150);
    QTRY_COMPARE(m_receiver->regions, (QList<int> { Region::Motion, Region::Motion }));
    QCOMPARE(m_drive->requests(), (QStringList { request(3, 0x0100, 125, 1), request(3, 0x017D, 25, 1) }));

    AXOProtocol *protocol = m_thread->getProtocol();
    const QList<int> expected = m_drive->get(Enable, 150);
    QCOMPARE(expected.size(), 150);
    // The lock stays held to the end of the function, so the worker cannot touch the Motion words
    // while they are compared.
    const auto lock = protocol->lockRegion(Region::Motion);
    for (int i = 0; i < 150; ++i)
        QCOMPARE(int(protocol->regionData01->words[i]), expected.at(i));
    QCOMPARE(int(protocol->regionData01->words[0x7D]), 4242);
    QCOMPARE(int(protocol->regionData01->words[0x95]), 77);
}

void TestCommThreadDrive::writesReachEveryUnit()
{
    // The drive serves units 3 and 4 and the thread uses deviceId 3 with two devices, so each
    // write is expected twice while the read goes to unit 3 only.
    QVERIFY(startOnTcp(args({ "--units", "2", "--first-unit", "3" }), 3, 2));

    m_thread->enqueueCommandInfoWrite(nullptr, TargetSpeed, 55);
    m_thread->enqueueCommandInfoWriteMultiple(nullptr, TargetForce, { 44, 33 });
    m_thread->enqueueCommandInfoRead(nullptr, TargetSpeed, 3);
    // One read result means the read ran; isReady() then confirms the queue is drained before the
    // log is compared.
    QTRY_COMPARE(m_receiver->regions.size(), 1);
    QTRY_VERIFY(m_thread->isReady());

    QCOMPARE(m_drive->requests(),
             (QStringList { request(6, TargetSpeed, 1, 3), request(6, TargetSpeed, 1, 4),
                            request(0x10, TargetForce, 2, 3), request(0x10, TargetForce, 2, 4),
                            request(3, TargetSpeed, 3, 3) }));
    // TargetSpeed holds 55 from the single write, and the two values written at TargetForce appear
    // at the next two registers, on both units.
    for (int unit : { 3, 4 })
        QCOMPARE(m_drive->get(TargetSpeed, 3, unit), (QList<int> { 55, 44, 33 }));
    QCOMPARE(m_receiver->disconnects, 0);
}

void TestCommThreadDrive::broadcastWritesOnly()
{
    // deviceId 0 makes the link a broadcast: the plain read and the write-and-read with its 20 are
    // dropped, and only the single write reaches the drive, logged as unit 0.
    QVERIFY(startOnTcp({}, 0, 1));
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 9);
    m_thread->enqueueCommandInfoWriteAndRead(nullptr, TargetSpeed, { 20 }, TargetSpeed, 1);
    m_thread->enqueueCommandInfoWrite(nullptr, TargetSpeed, 66);
    QTRY_VERIFY(m_thread->isReady());
    QTRY_COMPARE(m_drive->requests(), QStringList { request(6, TargetSpeed, 1, 0) });
    QCOMPARE(m_drive->get(TargetSpeed), QList<int> { 66 });
    // A broadcast gets no reply, so no region result arrives, and the accepted write must not
    // count as a lost link.
    QVERIFY(m_receiver->regions.isEmpty());
    QCOMPARE(m_receiver->disconnects, 0);
    QVERIFY(m_thread->communicationStatus());
}

void TestCommThreadDrive::refusedReadLetsTheQueueGoOn()
{
    QVERIFY(startOnTcp({}));
    ThreadSignalSpy refused(m_thread.get(), &CommunicationThread::requestRefusedSignal);
    // The third read, at the first Status register, falls inside the faulted range; the drive
    // answers it with exception 2, which the test expects as IllegalDataAddress.
    QVERIFY(m_drive->ok(QStringLiteral("fault exception 2 0x0600 0x067F")));
    const QList<int> addresses { Enable, Enable, addressOf(Region::Status, 0), Enable, Enable };
    for (int address : addresses)
        m_thread->enqueueCommandInfoRead(this, address, 8);

    // The other four reads still produce Motion results, so one refusal neither stops the queue
    // nor drops the link.
    QTRY_COMPARE(m_receiver->regions,
                 (QList<int> { Region::Motion, Region::Motion, Region::Motion, Region::Motion }));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).value<QObject *>(), this);
    const auto refusal = refused.first().at(1).value<RequestRefusal>();
    QCOMPARE(refusal.unit, 1);
    QCOMPARE(refusal.function, 0x03);
    QCOMPARE(refusal.address, addressOf(Region::Status, 0));
    QCOMPARE(refusal.count, 8);
    QCOMPARE(refusal.exceptionCode, int(ModbusException::IllegalDataAddress));
    // All five requests reached the drive, the refused one included.
    QCOMPARE(m_drive->requests().size(), 5);
    QCOMPARE(m_receiver->disconnects, 0);
    QVERIFY(m_thread->communicationStatus());
}

void TestCommThreadDrive::refusalKeepsTheLink_data()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::addColumn<int>("function");

    // Three connection kinds times three write function codes give nine rows, named like "tcp,
    // function 0x10".
    const QList<QPair<const char *, CommunicationType>> kinds { { "rtu", TYPE_MODBUS_RTU },
                                                                { "tcp", TYPE_MODBUS_TCP },
                                                                { "pass-through", TYPE_PASS_THROUGH_TCP } };
    for (const auto &kind : kinds) {
        for (int function : { 0x06, 0x10, 0x17 })
            QTest::addRow("%s, function 0x%02x", kind.first, function) << kind.second << function;
    }
}

void TestCommThreadDrive::refusalKeepsTheLink()
{
    QFETCH(CommunicationType, type);
    QFETCH(int, function);

    // This drive opens its TCP, gateway and pseudo-terminal faces together, so one setup serves
    // every row and aim() picks the face for the row's kind.
    m_drive.reset(new SimDrive(args({ "--tcp", "0", "--gateway", "0", "--rtu", "pty", "--tick", "0" })));
    QVERIFY(m_drive->start());
    std::unique_ptr<Wirehub> connection = createConnection(type);
    aim(*connection, *m_drive);
    // release() hands the connection to the helper, so the unique_ptr no longer deletes it.
    m_thread->getCommunicationHelper()->setCommunication(connection.release());
    m_thread->start();
    QTRY_COMPARE(m_receiver->connects, 1);

    ThreadSignalSpy refused(m_thread.get(), &CommunicationThread::requestRefusedSignal);
    ThreadSignalSpy lost(m_thread.get(), &CommunicationThread::disconnectInterfaceResultSignal);
    ThreadSignalSpy results(m_thread.get(), &CommunicationThread::readInterfaceResultSignal);
    // Read from the drive before the fault is set, to prove later that the refused write changed
    // nothing.
    const QList<int> held = m_drive->get(PidRead.address, 3);
    // The fault covers writes only, with exception 3, so the write command is refused while the
    // read-back of the same registers still succeeds.
    QVERIFY(m_drive->ok(QStringLiteral("fault exception 3 0x0200 0x0206 writes")));

    const QList<int> values { 999, 998, 997 };
    int written = values.size();
    // Function 0x06 writes one register, so its refusal reports count 1; 0x10 and 0x17 write all
    // three values.
    if (function == 0x06) {
        m_thread->enqueueCommandInfoWrite(this, PidRead.address, values.first());
        written = 1;
    } else if (function == 0x10) {
        m_thread->enqueueCommandInfoWriteMultiple(this, PidRead.address, values);
    } else {
        m_thread->enqueueCommandInfoWriteAndRead(this, PidRead.address, values, PidRead.address, 3);
    }
    // The read-back after the refusal shows what the drive holds.
    m_thread->enqueueCommandInfoRead(nullptr, PidRead.address, 3);
    // The single result comes from the trailing read in the Pid region; a refused write-and-read
    // (0x17) yields no read result of its own.
    QVERIFY(results.waitForSignal());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(1).toInt(), int(Region::Pid));
    {
        AXOProtocol *protocol = m_thread->getProtocol();
        const auto lock = protocol->lockRegion(Region::Pid);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(protocol->regionData02->words[i]), held.at(i));
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).value<QObject *>(), this);
    const auto refusal = refused.first().at(1).value<RequestRefusal>();
    QCOMPARE(refusal.unit, 1);
    QCOMPARE(refusal.function, function);
    QCOMPARE(refusal.address, PidRead.address);
    QCOMPARE(refusal.count, written);
    QCOMPARE(refusal.exceptionCode, int(ModbusException::IllegalDataValue));
    // A refusal is a valid answer, so no disconnect is signalled and the status stays live.
    QCOMPARE(lost.count(), 0);
    QVERIFY(m_thread->communicationStatus());
    QCOMPARE(m_drive->get(PidRead.address, 3), held);

    // A drive that stops answering is still a lost link.
    QVERIFY(m_drive->ok(QStringLiteral("fault noreply")));
    m_thread->enqueueCommandInfoRead(nullptr, PidRead.address, 3);
    // With no reply the read runs into the connection's timeout, which does end the thread's run;
    // the refusal count stays 1, so a timeout is never reported as a refusal.
    QVERIFY(lost.waitForSignal(5000));
    QVERIFY(m_thread->wait(5000));
    QCOMPARE(refused.count(), 1);
    QVERIFY(!m_thread->communicationStatus());
}

void TestCommThreadDrive::droppedConnectionEndsLoop()
{
    QVERIFY(startOnTcp({}));
    // After two answered requests the drive closes the link; the thread's run then ends by itself,
    // which wait() observes.
    QVERIFY(m_drive->ok(QStringLiteral("fault close-after 2")));
    for (int i = 0; i < 5; ++i)
        m_thread->enqueueCommandInfoRead(nullptr, addressOf(Region::Status, 0), 32);

    QVERIFY(m_thread->wait(10000));
    // Two reads are answered; each of the remaining three reports a disconnect instead of
    // vanishing.
    QTRY_COMPARE(m_receiver->disconnects, 3);
    QCOMPARE(m_receiver->regions.size(), 2);
    QVERIFY(!m_thread->communicationStatus());

    // The operator connects again and the same connection object works.
    QVERIFY(m_drive->ok(QStringLiteral("fault none")));
    // Reset so the wait below counts only the reconnection made by starting the same thread and
    // connection again.
    m_receiver->connects = 0;
    m_thread->start();
    QTRY_COMPARE(m_receiver->connects, 1);
    m_thread->enqueueCommandInfoRead(nullptr, addressOf(Region::Status, 0), 32);
    QTRY_COMPARE(m_receiver->regions.size(), 3);
}

void TestCommThreadDrive::startWithoutDriveReportsConnectError()
{
    // A loopback port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Port 0 lets the system choose; serverPort() reads that choice before close() frees it.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    auto *tcp = new ModbusTCP;
    tcp->getConnectParam()->ip = QStringLiteral("127.0.0.1");
    tcp->getConnectParam()->port = port;
    m_thread->getCommunicationHelper()->setCommunication(tcp);
    m_thread->start();
    QVERIFY(m_thread->wait(10000));
    // The failed connect surfaces as exactly one ERROR_CONNECT and no connect signal.
    QTRY_COMPARE(m_receiver->errors, QList<int> { ERROR_CONNECT });
    QCOMPARE(m_receiver->connects, 0);
    QVERIFY(!m_thread->communicationStatus());

    // isReady() right after an enqueue shows a stopped thread keeps nothing in its queue.
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 9);
    QVERIFY(m_thread->isReady());
}

void TestCommThreadDrive::stopWhileDriveIsSlow()
{
    QVERIFY(startOnTcp({}));
    // Each reply is now held back 400 ms; waiting for the first logged request makes sure a read
    // is in flight when stopThread() is called.
    QVERIFY(m_drive->ok(QStringLiteral("fault delay 400")));
    m_thread->enqueueCommandInfoRead(nullptr, addressOf(Region::Status, 0), 32);
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 9);
    QTRY_VERIFY(!m_drive->requests().isEmpty());

    QElapsedTimer timer;
    timer.start();
    m_thread->stopThread();
    // stopThread() must return before the in-flight reply could arrive, so it cannot be waiting on
    // the drive.
    QVERIFY2(timer.elapsed() < 400, "stopThread waited past its bound for a slow drive");

    // Both queued reads still run before the thread disconnects.
    QVERIFY(m_thread->wait(10000));
    // Results keep queue order, Status first, even though the stop came while the first read was
    // in flight.
    QTRY_COMPARE(m_receiver->regions, (QList<int> { Region::Status, Region::Motion }));
    QTRY_COMPARE(m_receiver->disconnects, 1);
}

void TestCommThreadDrive::serialLineOverPseudoTerminal()
{
    // Only the pseudo-terminal face is opened, with two units; the RTU connection keeps its
    // default first unit, which the expected log shows as 1, and deviceNum 2 adds unit 2.
    m_drive.reset(new SimDrive(args({ "--rtu", "pty", "--units", "2", "--tick", "0" })));
    QVERIFY(m_drive->start());
    auto *rtu = new ModbusRTU;
    rtu->getConnectParam()->portName = m_drive->rtuPath();
    rtu->getConnectParam()->deviceNum = 2;
    m_thread->getCommunicationHelper()->setCommunication(rtu);
    m_thread->start();
    QTRY_COMPARE(m_receiver->connects, 1);
    // Cleared only after the connect signal, so only the requests made by the commands below are
    // compared.
    QVERIFY(m_drive->ok(QStringLiteral("requests clear")));

    m_thread->enqueueCommandInfoWriteAndRead(nullptr, TargetSpeed, { 35 }, TargetSpeed, 4);
    m_thread->enqueueCommandInfoRead(nullptr, Enable, 130);
    // Four results: the write-and-read goes as 0x17 to each of the two units and each reply is
    // decoded, and the 130-register read splits into 125 from 0x0100 and 5 from 0x017D, on unit 1
    // only.
    QTRY_COMPARE(m_receiver->regions.size(), 4);
    QCOMPARE(m_receiver->regions, (QList<int> { 1, 1, 1, 1 }));
    QCOMPARE(m_drive->requests(),
             (QStringList { request(0x17, TargetSpeed, 1, 1), request(0x17, TargetSpeed, 1, 2),
                            request(3, 0x0100, 125, 1), request(3, 0x017D, 5, 1) }));
    for (int unit : { 1, 2 })
        QCOMPARE(m_drive->get(TargetSpeed, 1, unit), QList<int> { 35 });
    // The decoded Motion record's targetSpeed holds the 35 read back by the write-and-read.
    const auto lock = m_thread->getProtocol()->lockRegion(Region::Motion);
    QCOMPARE(m_thread->getProtocol()->regionData01->targetSpeed, 35);
}

QTEST_GUILESS_MAIN(TestCommThreadDrive)
#include "tst_commthreaddrive.moc"
