// The drivesim program as outside clients see it: mbpoll and a plain libmodbus
// master over TCP and a pseudo-terminal, raw frames through the gateway, the
// control channel, fault injection, power-off storage and the boot loader.

#include "crc16.h"
#include "registermap.h"
#include "simdrive.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

using namespace RegisterMap;

namespace {

struct ModbusDeleter
{
    void operator()(modbus_t *ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using Master = std::unique_ptr<modbus_t, ModbusDeleter>;

Master connectMaster(modbus_t *ctx, int unit = 1, int responseMs = 1000)
{
    if (!ctx)
        return Master();
    modbus_set_slave(ctx, unit);
    modbus_set_response_timeout(ctx, static_cast<uint32_t>(responseMs / 1000),
                                static_cast<uint32_t>(responseMs % 1000) * 1000);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return Master();
    }
    return Master(ctx);
}

Master tcpMaster(quint16 port, int unit = 1, int responseMs = 1000)
{
    return connectMaster(modbus_new_tcp("127.0.0.1", port), unit, responseMs);
}

Master rtuMaster(const QString &path, int unit = 1, int responseMs = 1000)
{
    return connectMaster(modbus_new_rtu(path.toUtf8().constData(), 115200, 'N', 8, 1), unit, responseMs);
}

QByteArray withCrc(QByteArray frame)
{
    const std::uint16_t crc = DriveSim::crc16(reinterpret_cast<const std::uint8_t *>(frame.constData()),
                                              static_cast<std::size_t>(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

bool crcValid(const QByteArray &frame)
{
    return frame.size() >= 4 && withCrc(frame.left(frame.size() - 2)) == frame;
}

// One end of a byte stream (TCP socket or pseudo-terminal) with a bounded read.
class RawLink
{
public:
    ~RawLink()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool openPty(const QString &path)
    {
        fd = ::open(path.toUtf8().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0;
    }
    bool openTcp(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(3000);
    }
    void send(const QByteArray &bytes)
    {
        if (fd >= 0) {
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        } else {
            socket.write(bytes);
            socket.waitForBytesWritten(1000);
        }
    }
    // Reads until want bytes arrived or nothing more comes within quietMs.
    QByteArray receive(int want, int quietMs = 300)
    {
        QByteArray got;
        while (got.size() < want) {
            if (fd >= 0) {
                pollfd p { fd, POLLIN, 0 };
                if (::poll(&p, 1, quietMs) <= 0)
                    break;
                char buf[512];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EAGAIN)
                    continue;
                if (n <= 0)
                    break;
                got.append(buf, int(n));
            } else {
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(quietMs))
                    break;
                got += socket.readAll();
            }
        }
        return got;
    }
    QTcpSocket socket;
    int fd = -1;
};

const QByteArray identityRequest = QByteArray::fromHex("010308010003"); // read 3 registers at 0x0801, unit 1
const QByteArray identityWords = QByteArray::fromHex("56312e302e35"); // "V1.0.5"

QByteArray tcpFrame(quint16 tid, const QByteArray &pduWithUnit)
{
    QByteArray frame;
    frame.append(char(tid >> 8)).append(char(tid & 0xFF)).append('\0').append('\0');
    frame.append(char(pduWithUnit.size() >> 8)).append(char(pduWithUnit.size() & 0xFF));
    return frame + pduWithUnit;
}

QString mbpollPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
}

QString runMbpoll(const QStringList &args)
{
    QProcess mbpoll;
    mbpoll.start(mbpollPath(), args);
    if (!mbpoll.waitForFinished(10000)) {
        mbpoll.kill();
        mbpoll.waitForFinished();
    }
    return QString::fromUtf8(mbpoll.readAllStandardOutput() + mbpoll.readAllStandardError());
}

} // namespace

class TestDriveSimProcess : public QObject
{
    Q_OBJECT

private slots:
    void mbpollOverTcp();
    void mbpollOverPty();
    void gatewayPassesRtuFrames();
    void malformedInputLeavesListenersServing_data();
    void malformedInputLeavesListenersServing();
    void faults_data();
    void faults();
    void faultsFromCommandLine();
    void exceptionOnWritesOnly();
    void closeAfterRequests();
    void alarmAndTemperature();
    void alarmCycleAndWander();
    void badAlarmCycleCommands_data();
    void badAlarmCycleCommands();
    void unitsAndBroadcast();
    void requestLogAndManualStepping();
    void controlPort();
    void storageSurvivesRestart();
    void bootloaderReceivesImage();
};

// Each mbpoll run is a separate client, so the drive is checked from outside. -0 makes -r a
// zero-based register number, -1 polls only once, and -t 4:hex reads holding registers and prints
// them in hex.
void TestDriveSimProcess::mbpollOverTcp()
{
    if (mbpollPath().isEmpty())
        QSKIP("mbpoll is not installed");
    SimDrive sim;
    QVERIFY(sim.start());
    const QString port = QString::number(sim.tcpPort());
    const QString read = runMbpoll(
        { QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-p"), port, QStringLiteral("-a"),
          QStringLiteral("1"), QStringLiteral("-0"), QStringLiteral("-r"), QString::number(DriverVersion),
          QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-t"), QStringLiteral("4:hex"),
          QStringLiteral("-1"), QStringLiteral("127.0.0.1") });
    // The three words expected here are the same six bytes as identityWords, printed two bytes to
    // a word. On failure, mbpoll's combined output is shown.
    QVERIFY2(read.contains(QLatin1String("0x5631")) && read.contains(QLatin1String("0x2E30"))
                 && read.contains(QLatin1String("0x2E35")),
             qPrintable(read));

    // With two values given, mbpoll sends a write-multiple request (function 0x10). That is why
    // the log entry checked below starts with 10. The entries read as function, start address,
    // count and unit.
    const QString written = runMbpoll(
        { QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-p"), port, QStringLiteral("-a"),
          QStringLiteral("1"), QStringLiteral("-0"), QStringLiteral("-r"), QString::number(PidP),
          QStringLiteral("-1"), QStringLiteral("127.0.0.1"), QStringLiteral("321"), QStringLiteral("45") });
    QCOMPARE(sim.get(PidP, 2), (QList<int> { 321, 45 }));
    QVERIFY2(sim.requests().contains(QStringLiteral("10:0x0200:2:1")), qPrintable(written));
}

void TestDriveSimProcess::mbpollOverPty()
{
    if (mbpollPath().isEmpty())
        QSKIP("mbpoll is not installed");
    // The RTU listener is asked for a pseudo-terminal, and rtuPath() reports where it is. That is
    // why the path is checked before mbpoll is pointed at it.
    SimDrive sim({ QStringLiteral("--rtu"), QStringLiteral("pty") });
    QVERIFY(sim.start());
    QVERIFY(!sim.rtuPath().isEmpty());
    // These line settings match rtuMaster: 115200 baud, no parity, unit 1, zero-based addresses
    // and a single poll.
    const QStringList common { QStringLiteral("-m"),     QStringLiteral("rtu"), QStringLiteral("-b"),
                               QStringLiteral("115200"), QStringLiteral("-P"),  QStringLiteral("none"),
                               QStringLiteral("-a"),     QStringLiteral("1"),   QStringLiteral("-0"),
                               QStringLiteral("-1") };
    const QString read = runMbpoll(
        common
        + QStringList { QStringLiteral("-r"), QString::number(ProductModel), QStringLiteral("-c"),
                        QStringLiteral("2"), QStringLiteral("-t"), QStringLiteral("4:hex"), sim.rtuPath() });
    QVERIFY2(read.contains(QLatin1String("0x4D41")) && read.contains(QLatin1String("0x2D32")),
             qPrintable(read));

    // A single value makes mbpoll use write-single (function 06). The request log entry below
    // records that.
    runMbpoll(
        common
        + QStringList { QStringLiteral("-r"), QString::number(PidD), sim.rtuPath(), QStringLiteral("17") });
    QCOMPARE(sim.get(PidD), QList<int> { 17 });
    QVERIFY(sim.requests().contains(QStringLiteral("06:0x0202:1:1")));
}

void TestDriveSimProcess::gatewayPassesRtuFrames()
{
    // Port 0 leaves the choice of port to the process, which is read back through gatewayPort().
    SimDrive sim({ QStringLiteral("--gateway"), QStringLiteral("0") });
    QVERIFY(sim.start());
    RawLink link;
    QVERIFY(link.openTcp(sim.gatewayPort()));

    // Address 0 is not one the drive has: the exception reply, CRC and all.
    link.send(QByteArray::fromHex("010300000001840a"));
    QCOMPARE(link.receive(5).toHex(), QByteArray("018302c0f1"));

    // The RTU form of the identity request is the bare PDU with the CRC appended. The 11-byte
    // reply is unit, function, byte count, six data bytes and two CRC bytes.
    link.send(withCrc(identityRequest));
    const QByteArray reply = link.receive(11);
    QCOMPARE(reply.size(), 11);
    QVERIFY(crcValid(reply));
    QCOMPARE(reply.mid(3, 6), identityWords);

    // A write of the move block and its read-back as one combined request (0x17).
    link.send(withCrc(QByteArray::fromHex("011701020007010200070e"
                                          "000004d20032001e005000500001")));
    // In a 19-byte reply, 14 data bytes sit between the three-byte head and the CRC. Only the
    // first 12 of them are compared below.
    const QByteArray combined = link.receive(19);
    QCOMPARE(combined.size(), 19);
    QVERIFY(crcValid(combined));
    QCOMPARE(combined.mid(3, 12), QByteArray::fromHex("000004d20032001e00500050"));
    // The write half of the combined request must have reached the register map, not only the
    // reply.
    QCOMPARE(sim.get(TargetPosition, 2), (QList<int> { 0, 1234 }));
}

void TestDriveSimProcess::malformedInputLeavesListenersServing_data()
{
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QByteArray>("garbage");

    // The noise has a fixed seed, so every run and every listener gets the same 300 bytes.
    QByteArray noise(300, '\0');
    QRandomGenerator generator(42);
    for (char &c : noise)
        c = char(generator.bounded(256));

    // The RTU pseudo-terminal and the TCP gateway both carry CRC-framed serial frames, so they
    // share one set of rows.
    for (const char *serial : { "rtu", "gateway" }) {
        const QString listener = QString::fromLatin1(serial);
        QTest::addRow("%s noise", serial) << listener << noise;
        QTest::addRow("%s truncated read", serial) << listener << QByteArray::fromHex("010308");
        QTest::addRow("%s bad crc", serial) << listener << QByteArray::fromHex("0103080100030000");
        QTest::addRow("%s byte count past the frame limit", serial)
            << listener << QByteArray::fromHex("01100200007ffe0001");
        QTest::addRow("%s unknown function", serial) << listener << QByteArray::fromHex("01630000");
        // This frame has a valid CRC and a normal read. Only its unit differs from the one the
        // default drive serves.
        QTest::addRow("%s other unit", serial) << listener << withCrc(QByteArray::fromHex("090308010003"));
    }
    // The TCP rows are MBAP-framed, or meant to look so, with one header or length field made
    // inconsistent in each.
    QTest::newRow("tcp noise") << QStringLiteral("tcp") << noise;
    QTest::newRow("tcp truncated header") << QStringLiteral("tcp") << QByteArray::fromHex("000100");
    QTest::newRow("tcp truncated pdu") << QStringLiteral("tcp") << tcpFrame(1, QByteArray::fromHex("010308"));
    QTest::newRow("tcp length past the limit")
        << QStringLiteral("tcp") << QByteArray::fromHex("00010000ffff0103");
    QTest::newRow("tcp protocol id") << QStringLiteral("tcp")
                                     << QByteArray::fromHex("000100070006010308010003");
    QTest::newRow("tcp byte count mismatch")
        << QStringLiteral("tcp") << tcpFrame(2, QByteArray::fromHex("0110020000020400"));
    // Each control row except the half line ends in a newline. The half line leaves an unfinished
    // command waiting in the listener.
    QTest::newRow("control binary") << QStringLiteral("control") << noise + "\n";
    QTest::newRow("control long line") << QStringLiteral("control") << QByteArray(10000, 'x') + "\n";
    QTest::newRow("control half line") << QStringLiteral("control") << QByteArray("get 0x08");
}

void TestDriveSimProcess::malformedInputLeavesListenersServing()
{
    QFETCH(QString, listener);
    QFETCH(QByteArray, garbage);
    // All four listeners run in one process. The checks after the garbage therefore show that one
    // listener's bad input left the others working too.
    SimDrive sim({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu"),
                   QStringLiteral("pty"), QStringLiteral("--gateway"), QStringLiteral("0"),
                   QStringLiteral("--control-port"), QStringLiteral("0") });
    QVERIFY(sim.start());

    RawLink link;
    if (listener == QLatin1String("rtu"))
        QVERIFY(link.openPty(sim.rtuPath()));
    else
        QVERIFY(link.openTcp(listener == QLatin1String("tcp")           ? sim.tcpPort()
                                 : listener == QLatin1String("gateway") ? sim.gatewayPort()
                                                                        : sim.controlPort()));
    link.send(garbage);
    // This drains any reply to the garbage, reading until 200 ms pass with nothing. Leftover bytes
    // would otherwise be taken as the start of the reply checked next.
    link.receive(1 << 16, 200); // whatever comes back, if anything

    // The same connection serves again once the line has been quiet.
    QTest::qWait(600);
    if (listener == QLatin1String("control")) {
        // The leading newline ends any half line left by the "half line" row. That line may draw a
        // reply of its own first, so the check uses contains rather than an exact match.
        link.send("\nget 0x0801 3\n");
        QVERIFY(link.receive(1 << 16, 500).contains("ok 22065 11824 11829\n"));
    } else if (listener == QLatin1String("tcp")) {
        // Transaction id 7 must come back in the first two bytes. The 15-byte reply is a 7-byte
        // header, function, byte count and the six data bytes at offset 9.
        link.send(tcpFrame(7, identityRequest));
        const QByteArray reply = link.receive(15);
        QCOMPARE(reply.left(2).toHex(), QByteArray("0007"));
        QCOMPARE(reply.mid(9), identityWords);
    } else {
        link.send(withCrc(identityRequest));
        const QByteArray reply = link.receive(11);
        QVERIFY(crcValid(reply));
        QCOMPARE(reply.mid(3, 6), identityWords);
    }
    // And the process is alive for everyone else.
    QVERIFY(sim.ok(QStringLiteral("get 0x0801")));
    // A new connection is tried as well as the old one, so the listener still accepts clients
    // after the bad input.
    Master fresh = tcpMaster(sim.tcpPort());
    QVERIFY(fresh);
    uint16_t words[3] = {};
    QCOMPARE(modbus_read_registers(fresh.get(), DriverVersion, 3, words), 3);
}

void TestDriveSimProcess::faults_data()
{
    // responseMs is the master's response timeout and byteMs its timeout between bytes, both in
    // milliseconds.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("overRtu");
    QTest::addColumn<int>("responseMs");
    QTest::addColumn<int>("byteMs");
    QTest::addColumn<int>("expectedErrno"); // 0: the read succeeds

    // With a 200 ms response timeout, a drive that never answers fails the read on both
    // transports.
    QTest::newRow("noreply tcp") << "noreply" << false << 200 << 500 << ETIMEDOUT;
    QTest::newRow("noreply rtu") << "noreply" << true << 200 << 500 << ETIMEDOUT;
    // The status read covers 32 registers from 0x0600, so a fault on 0x0610..0x0612 falls inside
    // it. The "elsewhere" row's 0x0700..0x0710 lies past it and leaves the read alone. libmodbus
    // turns exception code 4 into EMBXSFAIL.
    QTest::newRow("exception in range")
        << "exception 4 0x0610 0x0612" << false << 1000 << 500 << int(EMBXSFAIL);
    QTest::newRow("exception busy rtu")
        << "exception 6 0x0600 0x0600" << true << 1000 << 500 << int(EMBXSBUSY);
    // libmodbus reports exception codes it has no name for as EMBBADEXC.
    QTest::newRow("exception code libmodbus lacks")
        << "exception 12 0x0600 0x0600" << true << 1000 << 500 << int(EMBBADEXC);
    QTest::newRow("exception elsewhere") << "exception 4 0x0700 0x0710" << false << 1000 << 500 << 0;
    // libmodbus's TCP master does not compare unit ids; faultsFromCommandLine checks the bytes.
    QTest::newRow("wrong unit tcp") << "wrongunit 7" << false << 1000 << 500 << 0;
    QTest::newRow("wrong unit rtu") << "wrongunit 7" << true << 1000 << 500 << int(EMBBADSLAVE);
    // A bad CRC matters only on the RTU line. TCP frames carry no CRC, so the TCP read succeeds.
    QTest::newRow("bad crc rtu") << "badcrc" << true << 1000 << 500 << int(EMBBADCRC);
    QTest::newRow("bad crc means nothing on tcp") << "badcrc" << false << 1000 << 500 << 0;
    QTest::newRow("bad length tcp") << "badlength" << false << 1000 << 500 << int(EMBBADDATA);
    QTest::newRow("bad length rtu") << "badlength" << true << 1000 << 500 << int(EMBBADDATA);
    // Delays are compared against responseMs: 400 ms is past a 150 ms timeout, and 100 ms is well
    // inside 1000 ms.
    QTest::newRow("delay past timeout") << "delay 400" << false << 150 << 500 << ETIMEDOUT;
    QTest::newRow("delay within timeout") << "delay 100" << true << 1000 << 500 << 0;
    // Trickle is compared against byteMs: a gap of 10 passes a 500 ms byte timeout, and 40 fails a
    // 10 ms one on both transports.
    QTest::newRow("trickle within byte timeout") << "trickle 10" << true << 1000 << 500 << 0;
    QTest::newRow("trickle past byte timeout") << "trickle 40" << true << 1000 << 10 << ETIMEDOUT;
    QTest::newRow("trickle past byte timeout tcp") << "trickle 40" << false << 1000 << 10 << ETIMEDOUT;
}

void TestDriveSimProcess::faults()
{
    QFETCH(QString, fault);
    QFETCH(bool, overRtu);
    QFETCH(int, responseMs);
    QFETCH(int, byteMs);
    QFETCH(int, expectedErrno);

    SimDrive sim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu"), QStringLiteral("pty") });
    QVERIFY(sim.start());
    // Both masters connect to the same process, so one SimDrive serves the TCP and the RTU rows
    // alike.
    Master master
        = overRtu ? rtuMaster(sim.rtuPath(), 1, responseMs) : tcpMaster(sim.tcpPort(), 1, responseMs);
    QVERIFY(master);
    // The byte timeout is set in microseconds with zero seconds. byteMs 10 becomes 10000 µs.
    modbus_set_byte_timeout(master.get(), 0, static_cast<uint32_t>(byteMs) * 1000);

    uint16_t words[32] = {};
    // A clean read before the fault shows the link works. It also makes the request log hold one
    // entry for this read before the faulted one.
    QCOMPARE(modbus_read_registers(master.get(), StatusRead.address, StatusRead.count, words),
             StatusRead.count);
    QCOMPARE(sim.command(QStringLiteral("fault ") + fault), QStringLiteral("ok"));
    // errno is cleared so that a value left by an earlier call cannot pass the comparison below.
    errno = 0;
    const int rc = modbus_read_registers(master.get(), StatusRead.address, StatusRead.count, words);
    if (expectedErrno == 0) {
        QCOMPARE(rc, StatusRead.count);
    } else {
        QCOMPARE(rc, -1);
        QVERIFY2(errno == expectedErrno, modbus_strerror(errno));
    }
    // The request is on record whatever the fault did to its reply.
    QCOMPARE(sim.requests().count(QStringLiteral("03:0x0600:32:1")), 2);

    QVERIFY(sim.ok(QStringLiteral("fault none")));
    // The faulted master is dropped, so the next read uses a new connection or a newly opened
    // line.
    master.reset();
    if (overRtu) {
        // A late reply still on its way would meet the next master; let the line fall quiet.
        RawLink drain;
        QVERIFY(drain.openPty(sim.rtuPath()));
        drain.receive(1 << 20, 300);
    }
    Master again = overRtu ? rtuMaster(sim.rtuPath()) : tcpMaster(sim.tcpPort());
    QVERIFY(again);
    QCOMPARE(modbus_read_registers(again.get(), StatusRead.address, StatusRead.count, words),
             StatusRead.count);
}

void TestDriveSimProcess::faultsFromCommandLine()
{
    // --fault may be given more than once, and both faults here are in force from startup.
    SimDrive sim({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--fault"),
                   QStringLiteral("exception 2 0x0200 0x0206"), QStringLiteral("--fault"),
                   QStringLiteral("delay 20") });
    QVERIFY(sim.start());
    Master master = tcpMaster(sim.tcpPort());
    QVERIFY(master);
    uint16_t words[16] = {};
    // PidRead starts inside the 0x0200..0x0206 range, so exception code 2 comes back as EMBXILADD.
    QCOMPARE(modbus_read_registers(master.get(), PidRead.address, PidRead.count, words), -1);
    QCOMPARE(errno, int(EMBXILADD));
    // A read outside the range is answered. The 20 ms delay stays far below the default 1000 ms
    // timeout.
    QCOMPARE(modbus_read_registers(master.get(), MotorRead.address, 16, words), 16);

    QVERIFY(sim.ok(QStringLiteral("fault none")));
    // The raw socket is used because libmodbus's TCP master accepts a reply with any unit.
    QVERIFY(sim.ok(QStringLiteral("fault wrongunit 3")));
    RawLink link;
    QVERIFY(link.openTcp(sim.tcpPort()));
    link.send(tcpFrame(9, identityRequest));
    const QByteArray reply = link.receive(15);
    QCOMPARE(reply.size(), 15);
    // Offset 6 is the unit byte of the MBAP header. It must carry 3 even though the request named
    // unit 1.
    QCOMPARE(int(reply.at(6)), 3);
    QCOMPARE(reply.mid(9), identityWords);

    SimDrive bad({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--fault"),
                   QStringLiteral("explode") });
    // The failed start is expected to log this warning. Declaring it keeps the run from reporting
    // an unexpected message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not get ready")));
    // A fault spec that does not parse must keep the second process from becoming ready within 3
    // s.
    QVERIFY(!bad.start(3000));
    QCOMPARE(sim.command(QStringLiteral("fault exception 2 9 1")).left(5), QStringLiteral("error"));
    QCOMPARE(sim.command(QStringLiteral("fault delay")).left(5), QStringLiteral("error"));
}

void TestDriveSimProcess::exceptionOnWritesOnly()
{
    SimDrive sim({ QStringLiteral("--tcp"), QStringLiteral("0") });
    QVERIFY(sim.start());
    // The trailing "writes" limits the exception to requests that write 0x0201. Reads of it stay
    // untouched.
    QVERIFY(sim.ok(QStringLiteral("fault exception 3 0x0201 0x0201 writes")));
    Master master = tcpMaster(sim.tcpPort());
    QVERIFY(master);
    const QList<int> held = sim.get(PidRead.address, 3);

    uint16_t words[3] = { 11, 12, 13 };
    // The three-word write starts at PidRead and so covers 0x0201. Exception 3 arrives as
    // EMBXILVAL.
    QCOMPARE(modbus_write_registers(master.get(), PidRead.address, 3, words), -1);
    QCOMPARE(errno, int(EMBXILVAL));
    QCOMPARE(modbus_write_register(master.get(), PidRead.address + 1, 12), -1);
    QCOMPARE(errno, int(EMBXILVAL));
    uint16_t back[3] = {};
    // In the combined request only the write half touches 0x0201, and that is enough to refuse the
    // whole request.
    QCOMPARE(modbus_write_and_read_registers(master.get(), PidRead.address, 3, words, 0x0300, 3, back), -1);
    QCOMPARE(errno, int(EMBXILVAL));
    // Reads of the range and writes beside it are answered as usual.
    QCOMPARE(modbus_read_registers(master.get(), PidRead.address, 3, back), 3);
    // This writes only 0x0202 and reads the faulted range, so it is answered. words[0] (11) lands
    // in 0x0202.
    QCOMPARE(modbus_write_and_read_registers(master.get(), 0x0202, 1, words, PidRead.address, 3, back), 3);
    // None of the refused writes changed 0x0200 or 0x0201. The third register was rewritten on
    // purpose just above.
    QCOMPARE(sim.get(PidRead.address, 2), held.mid(0, 2));
    QCOMPARE(sim.get(0x0202), QList<int> { 11 });
    QCOMPARE(sim.command(QStringLiteral("fault exception 3 1 2 reads")).left(5), QStringLiteral("error"));
}

void TestDriveSimProcess::closeAfterRequests()
{
    SimDrive sim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--gateway"), QStringLiteral("0") });
    QVERIFY(sim.start());
    // With close-after 2, the test expects two answered requests per connection and then a
    // hang-up.
    QVERIFY(sim.ok(QStringLiteral("fault close-after 2")));
    uint16_t words[3] = {};

    Master master = tcpMaster(sim.tcpPort());
    QVERIFY(master);
    QCOMPARE(modbus_read_registers(master.get(), DriverVersion, 3, words), 3);
    QCOMPARE(modbus_read_registers(master.get(), DriverVersion, 3, words), 3);
    // The third request on the same connection fails. A new connection is served again, so the
    // count starts afresh for each connection.
    QCOMPARE(modbus_read_registers(master.get(), DriverVersion, 3, words), -1);
    Master next = tcpMaster(sim.tcpPort());
    QVERIFY(next);
    QCOMPARE(modbus_read_registers(next.get(), DriverVersion, 3, words), 3);

    // Through the gateway the second reply still arrives before the hang-up.
    RawLink link;
    QVERIFY(link.openTcp(sim.gatewayPort()));
    link.send(withCrc(identityRequest));
    QCOMPARE(link.receive(11).size(), 11);
    link.send(withCrc(identityRequest));
    QCOMPARE(link.receive(11).size(), 11);
    // The hang-up may already have happened or may still be on its way. Either ends the test
    // without failing.
    QVERIFY(link.socket.state() == QAbstractSocket::UnconnectedState
            || link.socket.waitForDisconnected(2000));
}

void TestDriveSimProcess::alarmAndTemperature()
{
    SimDrive sim;
    QVERIFY(sim.start());
    Master master = tcpMaster(sim.tcpPort());
    QVERIFY(master);
    QVERIFY(sim.ok(QStringLiteral("set alarm 0x12")));
    QVERIFY(sim.ok(QStringLiteral("set temperature 412")));
    uint16_t words[32] = {};
    // The three checks index the 32-word status block by each register's offset from
    // StatusRead.address.
    QCOMPARE(modbus_read_registers(master.get(), StatusRead.address, 32, words), 32);
    QCOMPARE(int(words[AlarmFlags - StatusRead.address]), 0x12);
    QCOMPARE(int(words[CurrentTemperature - StatusRead.address]), 412);
    QCOMPARE(int(words[GripperReady - StatusRead.address]), 0);

    // A write to AlarmReset must clear the alarm bits set through the control channel.
    QCOMPARE(modbus_write_register(master.get(), AlarmReset, 1), 1);
    QCOMPARE(modbus_read_registers(master.get(), AlarmFlags, 1, words), 1);
    QCOMPARE(int(words[0]), 0);

    QVERIFY(sim.ok(QStringLiteral("set temperature 950"))); // above the 80 C threshold
    // The exact comparison means over-temperature is the only flag left set.
    QCOMPARE(sim.get(AlarmFlags), QList<int> { Alarm::OverTemperature });
    QCOMPARE(sim.command(QStringLiteral("set temperature hot")).left(5), QStringLiteral("error"));
}

void TestDriveSimProcess::alarmCycleAndWander()
{
    // --tick 0 stops the drive from advancing on its own, so the alarm cycle moves only with
    // "step".
    SimDrive sim({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"),
                   QStringLiteral("0"), QStringLiteral("--alarm-cycle"), QStringLiteral("0x21,100,50") });
    QVERIFY(sim.start());
    // The cycle starts with its bits set. The test expects them cleared after step 10 and set
    // again after a further step 5.
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0x21 });
    QVERIFY(sim.ok(QStringLiteral("step 10")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0 });
    QVERIFY(sim.ok(QStringLiteral("step 5")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0x21 });
    QVERIFY(sim.ok(QStringLiteral("alarm-cycle off")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0 });
    // The control-channel form takes the same three values as the option, separated by spaces
    // instead of commas.
    QVERIFY(sim.ok(QStringLiteral("alarm-cycle 0x02 20 20")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0x02 });
    QVERIFY(sim.ok(QStringLiteral("alarm-cycle off")));

    // 0x0100 is the Enable register, as the request log in requestLogAndManualStepping shows.
    QVERIFY(sim.ok(QStringLiteral("put 0x0100 1")));
    QVERIFY(sim.ok(QStringLiteral("wander 5")));
    QSet<int> strokes;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(sim.ok(QStringLiteral("step 50")));
        // Only the second of the two stroke words is collected. More than three distinct values
        // over 20 steps shows that wander moved it.
        strokes.insert(sim.get(CurrentStroke, 2).value(1));
    }
    QVERIFY(strokes.size() > 3);
    QVERIFY(sim.ok(QStringLiteral("wander off")));
    // After wander is off, a long step lets the stroke settle. A second long step must then leave
    // it unchanged.
    QVERIFY(sim.ok(QStringLiteral("step 1000")));
    const QList<int> resting = sim.get(CurrentStroke, 2);
    QVERIFY(sim.ok(QStringLiteral("step 1000")));
    QCOMPARE(sim.get(CurrentStroke, 2), resting);
}

void TestDriveSimProcess::badAlarmCycleCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no times") << QStringLiteral("alarm-cycle 1");
    QTest::newRow("no bits") << QStringLiteral("alarm-cycle 0 100 100");
    QTest::newRow("zero time") << QStringLiteral("alarm-cycle 1 0 100");
    QTest::newRow("bits too wide") << QStringLiteral("alarm-cycle 0x10000 100 100");
    QTest::newRow("word for time") << QStringLiteral("alarm-cycle 1 100 soon");
    QTest::newRow("bad seed") << QStringLiteral("wander fast");
}

void TestDriveSimProcess::badAlarmCycleCommands()
{
    QFETCH(QString, line);
    SimDrive sim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"), QStringLiteral("0") });
    QVERIFY(sim.start());
    // Each bad line must draw "error " followed by a reason.
    QVERIFY(sim.command(line).startsWith(QStringLiteral("error ")));
    // Stepping after the refusal must leave the alarm flags at 0. This shows that no part of a bad
    // cycle was put in place.
    QVERIFY(sim.ok(QStringLiteral("step 100")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0 });
}

void TestDriveSimProcess::unitsAndBroadcast()
{
    // Three units starting at 5 means units 5, 6 and 7 are served.
    SimDrive sim({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu"),
                   QStringLiteral("pty"), QStringLiteral("--units"), QStringLiteral("3"),
                   QStringLiteral("--first-unit"), QStringLiteral("5") });
    QVERIFY(sim.start());
    uint16_t word = 0;

    Master six = tcpMaster(sim.tcpPort(), 6);
    QVERIFY(six);
    QCOMPARE(modbus_read_registers(six.get(), ConfigSlaveId, 1, &word), 1);
    // ConfigSlaveId reads back the unit that answered, so 6 shows which drive took the request.
    QCOMPARE(int(word), 6);
    QCOMPARE(modbus_write_register(six.get(), PidP, 66), 1);
    QCOMPARE(sim.get(PidP, 1, 6), QList<int> { 66 });
    // Unit 5 keeps its default of 120, so each unit holds its own registers.
    QCOMPARE(sim.get(PidP, 1, 5), QList<int> { 120 });

    Master missing = tcpMaster(sim.tcpPort(), 9);
    QCOMPARE(modbus_read_registers(missing.get(), ConfigSlaveId, 1, &word), -1);
    // Over TCP an absent unit draws exception EMBXGTAR. On the RTU line it draws no reply, so the
    // 200 ms timeout runs out instead.
    QCOMPARE(errno, int(EMBXGTAR));
    Master missingRtu = rtuMaster(sim.rtuPath(), 9, 200);
    QCOMPARE(modbus_read_registers(missingRtu.get(), ConfigSlaveId, 1, &word), -1);
    QCOMPARE(errno, ETIMEDOUT);

    // Unit 0 reaches every drive and is never answered.
    Master broadcast = rtuMaster(sim.rtuPath(), 0, 200);
    QVERIFY(broadcast);
    // The return value is not checked because a broadcast gets no reply. The log entry ends in
    // unit 0.
    modbus_write_register(broadcast.get(), PidI, 44);
    for (int unit = 5; unit <= 7; ++unit)
        QCOMPARE(sim.get(PidI, 1, unit), QList<int> { 44 });
    QVERIFY(sim.requests().contains(QStringLiteral("06:0x0201:1:0")));
    // Unit 8 lies past the three served units.
    QCOMPARE(sim.command(QStringLiteral("get 0x0201 1 8")).left(5), QStringLiteral("error"));
}

void TestDriveSimProcess::requestLogAndManualStepping()
{
    SimDrive sim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"), QStringLiteral("0") });
    QVERIFY(sim.start());
    Master master = tcpMaster(sim.tcpPort());
    QVERIFY(master);
    uint16_t words[48] = {};
    // The large identity read runs first and the log is then cleared. The comparison below
    // therefore sees only the four requests that follow.
    QCOMPARE(modbus_read_registers(master.get(), IdentityRead.address, IdentityRead.count, words), 48);
    QVERIFY(sim.ok(QStringLiteral("requests clear")));

    const uint16_t enable = 1;
    const uint16_t move[] = { 0, 1500, 100, 30, 100, 100, 1 };
    // Both writes use write-multiple even for one word, so every write entry below starts with 10.
    QCOMPARE(modbus_write_registers(master.get(), Enable, 1, &enable), 1);
    QCOMPARE(modbus_write_registers(master.get(), MoveBlock, MoveBlockWords, move), MoveBlockWords);
    QCOMPARE(modbus_read_registers(master.get(), StatusRead.address, 32, words), 32);
    // The read at 0x0900 fails, yet it still appears in the log.
    QCOMPARE(modbus_read_registers(master.get(), 0x0900, 1, words), -1);
    QCOMPARE(sim.requests(),
             (QStringList { QStringLiteral("10:0x0100:1:1"), QStringLiteral("10:0x0102:7:1"),
                            QStringLiteral("03:0x0600:32:1"), QStringLiteral("03:0x0900:1:1") }));

    // Without a tick the drive only moves when stepped.
    QTest::qWait(100);
    QCOMPARE(sim.get(CurrentStroke, 2), (QList<int> { 0, 0 }));
    QVERIFY(sim.ok(QStringLiteral("step 10")));
    const int partway = sim.get(CurrentStroke, 2).value(1);
    QVERIFY(partway > 0 && partway < 1500);
    QVERIFY(sim.ok(QStringLiteral("step 1000")));
    QCOMPARE(sim.get(CurrentStroke, 2), (QList<int> { 0, 1500 }));
    QCOMPARE(sim.get(PositionReached), QList<int> { 1 });
    // 0x0612 is where AlarmFlags lives. The put accepts the full 16-bit value 0xFFFF.
    QVERIFY(sim.ok(QStringLiteral("put 0x0612 0xFFFF")));
    QCOMPARE(sim.get(AlarmFlags), QList<int> { 0xFFFF });
}

void TestDriveSimProcess::controlPort()
{
    SimDrive sim({ QStringLiteral("--control-port"), QStringLiteral("0") });
    QVERIFY(sim.start());
    RawLink link;
    QVERIFY(link.openTcp(sim.controlPort()));
    // Each command ends in "\r\n", while each reply must end in a bare "\n". "put -1" reads back
    // as 65535, and decimal 512 names the same register as 0x0200.
    const QList<QPair<QByteArray, QByteArray>> exchanges {
        { "get 0x0801 3", "ok 22065 11824 11829" },
        { "put 0x0200 -1 7 unit=1", "ok" },
        { "get 512 2", "ok 65535 7" },
        { "fault trickle", "error trickle takes 1 argument(s)" },
        { "jump", "error unknown command jump" },
        { "get 0x2008 100", "error address out of range" },
    };
    for (const auto &exchange : exchanges) {
        link.send(exchange.first + "\r\n");
        // Each exchange reads until 500 ms of silence, so the reply must come alone with nothing
        // after it.
        QCOMPARE(link.receive(1 << 16, 500), exchange.second + "\n");
    }
}

void TestDriveSimProcess::storageSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("drive.store"));
    const QStringList args { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--store"), store };
    {
        SimDrive first(args);
        QVERIFY(first.start());
        Master master = tcpMaster(first.tcpPort());
        QVERIFY(master);
        QCOMPARE(modbus_write_register(master.get(), PidP, 555), 1);
        QCOMPARE(modbus_write_register(master.get(), pointAddress(15, PointField::Wait), 1234), 1);
        QCOMPARE(modbus_write_register(master.get(), PowerOffStorage, 1), 1);
        // The write to PidI comes after the store request. In the second run PidI (0x0201) must
        // therefore read 15 rather than 77.
        QCOMPARE(modbus_write_register(master.get(), PidI, 77), 1); // after the store: lost
        QCOMPARE(first.get(PowerOffStorageState), QList<int> { 1 });
    }
    QVERIFY(QFile::exists(store));

    SimDrive second(args);
    QVERIFY(second.start());
    QCOMPARE(second.get(PidP, 2), (QList<int> { 555, 15 }));
    QCOMPARE(second.get(pointAddress(15, PointField::Wait)), QList<int> { 1234 });

    // A software restart drops what was not stored.
    Master master = tcpMaster(second.tcpPort());
    QVERIFY(master);
    QCOMPARE(modbus_write_register(master.get(), PidP, 1), 1);
    const uint16_t one = 1;
    // After a restart PidP reads the stored 555 instead of the unsaved 1. RestoreFactory then
    // brings back the default of 120.
    QCOMPARE(modbus_write_registers(master.get(), Restart, 1, &one), 1);
    QCOMPARE(second.get(PidP), QList<int> { 555 });
    QCOMPARE(modbus_write_register(master.get(), RestoreFactory, 1), 1);
    QCOMPARE(second.get(PidP), QList<int> { 120 });
}

void TestDriveSimProcess::bootloaderReceivesImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("image.bin"));
    SimDrive sim({ QStringLiteral("--bootloader"), QStringLiteral("pty"), QStringLiteral("--image-out"), out,
                   QStringLiteral("--quiet"), QStringLiteral("300") });
    QVERIFY(sim.start());
    RawLink line;
    // Each 0xF7 poll byte sent before the image must be answered with a single byte.
    QVERIFY(line.openPty(sim.bootloaderPath()));
    for (int i = 0; i < 10; ++i) {
        line.send(QByteArray(1, char(0xF7)));
        QCOMPARE(line.receive(1).toHex(), QByteArray("7f"));
    }

    // The image uses a fixed seed, so its MD5 is the same in every run. The first byte is forced
    // to the poll value.
    QByteArray image(2500, '\0');
    QRandomGenerator generator(7);
    for (char &c : image)
        c = char(generator.bounded(256));
    image[0] = char(0xF7); // an image may well start with the poll byte
    // The image goes in 1024-byte chunks with 50 ms pauses: 1024, 1024 and 452 bytes. The pauses
    // stay below the 300 given to --quiet.
    for (int at = 0; at < image.size(); at += 1024) {
        line.send(image.mid(at, 1024));
        QTest::qWait(50);
    }
    // The process must report the image size and its MD5 on one "image" line.
    const QString done = sim.waitForLine(QStringLiteral("image"), 5000);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    QCOMPARE(done, QStringLiteral("image 2500 ") + md5);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), image);
    QVERIFY(line.receive(1, 100).isEmpty()); // image bytes are never answered
}

QTEST_GUILESS_MAIN(TestDriveSimProcess)
#include "tst_drivesimprocess.moc"
