#include "fuzzreply.h"

#include "rtutcp/rtutcpframe.h"
#include "rtutcp/rtutcpreader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace RtuTcp;

namespace {

bool pacedWriterEnabled = true;

// Hands out the bytes in chunks whose sizes follow the pattern; once the
// bytes run out every further wait expires, as a silent peer's would.
class MemorySource : public ByteSource
{
public:
    MemorySource(const uint8_t *data, size_t size, uint8_t pattern)
        : m_data(data)
        , m_size(size)
        , m_pattern(pattern)
    {
    }

    ssize_t receive(uint8_t *buffer, size_t size, int64_t) override
    {
        if (m_position >= m_size) {
            errno = ETIMEDOUT;
            return -1;
        }
        size_t chunk = m_pattern == 0 ? size : 1 + ((m_pattern >> (m_step++ % 8)) & 0x7);
        chunk = std::min({ chunk, size, m_size - m_position });
        std::memcpy(buffer, m_data + m_position, chunk);
        m_position += chunk;
        return static_cast<ssize_t>(chunk);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    uint8_t m_pattern;
    size_t m_position = 0;
    unsigned m_step = 0;
};

int build(Request &request, int function, int unit, int count)
{
    static const uint16_t values[MaxWriteRegisters] = {};
    switch (function) {
    case 0:
        return buildReadRegisters(request, unit, 0x0600, 1 + count % MaxReadRegisters);
    case 1:
        return buildWriteRegister(request, unit, 0x0100, 1);
    case 2:
        return buildWriteRegisters(request, unit, 0x0102, 1 + count % MaxWriteRegisters, values);
    default:
        return buildWriteAndReadRegisters(request, unit, 0x0102, 7, values, 0x0100,
                                          1 + count % MaxWriteAndReadReadRegisters);
    }
}

// Rewrites the two bytes where the reader will expect the CRC, so that the
// checks behind the integrity check get exercised too.
void repairCrc(std::vector<uint8_t> &reply)
{
    if (reply.size() < 3)
        return;
    const int meta = metaLengthAfterFunction(reply[1]);
    if (reply.size() < static_cast<size_t>(2 + meta))
        return;
    const size_t body = static_cast<size_t>(2 + meta + dataLengthAfterMeta(reply[1], reply.data() + 2));
    if (reply.size() < body + 2)
        return;
    const uint16_t crc = crc16(reply.data(), body);
    reply[body] = static_cast<uint8_t>(crc & 0xFF);
    reply[body + 1] = static_cast<uint8_t>(crc >> 8);
}

int viaSocketPair(const std::vector<uint8_t> &reply, const Request &request, uint16_t *destination,
                  int &error)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    // A reply never exceeds 260 bytes; the rest could not fit the socket buffer
    // without a reader, and the reader would not take it anyway.
    const size_t size = std::min<size_t>(reply.size(), 4096);
    if (size > 0 && send(pair[1], reply.data(), size, MSG_NOSIGNAL) < 0)
        std::abort();
    ::close(pair[1]);
    // As the transport sets its socket up: blocking receive bounded by the
    // socket's own timeout for the first wait.
    timeval tv { 0, 20000 };
    setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    SocketSource source(pair[0]);
    source.expectReply(true);
    Timeouts timeouts;
    timeouts.responseUs = 20000;
    timeouts.byteUs = 20000;
    const int result = receiveReply(source, timeouts, request, destination, error);
    ::close(pair[0]);
    return result;
}

void ignoreSignal(int) { }

// Feeds the reply from a second thread in chunks with pauses, some longer than
// the byte timeout, and interrupts the reader with a signal now and then, so
// its timed waits run out or resume and its calls come back with EINTR. The
// write end stays open until the reader is done: no end of file cuts a wait short.
// The request goes out first, as the transport sends it; a peer that drops
// closes after its last byte without reading it, which resets the connection.
int viaPacedWriter(const std::vector<uint8_t> &reply, uint8_t pattern, bool peerDrops, const Request &request,
                   uint16_t *destination, int &error)
{
    static const bool handlerInstalled = [] {
        struct sigaction action = {};
        action.sa_handler = ignoreSignal; // no SA_RESTART: blocked calls return EINTR
        return sigaction(SIGUSR2, &action, nullptr) == 0;
    }();
    if (!handlerInstalled)
        return -1;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    timeval tv { 0, 4000 };
    setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    if (send(pair[0], request.frame, static_cast<size_t>(request.length), MSG_NOSIGNAL) < 0)
        std::abort();

    const size_t size = std::min<size_t>(reply.size(), 300);
    const pthread_t reader = pthread_self();
    std::atomic<bool> done { false };
    std::thread writer([&] {
        size_t position = 0;
        for (unsigned step = 0; position < size && !done; ++step) {
            const size_t chunk = std::min<size_t>(1 + ((pattern >> (step % 8)) & 0x7), size - position);
            static const int pausesUs[] = { 0, 500, 1500, 6000 };
            const int pauseUs = pausesUs[(pattern >> ((step + 3) % 8)) & 0x3];
            if ((pattern >> ((step + 5) % 8)) & 0x1)
                pthread_kill(reader, SIGUSR2);
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
            if (send(pair[1], reply.data() + position, chunk, MSG_NOSIGNAL) < 0)
                break;
            position += chunk;
        }
        while (!done && !peerDrops)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::close(pair[1]);
    });
    SocketSource source(pair[0]);
    source.expectReply(true);
    Timeouts timeouts;
    timeouts.responseUs = 8000;
    timeouts.byteUs = 4000;
    const int result = receiveReply(source, timeouts, request, destination, error);
    done = true;
    writer.join();
    ::close(pair[0]);
    return result;
}

} // namespace

void setPacedWriterEnabled(bool enabled)
{
    pacedWriterEnabled = enabled;
}

int fuzzReplyInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return -1;
    const uint8_t flags = data[0];
    Request request;
    if (build(request, (flags >> 2) & 0x3, data[1], data[2]) != 0)
        return -1;

    std::vector<uint8_t> reply(data + 4, data + size);
    if (flags & 0x1)
        repairCrc(reply);

    // Exactly the requested count, so any write past it is caught by the sanitizer.
    const bool reads = request.function == Function::ReadHoldingRegisters
        || request.function == Function::WriteAndReadRegisters;
    std::unique_ptr<uint16_t[]> destination(reads ? new uint16_t[static_cast<size_t>(request.expectedCount)]
                                                  : nullptr);
    int error = 0;
    int result;
    if (pacedWriterEnabled && (flags & 0x10)) {
        result = viaPacedWriter(reply, data[3], flags & 0x20, request, destination.get(), error);
    } else if (flags & 0x2) {
        result = viaSocketPair(reply, request, destination.get(), error);
    } else {
        MemorySource source(reply.data(), reply.size(), data[3]);
        result = receiveReply(source, Timeouts(), request, destination.get(), error);
    }

    if (result != -1 && result != request.expectedCount)
        std::abort();
    if (result == -1 && errorText(error).empty())
        std::abort();
    return result;
}
