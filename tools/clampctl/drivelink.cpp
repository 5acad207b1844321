/*
 * Turns register reads and writes into Wirehub requests. The connection is opened lazily in
 * ensureOpen, and each failure is described in m_error and m_failure. read and write cut a block
 * into pieces no larger than the register map's per-request limit and stop at the first piece that
 * fails. fail() then maps the connection's failure cause to a Failure kind and a message naming
 * the unit, the link and the register range. A host name is resolved to one IPv4 address once and
 * reused for later connections. The traffic observer is a file-wide pointer handed to each
 * connection when it is created.
 */
#include "drivelink.h"

#include "registermap.h"
#include "serialaccess.h"
#include "wirehub.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace {

TrafficObserver *traceObserver = nullptr;

QString range(int address, int count)
{
    // One address alone, or a first..last span: address 0x10 with count 3 gives 0x0010..0x0012.
    const QString first = QStringLiteral("0x%1").arg(address, 4, 16, QLatin1Char('0'));
    if (count <= 1)
        return first;
    return QStringLiteral("%1..0x%2").arg(first).arg(address + count - 1, 4, 16, QLatin1Char('0'));
}

// The first IPv4 address of host, which the connections take in dotted form.
bool resolveIpv4(const QString &host, QString &address, QString &why)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // The hints ask only for IPv4 stream sockets, so ai_addr is a sockaddr_in. Only the first
    // result is used.
    const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        why = QString::fromLocal8Bit(rc == EAI_SYSTEM ? strerror(errno) : gai_strerror(rc));
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    address = QString::fromLatin1(text);
    return true;
}

} // namespace

DriveLink::DriveLink(LinkSettings settings)
    : m_settings(std::move(settings))
{
}

DriveLink::~DriveLink() = default;

void DriveLink::setTrafficObserver(TrafficObserver *observer)
{
    traceObserver = observer;
}

void DriveLink::setTimeoutMs(int milliseconds)
{
    // An unchanged value keeps the connection. Otherwise the next ensureOpen builds a new
    // connection with the new timeout.
    if (m_settings.timeoutMs == milliseconds)
        return;
    m_settings.timeoutMs = milliseconds;
    m_connection.reset();
}

bool DriveLink::ensureOpen(int unit)
{
    // Each request starts from a clean error state, so errorText, failure and exceptionCode
    // describe only the latest call.
    m_error.clear();
    m_failure = Failure::None;
    m_exceptionCode = 0;
    // A connection object that exists but is not connected is kept and reconnected further down,
    // not rebuilt.
    if (m_connection && m_connection->isConnect())
        return true;
    if (!m_connection) {
        LinkSettings settings = m_settings;
        if (settings.kind == LinkSettings::Tcp || settings.kind == LinkSettings::Gateway) {
            QString why;
            // The lookup happens only the first time; later connections reuse m_resolvedHost.
            if (m_resolvedHost.isEmpty() && !resolveIpv4(settings.host, m_resolvedHost, why)) {
                m_failure = Failure::LinkDown;
                m_error = QStringLiteral("cannot find the host %1: %2").arg(settings.host, why);
                return false;
            }
            settings.host = m_resolvedHost;
        }
        const ConnectionDescription description = settings.description(unit);
        m_connection = description.createConnection();
        if (m_connection)
            m_connection->setTrafficObserver(traceObserver);
        if (!m_connection) {
            m_failure = Failure::LinkDown;
            m_error = settings.kind == LinkSettings::None
                ? QStringLiteral("no connection given (--tcp, --rtu-tcp or --rtu)")
                : QStringLiteral("cannot reach unit %1 %2: %3")
                      .arg(unit)
                      .arg(settings.where(), description.problem());
            return false;
        }
    }
    if (m_connection->connect())
        return true;
    const QString cause = m_connection->lastFailureText();
    m_failure = Failure::LinkDown;
    // For a serial device, the platform's access advice, when there is any, replaces the raw
    // cause.
    if (m_settings.kind == LinkSettings::Serial) {
        const QString advice = Platform::serialAccessAdvice(m_settings.device);
        m_error = advice.isEmpty() ? QStringLiteral("cannot open %1: %2").arg(m_settings.device, cause)
                                   : QStringLiteral("cannot open %1: %2").arg(m_settings.device, advice);
    } else
        m_error = QStringLiteral("cannot connect to %1: %2").arg(m_settings.endpoint(), cause);
    return false;
}

void DriveLink::fail(int unit, int address, int count)
{
    const QString who = QStringLiteral("unit %1 %2").arg(unit).arg(m_settings.where());
    // fail runs only after a request on m_connection has failed, so the connection exists here.
    const QString cause = m_connection->lastFailureText();
    switch (m_connection->lastFailure()) {
    case FailureCause::NoAnswer:
        m_failure = Failure::NoAnswer;
        m_error
            = QStringLiteral("no answer from %1 after %2 ms").arg(who).arg(m_settings.effectiveTimeoutMs());
        break;
    case FailureCause::BadCrc:
        m_failure = Failure::Garbled;
        m_error = QStringLiteral("garbled reply from %1 (bad CRC)").arg(who);
        break;
    case FailureCause::Exception:
        m_failure = Failure::Refused;
        m_exceptionCode = m_connection->lastExceptionCode();
        m_error = QStringLiteral("%1 refused registers %2: %3").arg(who, range(address, count), cause);
        break;
    case FailureCause::BadReply:
        m_failure = Failure::Garbled;
        m_error = QStringLiteral("unexpected reply from %1: %2").arg(who, cause);
        break;
    case FailureCause::Connection:
        m_failure = Failure::Other;
        m_error = QStringLiteral("link to %1 failed: %2").arg(who, cause);
        break;
    case FailureCause::None:
        m_failure = Failure::Other;
        m_error = QStringLiteral("%1 cannot be addressed on this link").arg(who);
        break;
    }
}

bool DriveLink::read(int unit, int address, int count, QVector<quint16> &words)
{
    words.resize(count);
    for (int done = 0; done < count;) {
        if (!ensureOpen(unit))
            return false;
        // Pieces take the read limit until the remainder; with a limit of 125, a count of 300 goes
        // as 125, 125 and 50. Each piece goes through ensureOpen first.
        const int piece = std::min(RegisterMap::MaxReadRegisters, count - done);
        if (m_connection->read(unit, address + done, piece, words.data() + done) == -1) {
            fail(unit, address + done, piece);
            return false;
        }
        done += piece;
    }
    return true;
}

bool DriveLink::write(int unit, int address, const QVector<quint16> &words)
{
    for (int done = 0; done < words.size();) {
        if (!ensureOpen(unit))
            return false;
        const int piece = std::min(RegisterMap::MaxWriteRegisters, int(words.size()) - done);
        // A failing piece is reported with its own address and size. Pieces before it have already
        // been written and stay written.
        if (m_connection->write(unit, address + done, piece, words.constData() + done) == -1) {
            fail(unit, address + done, piece);
            return false;
        }
        done += piece;
    }
    return true;
}
