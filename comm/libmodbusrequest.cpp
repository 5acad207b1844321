/*
 * Builds Modbus request frames by hand for the four register functions, sends them on the
 * context's socket and reads the reply with modbus_receive_confirmation. It checks the reply as
 * libmodbus's own calls would, so results and errno match theirs, while both raw frames stay at
 * hand for a traffic observer. Each request method writes the function code and its fields after
 * the header. transact() then fills in the unit byte, plus the MBAP fields on TCP or the trailing
 * CRC on RTU. It sends, receives, validates with checkConfirmation() and copies register values
 * out.
 */
#include "libmodbusconnection_p.h"
#include "rtutcp/rtutcpframe.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace LibmodbusConnection {

namespace {

// The largest TCP frame, so every request built here and every reply received fits the stack
// buffers.
constexpr int MessageLength = MODBUS_TCP_MAX_ADU_LENGTH;
constexpr uint8_t ReadHoldingRegisters = 0x03;
constexpr uint8_t WriteSingleRegister = 0x06;
constexpr uint8_t WriteMultipleRegisters = 0x10;
constexpr uint8_t WriteAndReadRegisters = 0x17;

// How libmodbus sizes a reply while it reads one: the part after the
// function code, then the data that part announces.
int metaLengthAfterFunction(uint8_t function)
{
    // A 0x06 or 0x10 reply echoes address and value or count (4 bytes); a read reply has a single
    // byte count.
    switch (function) {
    case 0x05:
    case WriteSingleRegister:
    case 0x0F:
    case WriteMultipleRegisters:
        return 4;
    case 0x16:
        return 6;
    default:
        return 1;
    }
}

int dataLengthAfterMeta(uint8_t function, uint8_t firstMetaByte)
{
    // For reads the first meta byte is the data byte count: a 0x03 reply for 10 registers
    // announces 20.
    if (function <= 0x04 || function == 0x11 || function == WriteAndReadRegisters)
        return firstMetaByte;
    return 0;
}

FrameError frameErrorOf(int error, bool broadcast)
{
    // A broadcast expects no reply, so its timeout is reported as no reply rather than as a
    // timeout.
    if (error == ETIMEDOUT)
        return broadcast ? FrameError::NoReply : FrameError::Timeout;
    // Exception codes lie between MODBUS_ENOBASE and EMBXGTAR; other libmodbus codes above the
    // base mean a malformed reply, and plain errno values mean the link failed.
    if (error > MODBUS_ENOBASE && error <= EMBXGTAR)
        return FrameError::None; // the drive answered with an exception
    if (error > MODBUS_ENOBASE)
        return FrameError::Rejected;
    return FrameError::ConnectionLost;
}

void putWord(uint8_t *at, int value)
{
    // High byte first, the word order Modbus uses.
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace

int Requester::readRegisters(int address, int count, uint16_t *destination)
{
    // The same limit and errno libmodbus uses, checked before anything is built or sent.
    if (count > MODBUS_MAX_READ_REGISTERS) {
        errno = EMBMDATA;
        return -1;
    }
    uint8_t request[MessageLength];
    // Leaves room for the unit byte on RTU, or the MBAP fields plus unit on TCP; transact() fills
    // them in.
    int length = headerLength();
    request[length++] = ReadHoldingRegisters;
    putWord(request + length, address);
    putWord(request + length + 2, count);
    return transact(request, length + 4, destination);
}

int Requester::writeRegister(int address, uint16_t value)
{
    uint8_t request[MessageLength];
    int length = headerLength();
    request[length++] = WriteSingleRegister;
    putWord(request + length, address);
    putWord(request + length + 2, value);
    return transact(request, length + 4, nullptr);
}

int Requester::writeRegisters(int address, int count, const uint16_t *source)
{
    if (count > MODBUS_MAX_WRITE_REGISTERS) {
        errno = EMBMDATA;
        return -1;
    }
    uint8_t request[MessageLength];
    int length = headerLength();
    request[length++] = WriteMultipleRegisters;
    putWord(request + length, address);
    putWord(request + length + 2, count);
    length += 4;
    request[length++] = static_cast<uint8_t>(count * 2);
    for (int i = 0; i < count; ++i, length += 2)
        putWord(request + length, source[i]);
    return transact(request, length, nullptr);
}

int Requester::writeAndReadRegisters(int writeAddress, int writeCount, const uint16_t *source,
                                     int readAddress, int readCount, uint16_t *destination)
{
    if (writeCount > MODBUS_MAX_WR_WRITE_REGISTERS || readCount > MODBUS_MAX_WR_READ_REGISTERS) {
        errno = EMBMDATA;
        return -1;
    }
    uint8_t request[MessageLength];
    int length = headerLength();
    request[length++] = WriteAndReadRegisters;
    // Function 0x17 puts the read block before the write block in its request.
    putWord(request + length, readAddress);
    putWord(request + length + 2, readCount);
    putWord(request + length + 4, writeAddress);
    putWord(request + length + 6, writeCount);
    length += 8;
    request[length++] = static_cast<uint8_t>(writeCount * 2);
    for (int i = 0; i < writeCount; ++i, length += 2)
        putWord(request + length, source[i]);
    return transact(request, length, destination);
}

int Requester::transact(uint8_t *request, int length, uint16_t *destination)
{
    const int header = headerLength();
    const bool broadcast = modbus_get_slave(m_context) == MODBUS_BROADCAST_ADDRESS;
    // The unit is the last header byte: index 0 on RTU, index 6 on TCP after the MBAP fields.
    request[header - 1] = static_cast<uint8_t>(modbus_get_slave(m_context));
    if (m_line == Line::Tcp) {
        uint16_t &id = *m_transactionId;
        // The shared id counts up and wraps from 65535 to 0, so one starting at 0 sends 1 first.
        id = id < UINT16_MAX ? id + 1 : 0;
        putWord(request, id);
        putWord(request + 2, 0);
        // The MBAP length counts the bytes after the length field: the unit byte and the PDU, that
        // is, all but the first six bytes.
        putWord(request + 4, length - 6);
    } else {
        // The CRC goes out low byte first, as RTU frames carry it.
        const uint16_t crc = RtuTcp::crc16(request, static_cast<size_t>(length));
        request[length++] = static_cast<uint8_t>(crc & 0xFF);
        request[length++] = static_cast<uint8_t>(crc >> 8);
    }

    // Both frames go to the observer once the exchange is over, so that its
    // time is not counted in the drive's: a request's time is when it
    // started out, a reply's when it was in.
    TrafficObserver *observer = m_connection.trafficObserver();
    const qint64 sendNs = observer ? TrafficTap::nowNs() : 0;
    const int fd = modbus_get_socket(m_context);
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
    const ssize_t sent = m_line == Line::Tcp ? send(fd, request, static_cast<size_t>(length), MSG_NOSIGNAL)
                                             : ::write(fd, request, static_cast<size_t>(length));
    int error = errno;
    // A partial send is reported as bad data; a failed send keeps the errno of the call.
    if (sent > 0 && sent != length)
        error = EMBBADDATA;
    if (sent != length) {
        if (observer)
            TrafficTap::report(*observer, transport(), FrameDirection::Request, request, length, sendNs,
                               FrameError::ConnectionLost, QString::fromUtf8(modbus_strerror(error)));
        errno = error;
        return -1;
    }

    uint8_t reply[MessageLength];
    const int received = modbus_receive_confirmation(m_context, reply);
    error = errno;
    const qint64 receivedNs = observer ? TrafficTap::nowNs() : 0;
    int result = received;
    if (received != -1) {
        // On success result becomes the number of registers the reply confirms, or -1 when the
        // check fails.
        result = checkConfirmation(request, reply, received);
        error = errno;
    }
    if (observer) {
        const TrafficFrame requestFrame
            = TrafficTap::report(*observer, transport(), FrameDirection::Request, request, length, sendNs);
        // libmodbus reads a frame whole before it checks the CRC or the unit,
        // and tells its length only when both pass: size it as libmodbus did.
        int replyLength = received;
        // libmodbus has read the whole frame, so its length follows from the header: an RTU read
        // of 2 registers gives 1 + 1 + 1 + 4 + 2 = 9 bytes.
        if (error == EMBBADCRC || received == 0)
            replyLength = header + 1 + metaLengthAfterFunction(reply[header])
                + dataLengthAfterMeta(reply[header], reply[header + 1]) + checksumLength();
        else if (received == -1 && error == EMBBADDATA)
            replyLength = header + 1 + metaLengthAfterFunction(reply[header]);
        else if (received == -1)
            replyLength = 0;
        const bool failed = result == -1;
        TrafficTap::report(*observer, transport(), FrameDirection::Reply, reply, replyLength, receivedNs,
                           failed ? frameErrorOf(error, broadcast) : FrameError::None,
                           failed ? QString::fromUtf8(modbus_strerror(error)) : QString(), &requestFrame);
    }
    if (result == -1) {
        errno = error;
        return -1;
    }
    const uint8_t function = reply[header];
    // Only the read functions carry values; a write returns just the count it confirmed.
    if (destination && (function == ReadHoldingRegisters || function == WriteAndReadRegisters)) {
        for (int i = 0; i < result; ++i)
            destination[i]
                = static_cast<uint16_t>((reply[header + 2 + 2 * i] << 8) | reply[header + 3 + 2 * i]);
    }
    return result;
}

// libmodbus's check_confirmation(), step by step, for the four functions sent
// here; errno as it sets it.
int Requester::checkConfirmation(const uint8_t *request, const uint8_t *reply, int length) const
{
    const int offset = headerLength();
    if (m_line == Line::Tcp) {
        // libmodbus rejects a foreign protocol id only when both of its bytes are set.
        if (request[0] != reply[0] || request[1] != reply[1] || (reply[2] != 0 && reply[3] != 0)) {
            errno = EMBBADDATA;
            return -1;
        }
    } else if (request[0] != reply[0] && request[0] != MODBUS_BROADCAST_ADDRESS) {
        errno = EMBBADSLAVE;
        return -1;
    }

    const int function = reply[offset];
    if (function >= 0x80) {
        // An exception reply must be exactly header, function, code and CRC, with the request's
        // function plus 0x80. Code 2 becomes MODBUS_ENOBASE + 2, which noteFailure maps back to
        // exception code 2.
        if (length == offset + 2 + checksumLength() && request[offset] == function - 0x80) {
            const int code = reply[offset + 1];
            errno = code < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + code : EMBBADEXC;
        } else {
            errno = EMBBADEXC;
        }
        return -1;
    }

    const auto word = [](const uint8_t *at) {
        return (at[0] << 8) | at[1];
    };
    const bool reads = request[offset] == ReadHoldingRegisters || request[offset] == WriteAndReadRegisters;
    // Reads expect a byte count and two bytes per register: an RTU read of 10 registers gives 1 +
    // 2 + 20 + 2 = 25. Writes expect a 4-byte echo: 1 + 5 + 2 = 8.
    const int expectedLength = offset + (reads ? 2 + 2 * word(request + offset + 3) : 5) + checksumLength();
    if (length != expectedLength || function != request[offset]) {
        errno = EMBBADDATA;
        return -1;
    }
    int requested = 1;
    int confirmed = 1;
    if (reads) {
        requested = word(request + offset + 3);
        // The byte count divided by two gives the registers the drive returned.
        confirmed = reply[offset + 1] / 2;
    } else if (function == WriteMultipleRegisters) {
        // A 0x10 reply echoes the register count where the request had it; a 0x06 reply compares 1
        // with 1.
        requested = word(request + offset + 3);
        confirmed = word(reply + offset + 3);
    }
    if (confirmed != requested) {
        errno = EMBBADDATA;
        return -1;
    }
    // This count becomes the request's result: registers read, registers written, or 1 for a
    // single write.
    return confirmed;
}

} // namespace LibmodbusConnection
