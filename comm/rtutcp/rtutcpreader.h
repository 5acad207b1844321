#pragma once

#include "rtutcpframe.h"
#include "wirehub_global.h"

#include <cstdint>
#include <sys/types.h>

namespace RtuTcp {

// Where reply bytes come from. The socket is the real source; tests and the
// fuzzer put scripted bytes behind the same seam.
class WIREHUB_EXPORT ByteSource
{
public:
    virtual ~ByteSource();

    // Reads up to size bytes, waiting at most timeoutUs for the first of them.
    // Returns the number read, 0 when the peer closed the connection, or -1
    // with errno set (ETIMEDOUT when nothing came in time).
    virtual ssize_t receive(uint8_t *buffer, size_t size, int64_t timeoutUs) = 0;
};

// A connected socket. Waits with poll(), so any descriptor number works.
class WIREHUB_EXPORT SocketSource : public ByteSource
{
public:
    explicit SocketSource(int fd)
        : m_fd(fd)
    {
    }

    // The next receive is the first after a request: nothing can be there yet,
    // so go straight to the wait. With socketTimesOut the socket blocks and
    // its own receive timeout equals the wait, so one recv() does both.
    void expectReply(bool socketTimesOut = false)
    {
        m_waitFirst = true;
        m_socketTimesOut = socketTimesOut;
    }

    ssize_t receive(uint8_t *buffer, size_t size, int64_t timeoutUs) override;

private:
    int m_fd;
    bool m_waitFirst = false;
    bool m_socketTimesOut = false;
};

struct Timeouts
{
    int64_t responseUs = 500000; // until the first bytes of a reply
    int64_t byteUs = 500000; // for every later part
};

// Room for the longest reply and for bytes found past its end.
constexpr int ReplyBufferLength = 2 * MaxAduLength;

// Reads one reply into reply (ReplyBufferLength bytes): at least the 5 bytes
// every reply has, then what its function and byte count say is left. Bytes
// past that end that arrived with the reply fail it with InvalidData: they
// belong to no request. Returns the reply's length or -1 with error set.
// Does not check the reply; checkReply() does. received, when given, gets the
// number of bytes in reply, also on failure (what came before a timeout).
int readReply(ByteSource &source, const Timeouts &timeouts, uint8_t *reply, int &error,
              int *received = nullptr);

// readReply() then checkReply().
WIREHUB_EXPORT int receiveReply(ByteSource &source, const Timeouts &timeouts, const Request &request,
                                uint16_t *destination, int &error);

} // namespace RtuTcp
