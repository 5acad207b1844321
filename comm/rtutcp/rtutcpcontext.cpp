/*
 * Sends one register request at a time over a TCP socket as a raw RTU frame and waits for its
 * reply. Each public operation builds a Request with the frame helpers. transact then sends it,
 * reads the reply with readReply under the stored timeouts and checks it with checkReply. It
 * returns the register count, or -1 with the cause kept in m_error. connect must succeed before
 * any operation, otherwise transact fails with EBADF, and setSlave chooses the unit that later
 * requests carry. When an observer is set, both frames of each exchange are reported to it only
 * after the reply has been handled.
 */
#include "rtutcpcontext.h"

#include "traffictap.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace RtuTcp {

namespace {

// Sorts the cause of a failed exchange for the traffic observer. Exception codes sit above
// ErrorBase and below InvalidCrc, so they count as a well-formed answer. Codes from InvalidCrc
// upward mean the reply frame was refused. Every other value, such as a system errno, counts as a
// lost connection.
FrameError frameErrorOf(int error, int unit)
{
    // A broadcast request that times out is classed as NoReply rather than Timeout.
    if (error == ETIMEDOUT)
        return unit == BroadcastUnit ? FrameError::NoReply : FrameError::Timeout;
    if (error > ErrorBase && error < InvalidCrc)
        return FrameError::None; // the drive answered with an exception
    if (error >= InvalidCrc)
        return FrameError::Rejected;
    return FrameError::ConnectionLost;
}

int64_t toMicroseconds(uint32_t seconds, uint32_t microseconds)
{
    // Widened to 64 bits before multiplying, so a large seconds value cannot overflow; for example
    // (1, 500000) gives 1500000.
    return static_cast<int64_t>(seconds) * 1000000 + microseconds;
}

bool validTimeout(uint32_t seconds, uint32_t microseconds)
{
    // Refuses a zero timeout and a microsecond part of a full second or more, so (0, 1000000) must
    // be given as (1, 0).
    return !(seconds == 0 && microseconds == 0) && microseconds < 1000000;
}

// The connection attempt is bounded like the first byte of a reply.
int waitWritable(int fd, int64_t timeoutUs)
{
    timespec ts { static_cast<time_t>(timeoutUs / 1000000), static_cast<long>((timeoutUs % 1000000) * 1000) };
    pollfd pfd { fd, POLLOUT, 0 };
    int ready;
    do {
        ready = ppoll(&pfd, 1, &ts, nullptr);
    } while (ready < 0 && errno == EINTR);
    // ppoll returning 0 means the wait ran out; errno is set by hand so the caller reports
    // ETIMEDOUT.
    if (ready == 0) {
        errno = ETIMEDOUT;
        return -1;
    }
    if (ready < 0)
        return -1;
    // The socket being writable only says the non-blocking connect finished; SO_ERROR tells
    // whether it succeeded, and a pending error becomes errno.
    int pending = 0;
    socklen_t size = sizeof(pending);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) < 0)
        return -1;
    if (pending != 0) {
        errno = pending;
        return -1;
    }
    return 0;
}

} // namespace

std::unique_ptr<Context> Context::create(const char *ip, int port)
{
    const size_t length = ip ? std::strlen(ip) : 0;
    if (length == 0) {
        std::fprintf(stderr, "The IP string is empty\n");
        errno = EINVAL;
        return nullptr;
    }
    if (length >= sizeof(m_ip)) {
        std::fprintf(stderr, "The IP string has been truncated\n");
        errno = EINVAL;
        return nullptr;
    }
    return std::unique_ptr<Context>(new Context(ip, port));
}

Context::Context(const char *ip, int port)
    : m_port(port)
{
    // The length was checked in create, the only caller of this private constructor, so the copy
    // with its terminator always fits.
    std::memcpy(m_ip, ip, std::strlen(ip) + 1);
}

Context::~Context()
{
    close();
}

// Keeps the cause for lastError and errorText and yields -1, so every failure path can end in
// return fail(...).
int Context::fail(int error)
{
    m_error = error;
    return -1;
}

int Context::connect()
{
    // Any earlier socket is closed first, so reconnecting does not leak a descriptor, and m_fd
    // stays -1 if this attempt fails.
    close();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // inet_pton with AF_INET accepts only dotted-decimal IPv4, so a host name fails here with
    // EINVAL.
    if (m_port < 0 || m_port > 0xFFFF || inet_pton(AF_INET, m_ip, &address.sin_addr) != 1)
        return fail(EINVAL);
    address.sin_port = htons(static_cast<uint16_t>(m_port));

    // Opened non-blocking so that the connect below can be bounded by the response timeout instead
    // of the system's own connect timeout.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(errno);
    // Requests are single small frames; waiting to coalesce them only adds latency.
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) < 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) < 0) {
        // EINPROGRESS and EINTR both leave the connection still being set up, so both wait for
        // writability. Any other error, or a failed wait, closes the descriptor and reports the
        // errno that was saved before close could change it.
        if ((errno != EINPROGRESS && errno != EINTR) || waitWritable(fd, m_timeouts.responseUs) < 0) {
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
    }
    // Connected: from now on the socket blocks on receive, bounded by its
    // receive timeout, which saves a poll() per reply; sends never block.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || applyReceiveTimeout(fd) < 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // The descriptor is stored only after every step has succeeded.
    m_fd = fd;
    return 0;
}

int Context::applyReceiveTimeout(int fd) const
{
    // Splits the microsecond total into a timeval, for example 1500000 into 1 s and 500000 us.
    timeval tv { static_cast<time_t>(m_timeouts.responseUs / 1000000),
                 static_cast<suseconds_t>(m_timeouts.responseUs % 1000000) };
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
}

void Context::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int Context::setSlave(int unit)
{
    if (!unitSelectable(unit))
        return fail(EINVAL);
    m_unit = unit;
    return 0;
}

int Context::setResponseTimeout(uint32_t seconds, uint32_t microseconds)
{
    if (!validTimeout(seconds, microseconds))
        return fail(EINVAL);
    m_timeouts.responseUs = toMicroseconds(seconds, microseconds);
    // An open socket gets the new receive timeout at once; a closed one gets it at the next
    // connect through applyReceiveTimeout.
    if (m_fd >= 0 && applyReceiveTimeout(m_fd) < 0)
        return fail(errno);
    return 0;
}

int Context::setByteTimeout(uint32_t seconds, uint32_t microseconds)
{
    if (!validTimeout(seconds, microseconds))
        return fail(EINVAL);
    // Only stored: readReply takes it from m_timeouts on each exchange.
    m_timeouts.byteUs = toMicroseconds(seconds, microseconds);
    return 0;
}

int Context::transact(int buildResult, const Request &request, uint16_t *destination)
{
    // A build error such as TooManyData or EINVAL fails the call before anything is sent.
    if (buildResult != 0)
        return fail(buildResult);
    if (m_fd < 0)
        return fail(EBADF);
    // Both frames go to the observer once the exchange is over, so that its
    // time is not counted in the drive's.
    TrafficObserver *observer = m_observer;
    // The observer pointer is read once, so one exchange is either reported in full or not at all.
    const int64_t sendNs = observer ? TrafficTap::nowNs() : 0;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
    // MSG_DONTWAIT keeps a full send buffer from blocking.
    const ssize_t sent
        = send(m_fd, request.frame, static_cast<size_t>(request.length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != request.length) {
        // A short send leaves no errno, so it is reported as InvalidData.
        const int sendError = sent < 0 ? errno : InvalidData;
        if (observer)
            TrafficTap::report(*observer, FrameTransport::RtuOverTcp, FrameDirection::Request, request.frame,
                               request.length, sendNs, FrameError::ConnectionLost,
                               QString::fromStdString(RtuTcp::errorText(sendError)));
        return fail(sendError);
    }
    SocketSource source(m_fd);
    source.expectReply(true);
    int error = 0;
    uint8_t reply[ReplyBufferLength];
    int received = 0;
    // received counts the bytes that actually arrived, so the observer sees a partial reply even
    // when readReply fails.
    const int length = readReply(source, m_timeouts, reply, error, &received);
    const int64_t receivedNs = observer ? TrafficTap::nowNs() : 0;
    // checkReply runs only on a complete reply, and then fills error on failure and returns the
    // register count on success.
    const int result = length < 0 ? -1 : checkReply(request, reply, length, destination, error);
    if (observer) {
        // The request is reported first and its record is passed with the reply, so the observer
        // can pair the two.
        const TrafficFrame requestFrame
            = TrafficTap::report(*observer, FrameTransport::RtuOverTcp, FrameDirection::Request,
                                 request.frame, request.length, sendNs);
        const bool failed = result < 0;
        TrafficTap::report(*observer, FrameTransport::RtuOverTcp, FrameDirection::Reply, reply, received,
                           receivedNs, failed ? frameErrorOf(error, request.unit) : FrameError::None,
                           failed ? QString::fromStdString(RtuTcp::errorText(error)) : QString(),
                           &requestFrame);
    }
    if (result < 0)
        return fail(error);
    return result;
}

int Context::readRegisters(int address, int count, uint16_t *destination)
{
    Request request;
    // A null destination is turned into EINVAL here and passed to transact, which fails without
    // building a frame or sending.
    const int built = destination ? buildReadRegisters(request, m_unit, address, count) : EINVAL;
    return transact(built, request, destination);
}

int Context::writeRegister(int address, uint16_t value)
{
    Request request;
    // Succeeds with 1, the count checkReply gives for a single-register write.
    return transact(buildWriteRegister(request, m_unit, address, value), request, nullptr);
}

int Context::writeRegisters(int address, int count, const uint16_t *source)
{
    Request request;
    return transact(buildWriteRegisters(request, m_unit, address, count, source), request, nullptr);
}

int Context::writeAndReadRegisters(int writeAddress, int writeCount, const uint16_t *source, int readAddress,
                                   int readCount, uint16_t *destination)
{
    Request request;
    // Succeeds with readCount, because the reply carries only the registers that were read.
    const int built = destination ? buildWriteAndReadRegisters(request, m_unit, writeAddress, writeCount,
                                                               source, readAddress, readCount)
                                  : EINVAL;
    return transact(built, request, destination);
}

} // namespace RtuTcp
