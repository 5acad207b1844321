/*
 * Drives RtuTcp::Context end to end over loopback. ScriptedPeer supplies exact request and reply
 * bytes, trickled or missing replies and closes. A peer destroyed before use leaves a port that
 * refuses connections, and StalledListener gives a connect that never completes. Each test
 * compares return values and errorText() against fixed strings, and StderrCapture checks the lines
 * create() prints for bad addresses. The remaining tests check defaults, argument limits and
 * socket options.
 */
#include "rtutcp/rtutcpcontext.h"
#include "scriptedpeer.h"
#include "stalledlistener.h"
#include "stderrcapture.h"

#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <netinet/tcp.h>
#include <sys/resource.h>

using namespace RtuTcp;

namespace {

// Returns null both when create() rejects the address and when connect() fails, so one
// QVERIFY(context) covers both cases.
std::unique_ptr<Context> connectedTo(int port)
{
    auto context = Context::create("127.0.0.1", port);
    if (context && context->connect() != 0)
        context.reset();
    return context;
}

QString lastErrorOf(const Context &context)
{
    return QString::fromStdString(context.errorText());
}

} // namespace

class TestRtuTcpContext : public QObject
{
    Q_OBJECT

private slots:
    void addressText_data();
    void addressText();
    void exactFrames();
    void tricklingReply_data();
    void tricklingReply();
    void silentPeerFailsAfterResponseTimeout();
    void peerClosing();
    void refusedConnection();
    void connectAttemptIsBounded();
    void socketOptions();
    void highDescriptorNumbers();
    void refusedUnitKeepsPrevious();
    void timeoutLimits();
    void requestWithoutSocket();
};

void TestRtuTcpContext::addressText_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("empty") << QByteArray("") << false << QByteArray("The IP string is empty\n");
    // Sixteen characters are refused with a truncation line, while fifteen, the longest dotted
    // quad, is accepted without any output.
    QTest::newRow("16 characters") << QByteArray("127.000.000.0001") << false
                                   << QByteArray("The IP string has been truncated\n");
    QTest::newRow("15 characters") << QByteArray("255.255.255.255") << true << QByteArray();
}

void TestRtuTcpContext::addressText()
{
    QFETCH(QByteArray, ip);
    QFETCH(bool, created);
    QFETCH(QByteArray, line);

    StderrCapture capture;
    const auto context = Context::create(ip.constData(), 502);
    QCOMPARE(capture.text(), line);
    QCOMPARE(context != nullptr, created);
    if (context) {
        // Defaults after create(): unit 255 and 500 ms for both the response timeout and the byte
        // timeout.
        QCOMPARE(context->slave(), 255);
        QCOMPARE(context->timeouts().responseUs, int64_t(500000));
        QCOMPARE(context->timeouts().byteUs, int64_t(500000));
    }
}

void TestRtuTcpContext::exactFrames()
{
    ScriptedPeer peer;
    // Each expect(8) takes one eight-byte request before the peer answers, so the replies stay in
    // step with the requests. At the end, the received bytes must be exactly the two request
    // frames joined together.
    peer.expect(8).sendHex("0103020abcbf55").expect(8).sendHex("01060100000149f6");
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    QCOMPARE(context->setSlave(1), 0);
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0, 1, &value), 1);
    QCOMPARE(value, uint16_t(0x0ABC));
    QCOMPARE(context->writeRegister(0x0100, 1), 1);
    // Closing before finish() lets the peer's hold loop see the close and return, instead of
    // waiting out 10 seconds of silence.
    context->close();
    peer.finish();
    QCOMPARE(peer.received().toHex(), QByteArray("010300000001840a01060100000149f6"));
}

void TestRtuTcpContext::tricklingReply_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("result");

    // With a 200 ms byte timeout, 60 ms gaps keep every byte in time, while a 400 ms gap ends the
    // read after the first byte.
    QTest::newRow("pauses below the byte timeout") << 60 << 1;
    QTest::newRow("a pause beyond it") << 400 << -1;
}

void TestRtuTcpContext::tricklingReply()
{
    QFETCH(int, pauseMs);
    QFETCH(int, result);

    ScriptedPeer peer;
    peer.expect(8).trickle(QByteArray::fromHex("0103020abcbf55"), pauseMs);
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    context->setSlave(1);
    // The one-second response timeout covers the wait for the first byte only; each later byte
    // gets the 200 ms byte timeout.
    context->setResponseTimeout(1, 0);
    context->setByteTimeout(0, 200000);
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0, 1, &value), result);
    if (result < 0)
        QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection timed out"));
    else
        QCOMPARE(value, uint16_t(0x0ABC));
}

void TestRtuTcpContext::silentPeerFailsAfterResponseTimeout()
{
    ScriptedPeer peer;
    peer.expect(8);
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    context->setSlave(1);
    context->setResponseTimeout(0, 200000);
    QElapsedTimer clock;
    clock.start();
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0x0100, 1, &value), -1);
    // The peer reads the request and never answers, so the elapsed time must land near the 200 ms
    // response timeout.
    QVERIFY(clock.elapsed() >= 190);
    QVERIFY2(clock.elapsed() < 2000, "the wait must end at the response timeout");
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection timed out"));
}

void TestRtuTcpContext::peerClosing()
{
    ScriptedPeer peer;
    // The peer sends three bytes and then closes, so the reader meets end of file in the middle of
    // a frame, which is reported as a reset rather than a timeout.
    peer.expect(8).sendHex("010302").closeConnection();
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    context->setSlave(1);
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0, 1, &value), -1);
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection reset by peer"));
}

void TestRtuTcpContext::refusedConnection()
{
    // The peer's listener is bound and then closed when this scope ends, leaving a port with
    // nothing listening on it.
    int port = 0;
    {
        ScriptedPeer closed;
        port = closed.port();
    }
    auto context = Context::create("127.0.0.1", port);
    QCOMPARE(context->connect(), -1);
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection refused"));
    // A failed connect leaves no socket behind.
    QCOMPARE(context->socket(), -1);
}

void TestRtuTcpContext::connectAttemptIsBounded()
{
    StalledListener stalled;
    auto context = Context::create("127.0.0.1", stalled.port);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(context->connect(), -1);
    // No timeout is set here, so the 500 ms default response timeout bounds the connect; hence at
    // least 450 ms must elapse.
    QVERIFY(clock.elapsed() >= 450);
    QVERIFY2(clock.elapsed() < 2000, "the attempt must end at the response timeout");
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection timed out"));
    QCOMPARE(context->socket(), -1);
}

void TestRtuTcpContext::socketOptions()
{
    ScriptedPeer peer;
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    int noDelay = 0;
    socklen_t size = sizeof(noDelay);
    // Nagle's algorithm must be off and the socket must be close-on-exec.
    QCOMPARE(getsockopt(context->socket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    QVERIFY(noDelay != 0);
    QVERIFY(fcntl(context->socket(), F_GETFD) & FD_CLOEXEC);
    // The first wait for a reply is the socket's own receive timeout.
    QCOMPARE(context->setResponseTimeout(0, 250000), 0);
    timeval timeout {};
    size = sizeof(timeout);
    QCOMPARE(getsockopt(context->socket(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &size), 0);
    // The kernel keeps it in whole clock ticks, rounded up.
    const long timeoutUs = timeout.tv_sec * 1000000 + timeout.tv_usec;
    QVERIFY2(timeoutUs >= 250000 && timeoutUs <= 260000, qPrintable(QString::number(timeoutUs)));
}

void TestRtuTcpContext::highDescriptorNumbers()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    // An unprivileged process can raise the soft limit only up to rlim_max, so below 1200 the test
    // cannot place a socket above 1024.
    if (limit.rlim_max < 1200)
        QSKIP("the descriptor limit does not reach past 1024");
    if (limit.rlim_cur < 1200) {
        limit.rlim_cur = 1200;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    // Occupy every number up to 1100 so the socket lands above select()'s range.
    QVector<int> filler;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // dup returns the lowest free number, so these calls fill every gap below 1100 and push the
    // peer's and the context's sockets above 1024.
    for (int fd = ::dup(null); fd >= 0 && fd < 1100; fd = ::dup(null))
        filler.append(fd);

    ScriptedPeer peer;
    // The second expect(8) takes the second request, but no reply follows, so the second read
    // times out after 200 ms.
    peer.expect(8).sendHex("0103020abcbf55").expect(8);
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    QVERIFY(context->socket() > 1024);
    context->setSlave(1);
    context->setResponseTimeout(0, 200000);
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0, 1, &value), 1);
    QCOMPARE(value, uint16_t(0x0ABC));
    QCOMPARE(context->readRegisters(0, 1, &value), -1);
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Connection timed out"));
    // Resetting first closes the context's socket before the filler descriptors are released.
    context.reset();
    for (int fd : qAsConst(filler))
        ::close(fd);
    ::close(null);
}

void TestRtuTcpContext::refusedUnitKeepsPrevious()
{
    ScriptedPeer peer;
    peer.expect(8).sendHex("0103020abcbf55");
    peer.start();
    auto context = connectedTo(peer.port());
    QVERIFY(context);
    QCOMPARE(context->setSlave(1), 0);
    // Each refused unit leaves the selection at 1.
    for (int unit : { 248, 254, 256, -1 }) {
        QCOMPARE(context->setSlave(unit), -1);
        QCOMPARE(context->slave(), 1);
    }
    // 255 is accepted, yet the request below must go out with unit 1, which the test checks as the
    // first received byte.
    QCOMPARE(context->setSlave(255), 0);
    QCOMPARE(context->setSlave(1), 0);
    uint16_t value = 0;
    QCOMPARE(context->readRegisters(0, 1, &value), 1);
    context->close();
    peer.finish();
    QCOMPARE(peer.received().left(1).toHex(), QByteArray("01"));
}

void TestRtuTcpContext::timeoutLimits()
{
    auto context = Context::create("127.0.0.1", 502);
    // Zero, and a full second given in the microsecond part, are both refused and leave the 500 ms
    // default. Seconds and microseconds combine, so (3, 0) gives 3000000 and (0, 999999) stays as
    // given.
    QCOMPARE(context->setResponseTimeout(0, 0), -1);
    QCOMPARE(context->setResponseTimeout(0, 1000000), -1);
    QCOMPARE(context->timeouts().responseUs, int64_t(500000));
    QCOMPARE(context->setResponseTimeout(3, 0), 0);
    QCOMPARE(context->timeouts().responseUs, int64_t(3000000));
    QCOMPARE(context->setResponseTimeout(0, 999999), 0);
    QCOMPARE(context->timeouts().responseUs, int64_t(999999));
}

void TestRtuTcpContext::requestWithoutSocket()
{
    auto context = Context::create("127.0.0.1", 502);
    uint16_t value = 0;
    // With no connect() there is no socket, so the read fails. The second read's count of 126
    // exceeds the read limit, and that failure is what errorText reports.
    QCOMPARE(context->readRegisters(0, 1, &value), -1);
    QCOMPARE(context->readRegisters(0, 126, &value), -1);
    QCOMPARE(lastErrorOf(*context), QStringLiteral("Too many data"));
}

QTEST_GUILESS_MAIN(TestRtuTcpContext)
#include "tst_rtutcpcontext.moc"
