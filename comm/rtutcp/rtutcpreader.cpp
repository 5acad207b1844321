#include "rtutcpreader.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

namespace RtuTcp {

namespace {

int64_t nowUs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Waits for the descriptor to become readable; EINTR resumes with the time left.
int waitReadable(int fd, int64_t timeoutUs)
{
    const int64_t deadline = nowUs() + timeoutUs;
    for (;;) {
        int64_t left = deadline - nowUs();
        if (left < 0)
            left = 0;
        timespec ts { static_cast<time_t>(left / 1000000), static_cast<long>((left % 1000000) * 1000) };
        pollfd pfd { fd, POLLIN, 0 };
        const int ready = ppoll(&pfd, 1, &ts, nullptr);
        if (ready > 0)
            return 0;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (errno != EINTR)
            return -1;
    }
}

// Reads until at least size bytes are in, taking whatever else has arrived
// with them (up to capacity); the first wait uses firstTimeoutUs, every later
// one the byte timeout. done counts the bytes in the buffer, also on failure.
int readAtLeast(ByteSource &source, uint8_t *buffer, int &done, int size, int capacity,
                int64_t firstTimeoutUs, const Timeouts &timeouts, int &error)
{
    int64_t timeout = firstTimeoutUs;
    while (done < size) {
        const ssize_t got = source.receive(buffer + done, static_cast<size_t>(capacity - done), timeout);
        if (got < 0) {
            error = errno;
            return -1;
        }
        if (got == 0) {
            error = ECONNRESET;
            return -1;
        }
        done += static_cast<int>(got);
        timeout = timeouts.byteUs;
    }
    return 0;
}

} // namespace

ByteSource::~ByteSource() = default;

ssize_t SocketSource::receive(uint8_t *buffer, size_t size, int64_t timeoutUs)
{
    const int64_t deadline = nowUs() + timeoutUs;
    bool tryNow = !m_waitFirst;
    if (m_waitFirst && m_socketTimesOut) {
        m_waitFirst = false;
        const ssize_t got = recv(m_fd, buffer, size, 0);
        if (got >= 0)
            return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (errno != EINTR)
            return -1;
        tryNow = true; // a signal cut the wait short: go on with poll() for the rest
    }
    m_waitFirst = false;
    for (;;) {
        if (tryNow) {
            const ssize_t got = recv(m_fd, buffer, size, MSG_DONTWAIT);
            if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return got;
        }
        tryNow = true;
        const int64_t left = deadline - nowUs();
        if (waitReadable(m_fd, left > 0 ? left : 0) < 0)
            return -1;
    }
}

int readReply(ByteSource &source, const Timeouts &timeouts, uint8_t *reply, int &error, int *received)
{
    int done = 0;
    const auto finish = [&](int result) {
        if (received)
            *received = done;
        return result;
    };
    // Each receive takes all that is there, so bytes that came with the reply
    // but past its end show up here instead of in front of the next reply.
    if (readAtLeast(source, reply, done, MinReplyLength, ReplyBufferLength, timeouts.responseUs, timeouts,
                    error)
        < 0)
        return finish(-1);
    const uint8_t function = reply[1];
    const int meta = metaLengthAfterFunction(function);
    const int total = 2 + meta + dataLengthAfterMeta(function, reply + 2) + 2;
    if (total > MaxAduLength) {
        error = InvalidData;
        return finish(-1);
    }
    if (readAtLeast(source, reply, done, total, ReplyBufferLength, timeouts.byteUs, timeouts, error) < 0)
        return finish(-1);
    if (done > total) {
        error = InvalidData;
        return finish(-1);
    }
    return finish(total);
}

int receiveReply(ByteSource &source, const Timeouts &timeouts, const Request &request, uint16_t *destination,
                 int &error)
{
    uint8_t reply[ReplyBufferLength];
    const int length = readReply(source, timeouts, reply, error);
    if (length < 0)
        return -1;
    return checkReply(request, reply, length, destination, error);
}

} // namespace RtuTcp
