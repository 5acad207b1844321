#pragma once

#include "rtutcpframe.h"
#include "rtutcpreader.h"
#include "wirehub_global.h"

#include <cstdint>
#include <memory>
#include <string>

class TrafficObserver;

namespace RtuTcp {

// Client side of RTU frames through a transparent TCP gateway: one socket,
// the selected unit and the two timeouts. Operations return -1 on failure and
// keep the cause for errorText(); nothing here reconnects or flushes.
class WIREHUB_EXPORT Context
{
public:
    // Refuses an empty address text or one of 16 characters or more, with a
    // line on standard error, and then returns null.
    static std::unique_ptr<Context> create(const char *ip, int port);
    ~Context();

    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    int connect();
    void close();
    int socket() const { return m_fd; }

    // Accepts 0 to 247 and 255; otherwise the previous unit stays selected.
    int setSlave(int unit);
    int slave() const { return m_unit; }

    int setResponseTimeout(uint32_t seconds, uint32_t microseconds);
    int setByteTimeout(uint32_t seconds, uint32_t microseconds);
    const Timeouts &timeouts() const { return m_timeouts; }

    int readRegisters(int address, int count, uint16_t *destination);
    int writeRegister(int address, uint16_t value);
    int writeRegisters(int address, int count, const uint16_t *source);
    int writeAndReadRegisters(int writeAddress, int writeCount, const uint16_t *source, int readAddress,
                              int readCount, uint16_t *destination);

    // Frames of the following requests go to observer (null: nowhere).
    void setTrafficObserver(TrafficObserver *observer) { m_observer = observer; }

    int lastError() const { return m_error; }
    std::string errorText() const { return RtuTcp::errorText(m_error); }

private:
    Context(const char *ip, int port);
    int fail(int error);
    int applyReceiveTimeout(int fd) const;
    int transact(int buildResult, const Request &request, uint16_t *destination);

    char m_ip[16] {};
    int m_port = 0;
    int m_fd = -1;
    int m_unit = AnyUnit;
    int m_error = 0;
    Timeouts m_timeouts;
    TrafficObserver *m_observer = nullptr;
};

} // namespace RtuTcp
