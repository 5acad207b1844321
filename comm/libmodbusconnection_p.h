#pragma once

// What ModbusRTU and ModbusTCP share: opening a libmodbus context, running
// one request on it and closing it, with the fixed standard-error lines.

#include "traffictap.h"
#include "wirehub.h"

#include <cerrno>
#include <cstdio>
#include <modbus/modbus.h>

namespace LibmodbusConnection {

// The response timeout as libmodbus takes it: whole seconds plus the rest in
// microseconds, the latter always below one second.
void setResponseTimeout(modbus_t *context, int milliseconds);

// Steps 2 to 6 of connecting, given a freshly created context (or null).
bool open(Wirehub &connection, modbus_t *&context, modbus_t *created, int deviceId, int timeoutMs);

void close(modbus_t *&context);

// Keeps the cause of a failed connect or request (an errno or libmodbus code) on the connection.
void noteFailure(Wirehub &connection, int error, bool connecting);

enum class Line
{
    Serial,
    Tcp,
};

// Drops whatever a serial line holds before a request: bytes an earlier reply
// left behind (cut short, or arriving late) would read as this reply's start.
void clearSerialInput(modbus_t *context);

// libmodbus reads a reply as long as its function says and ignores the MBAP
// length, so a reply with bytes past that end counts as complete and leaves
// them to the next one. True when such bytes came with the reply.
bool bytesPastReply(modbus_t *context);

// One request on an open context, sent and read the way libmodbus's own
// modbus_read_registers() and friends do it and with the same checks, errno
// values and results, but with the frames in hand for a traffic observer:
// libmodbus hands out decoded values only. The TCP transaction id is counted
// here as libmodbus counts its own (one up per request, from 1).
class Requester
{
public:
    Requester(Wirehub &connection, modbus_t *context, Line line, uint16_t *transactionId)
        : m_connection(connection)
        , m_context(context)
        , m_line(line)
        , m_transactionId(transactionId)
    {
    }

    int readRegisters(int address, int count, uint16_t *destination);
    int writeRegister(int address, uint16_t value);
    int writeRegisters(int address, int count, const uint16_t *source);
    int writeAndReadRegisters(int writeAddress, int writeCount, const uint16_t *source, int readAddress,
                              int readCount, uint16_t *destination);

private:
    int transact(uint8_t *request, int length, uint16_t *destination);
    int checkConfirmation(const uint8_t *request, const uint8_t *reply, int length) const;
    int headerLength() const { return m_line == Line::Tcp ? 7 : 1; }
    int checksumLength() const { return m_line == Line::Tcp ? 0 : 2; }
    FrameTransport transport() const
    {
        return m_line == Line::Tcp ? FrameTransport::Tcp : FrameTransport::Rtu;
    }

    Wirehub &m_connection;
    modbus_t *m_context;
    Line m_line;
    uint16_t *m_transactionId;
};

// Runs request() for the given unit. noContextLine and failurePrefix are the
// connection's fixed texts; failurePrefix is followed by libmodbus's error text.
template<typename Request>
int run(Wirehub &connection, modbus_t *context, Line line, int slave, const char *noContextLine,
        const char *failurePrefix, Request request)
{
    connection.setLastFailure(FailureCause::None, QString());
    if (!context) {
        std::fputs(noContextLine, stderr);
        return -1;
    }
    // libmodbus keeps the previous unit when it refuses one; sending there
    // would reach the wrong drive. A unit it cannot address fails the request
    // and closes the connection, as a lost link does.
    if (modbus_set_slave(context, slave) == -1) {
        std::fprintf(stderr, "Invalid slave id %d\n", slave);
        connection.setLastFailure(FailureCause::Connection, QStringLiteral("Invalid slave id %1").arg(slave));
        connection.disconnect();
        return -1;
    }
    if (line == Line::Serial)
        clearSerialInput(context);
    int result = request();
    int error = errno;
    if (slave == 0)
        return 0;
    // A reply longer than its header says fails here, and closing the
    // connection below leaves nothing of it to the next request. An exception
    // reply is a complete reply too, and keeps the link open unless so spoilt.
    const bool answered = result != -1 || (error > MODBUS_ENOBASE && error <= EMBXGTAR);
    if (answered && bytesPastReply(context)) {
        result = -1;
        error = EMBBADDATA;
    }
    if (result == -1) {
        std::fprintf(stderr, "%s%s\n", failurePrefix, modbus_strerror(error));
        noteFailure(connection, error, false);
        // libmodbus has read the whole exception reply and checked its CRC:
        // the line is clean for the next request.
        if (!connection.lastFailureIsRefusal())
            connection.disconnect();
    }
    return result;
}

} // namespace LibmodbusConnection
