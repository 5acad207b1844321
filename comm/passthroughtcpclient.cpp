/*
 * Sends Modbus RTU register requests to a drive through a TCP gateway, on top of an
 * RtuTcp::Context that open creates from the connect parameters and disconnect closes and drops.
 * Each request first checks that a context exists. selectUnit then points it at the unit and
 * attaches the traffic observer, and the request runs as a single transport call. When a call to a
 * non-zero unit fails, noteFailure sorts the context's error into a FailureCause, and
 * closeUnlessRefused drops the link unless the drive only refused. finish then reports any unit 0
 * request that reached the transport as 0.
 */
#include "passthroughtcpclient.h"

#include "rtutcp/rtutcpcontext.h"
#include "wirehublogging.h"

#include <QDebug>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>

PassThroughTCPClient::PassThroughTCPClient()
    : m_param(new PassThroughTCPConnectParam)
{
}

// Closes an open link first; disconnect closes the context before resetting it and clears the
// connected state.
PassThroughTCPClient::~PassThroughTCPClient()
{
    if (isConnect())
        disconnect();
    qCDebug(lcComm, "~PassThroughServerTCP");
}

CommunicationType PassThroughTCPClient::getCommunicationType()
{
    return TYPE_PASS_THROUGH_TCP;
}

// Accepts only a PassThroughTCPConnectParam; any other type, or null, fails without touching the
// current link. The parameter serves this open only and is not stored in m_param.
bool PassThroughTCPClient::connect(ConnectParam *param)
{
    const auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param);
    if (!gateway)
        return false;
    return open(*gateway);
}

// Opens with the stored parameters that callers reach through getConnectParam.
bool PassThroughTCPClient::connect()
{
    return open(*m_param);
}

bool PassThroughTCPClient::open(const PassThroughTCPConnectParam &param)
{
    // An open link returns true without reconnecting, so changed parameters take effect only after
    // a disconnect.
    if (isConnect())
        return true;
    // The UTF-8 copy lives in a local so the pointer handed to create stays valid for the call.
    const QByteArray ip = param.ip.toUtf8();
    m_context = RtuTcp::Context::create(ip.constData(), param.port);
    if (!m_context) {
        std::fprintf(stderr, "Unable to allocate libmodbus context\n");
        setLastFailure(FailureCause::Connection, QStringLiteral("no address or an address too long"));
        return false;
    }
    // A failed connect goes through disconnect, which drops the context, so the next open starts
    // from a fresh create.
    if (m_context->connect() == -1) {
        std::fprintf(stderr, "Connection failed: %s\n", m_context->errorText().c_str());
        setLastFailure(FailureCause::Connection, QString::fromStdString(m_context->errorText()));
        disconnect();
        return false;
    }
    setBroadcast(param.deviceId == 0);
    // No drive answers a broadcast, so waiting long for it only stalls the queue.
    const int timeoutMs = param.deviceId != 0 ? param.timeout : 100;
    // The timeout is split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs. Zero or
    // less leaves the context's timeout unchanged.
    if (timeoutMs > 0)
        m_context->setResponseTimeout(static_cast<uint32_t>(timeoutMs / 1000),
                                      static_cast<uint32_t>((timeoutMs % 1000) * 1000));
    setConnect(true);
    return true;
}

// Can be called repeatedly: with no context it only clears the connected state. It always returns
// true.
bool PassThroughTCPClient::disconnect()
{
    qCDebug(lcComm, "disconnect");
    if (m_context) {
        m_context->close();
        m_context.reset();
    }
    setConnect(false);
    return true;
}

// Clears the last failure first, so a cause left by an earlier request never describes this one.
bool PassThroughTCPClient::selectUnit(int slave)
{
    setLastFailure(FailureCause::None, QString());
    // The transport keeps the previous unit when it refuses one; sending there
    // would reach the wrong drive. Refused, the request fails and closes the
    // connection, as a lost link does.
    if (m_context->setSlave(slave) == -1) {
        std::fprintf(stderr, "Invalid slave id %d\n", slave);
        setLastFailure(FailureCause::Connection, QStringLiteral("Invalid slave id %1").arg(slave));
        disconnect();
        return false;
    }
    // Reattached on every request, so a changed traffic observer applies from the next request on.
    m_context->setTrafficObserver(trafficObserver());
    return true;
}

// Checks run in this order: ETIMEDOUT means no answer, and InvalidCrc a bad CRC. A code strictly
// between ErrorBase and InvalidCrc is an exception numbered by its distance from ErrorBase, so
// ErrorBase + 2 gives exception 2. A code from InvalidData up is a bad reply, and anything else is
// a connection failure.
void PassThroughTCPClient::noteFailure()
{
    const int error = m_context->lastError();
    const QString text = QString::fromStdString(m_context->errorText());
    if (error == ETIMEDOUT)
        setLastFailure(FailureCause::NoAnswer, text);
    else if (error == RtuTcp::InvalidCrc)
        setLastFailure(FailureCause::BadCrc, text);
    else if (error > RtuTcp::ErrorBase && error < RtuTcp::InvalidCrc)
        setLastFailure(FailureCause::Exception, text, error - RtuTcp::ErrorBase);
    else if (error >= RtuTcp::InvalidData)
        setLastFailure(FailureCause::BadReply, text);
    else
        setLastFailure(FailureCause::Connection, text);
}

// The reader has taken the whole exception reply off the socket and checked
// its CRC, so a refusal leaves the link ready for the next request.
void PassThroughTCPClient::closeUnlessRefused()
{
    // Any other failure drops the context, so later requests return -1 at the context check until
    // connect runs again.
    if (!lastFailureIsRefusal())
        disconnect();
}

// Unit 0 is a broadcast: no reply is expected, so its outcome is not a failure.
int PassThroughTCPClient::finish(int slave, int result)
{
    if (slave == 0)
        return 0;
    return result;
}

// A missing context or a refused unit returns -1 before anything is sent. A failed write to unit 0
// is neither noted nor closes the link.
int PassThroughTCPClient::write(int slave, int address, int count, const unsigned short *source)
{
    if (!m_context) {
        std::fprintf(stderr, "Write error, no libmodbus context\n");
        return -1;
    }
    if (!selectUnit(slave))
        return -1;
    const int result = m_context->writeRegisters(address, count, source);
    if (slave != 0 && result == -1) {
        noteFailure();
        qCDebug(lcComm, "pass-through write failed: %s", m_context->errorText().c_str());
        std::fprintf(stderr, "Write error, callback error\n");
        closeUnlessRefused();
    }
    return finish(slave, result);
}

// Single-register form of the write above, with the same failure handling.
int PassThroughTCPClient::write(int slave, int address, unsigned short value)
{
    if (!m_context) {
        std::fprintf(stderr, "Write error, no libmodbus context\n");
        return -1;
    }
    if (!selectUnit(slave))
        return -1;
    const int result = m_context->writeRegister(address, value);
    if (slave != 0 && result == -1) {
        noteFailure();
        qCDebug(lcComm, "pass-through write failed: %s", m_context->errorText().c_str());
        std::fprintf(stderr, "Write error, callback error\n");
        closeUnlessRefused();
    }
    return finish(slave, result);
}

// Writes writeCount registers and reads readCount into destination in one request. Failures are
// handled as in write.
int PassThroughTCPClient::writeAndRead(int slave, int writeAddress, int writeCount,
                                       const unsigned short *source, int readAddress, int readCount,
                                       unsigned short *destination)
{
    if (!m_context) {
        std::fprintf(stderr, "Write error no libmodbus context\n");
        return -1;
    }
    if (!selectUnit(slave))
        return -1;
    const int result = m_context->writeAndReadRegisters(writeAddress, writeCount, source, readAddress,
                                                        readCount, destination);
    if (slave != 0 && result == -1) {
        noteFailure();
        std::fprintf(stderr, "Write error %s\n", m_context->errorText().c_str());
        closeUnlessRefused();
    }
    return finish(slave, result);
}

// The log messages show address >> 8 as the region, so 0x0406 is logged as region 4.
int PassThroughTCPClient::read(int slave, int address, int count, unsigned short *destination)
{
    if (!m_context) {
        qCCritical(lcComm, "Read region %d error, no libmodbus context", address >> 8);
        return -1;
    }
    if (!selectUnit(slave))
        return -1;
    const int result = m_context->readRegisters(address, count, destination);
    if (slave != 0 && result == -1) {
        noteFailure();
        qCDebug(lcComm, "pass-through read failed: %s", m_context->errorText().c_str());
        std::fprintf(stderr, "Read region %d error, callback error\n", address >> 8);
        closeUnlessRefused();
    }
    return finish(slave, result);
}

// Returns the object that connect() opens with; the client keeps ownership.
PassThroughTCPConnectParam *PassThroughTCPClient::getConnectParam()
{
    return m_param.get();
}
