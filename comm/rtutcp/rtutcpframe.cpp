/*
 * Builds RTU request frames and checks the replies to them, and also turns error codes into text.
 * Each build function validates its arguments and returns 0 or an error code. begin writes unit
 * and function, putWord writes big-endian words, and finish appends the CRC, low byte first. Each
 * Request records the unit, function and expected register count. checkReply uses them to test a
 * reply's length, CRC, unit, exception flag, size and count before copying any register values
 * out. metaLengthAfterFunction and dataLengthAfterMeta describe the reply layout, stage by stage.
 */
#include "rtutcpframe.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace RtuTcp {

namespace {

// Builds the byte table for the reflected CRC-16 used by Modbus RTU. Each entry is its index
// shifted right eight times, XORed with 0xA001 whenever a 1 bit drops out.
constexpr std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[static_cast<size_t>(i)] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> crcTable = makeCrcTable();

bool validAddress(int address)
{
    return address >= 0 && address <= 0xFFFF;
}

uint8_t *putWord(uint8_t *out, int value)
{
    out[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    out[1] = static_cast<uint8_t>(value & 0xFF);
    return out + 2;
}

int word(const uint8_t *in)
{
    return (in[0] << 8) | in[1];
}

void begin(Request &request, int unit, uint8_t function, int expectedCount)
{
    request.unit = static_cast<uint8_t>(unit);
    request.function = function;
    request.expectedCount = expectedCount;
    request.frame[0] = request.unit;
    request.frame[1] = function;
    request.length = 2;
}

// The CRC covers every byte written so far. It goes on the wire low byte first, unlike the data
// words.
void finish(Request &request, uint8_t *end)
{
    int length = static_cast<int>(end - request.frame);
    const uint16_t crc = crc16(request.frame, static_cast<size_t>(length));
    request.frame[length++] = static_cast<uint8_t>(crc & 0xFF);
    request.frame[length++] = static_cast<uint8_t>(crc >> 8);
    request.length = length;
}

// Only checks that the unit fits one byte; the narrower rule for choosing a unit is
// unitSelectable.
bool validUnit(int unit)
{
    return unit >= 0 && unit <= 0xFF;
}

} // namespace

std::string errorText(int error)
{
    switch (error) {
    case ErrorBase + 1:
        return "Illegal function";
    case ErrorBase + 2:
        return "Illegal data address";
    case ErrorBase + 3:
        return "Illegal data value";
    case ErrorBase + 4:
        return "Slave device or server failure";
    case ErrorBase + 5:
        return "Acknowledge";
    case ErrorBase + 6:
        return "Slave device or server is busy";
    case ErrorBase + 7:
        return "Negative acknowledge";
    case ErrorBase + 8:
        return "Memory parity error";
    case ErrorBase + 10:
        return "Gateway path unavailable";
    case ErrorBase + 11:
        return "Target device failed to respond";
    case InvalidCrc:
        return "Invalid CRC";
    case InvalidData:
        return "Invalid data";
    case InvalidExceptionCode:
        return "Invalid exception code";
    case TooManyData:
        return "Too many data";
    case WrongUnit:
        return "Response not from requested slave";
    default:
        break;
    }
    // Any other code at or above ErrorBase is an unknown exception. Anything lower is treated as a
    // system errno and described by the standard library.
    if (error >= ErrorBase)
        return "Invalid exception code";
    return std::generic_category().message(error);
}

uint16_t crc16(const uint8_t *data, size_t length)
{
    // The CRC starts from 0xFFFF and handles one byte per table lookup.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

bool unitSelectable(int unit)
{
    return (unit >= 0 && unit <= MaxSerialUnit) || unit == AnyUnit;
}

int buildReadRegisters(Request &request, int unit, int address, int count)
{
    // The size limit is tested before the other arguments, so an oversized count reports
    // TooManyData even if the address is also invalid.
    if (count > MaxReadRegisters)
        return TooManyData;
    if (count < 1 || !validAddress(address) || !validUnit(unit))
        return EINVAL;
    begin(request, unit, Function::ReadHoldingRegisters, count);
    uint8_t *out = request.frame + 2;
    out = putWord(out, address);
    out = putWord(out, count);
    // The frame is 8 bytes: unit, function, address, count and CRC.
    finish(request, out);
    return 0;
}

int buildWriteRegister(Request &request, int unit, int address, uint16_t value)
{
    if (!validAddress(address) || !validUnit(unit))
        return EINVAL;
    begin(request, unit, Function::WriteSingleRegister, 1);
    uint8_t *out = request.frame + 2;
    out = putWord(out, address);
    out = putWord(out, value);
    finish(request, out);
    return 0;
}

int buildWriteRegisters(Request &request, int unit, int address, int count, const uint16_t *source)
{
    if (count > MaxWriteRegisters)
        return TooManyData;
    if (count < 1 || !source || !validAddress(address) || !validUnit(unit))
        return EINVAL;
    begin(request, unit, Function::WriteMultipleRegisters, count);
    uint8_t *out = request.frame + 2;
    out = putWord(out, address);
    out = putWord(out, count);
    *out++ = static_cast<uint8_t>(count * 2);
    for (int i = 0; i < count; ++i)
        out = putWord(out, source[i]);
    finish(request, out);
    return 0;
}

int buildWriteAndReadRegisters(Request &request, int unit, int writeAddress, int writeCount,
                               const uint16_t *source, int readAddress, int readCount)
{
    if (writeCount > MaxWriteAndReadWriteRegisters || readCount > MaxWriteAndReadReadRegisters)
        return TooManyData;
    if (writeCount < 1 || readCount < 1 || !source || !validAddress(writeAddress)
        || !validAddress(readAddress) || !validUnit(unit))
        return EINVAL;
    // expectedCount is the read count, because the reply returns only the registers that were
    // read.
    begin(request, unit, Function::WriteAndReadRegisters, readCount);
    uint8_t *out = request.frame + 2;
    // The read address and count come before the write address and count in this frame.
    out = putWord(out, readAddress);
    out = putWord(out, readCount);
    out = putWord(out, writeAddress);
    out = putWord(out, writeCount);
    *out++ = static_cast<uint8_t>(writeCount * 2);
    for (int i = 0; i < writeCount; ++i)
        out = putWord(out, source[i]);
    finish(request, out);
    return 0;
}

int metaLengthAfterFunction(uint8_t function)
{
    // The two write replies echo a 4-byte address plus value or count before the CRC. Every other
    // function is followed by a single byte.
    if (function == Function::WriteSingleRegister || function == Function::WriteMultipleRegisters)
        return 4;
    return 1;
}

int dataLengthAfterMeta(uint8_t function, const uint8_t *meta)
{
    // For the read functions that single byte is the number of data bytes that follow; every other
    // reply has none.
    if (function == Function::ReadHoldingRegisters || function == Function::WriteAndReadRegisters)
        return meta[0];
    return 0;
}

int expectedReplyLength(const Request &request)
{
    switch (request.function) {
    case Function::ReadHoldingRegisters:
    case Function::WriteAndReadRegisters:
        // Unit, function, byte count, two bytes per register and a 2-byte CRC; for example, 10
        // registers give 25 bytes. Write replies are always 8.
        return 2 * request.expectedCount + 5;
    default:
        return 8;
    }
}

int checkReply(const Request &request, const uint8_t *reply, int length, uint16_t *destination, int &error)
{
    // Anything shorter cannot even hold a unit id, a function and the CRC.
    if (length < 4 || length > MaxAduLength) {
        error = InvalidData;
        return -1;
    }

    const uint8_t unit = reply[0];
    // A reply from a unit other than the requested one or the broadcast unit skips the CRC test.
    // The unit test below then reports it as WrongUnit.
    const bool foreign = unit != request.unit && unit != BroadcastUnit;
    if (!foreign) {
        const uint16_t crc = crc16(reply, static_cast<size_t>(length - 2));
        // The received CRC is assembled low byte first, to match how finish writes it.
        const uint16_t received = static_cast<uint16_t>(reply[length - 2] | (reply[length - 1] << 8));
        if (crc != received) {
            error = InvalidCrc;
            return -1;
        }
    }

    if (unit != request.unit && request.unit != BroadcastUnit) {
        error = WrongUnit;
        return -1;
    }

    const uint8_t function = reply[1];
    if (function & Function::ExceptionFlag) {
        // An exception code is read only from a 5-byte reply whose function is the request's
        // function with the exception flag set. Any other shape becomes InvalidExceptionCode.
        const int code
            = length == 5 && function == (request.function | Function::ExceptionFlag) ? reply[2] : -1;
        // Codes 0 and 9 are not defined by the application protocol.
        if (code >= 1 && code <= 11 && code != 9)
            error = ErrorBase + code;
        else
            error = InvalidExceptionCode;
        return -1;
    }

    // Comparing the full length first means every later read from reply stays inside the bytes
    // that arrived.
    if (length != expectedReplyLength(request) || function != request.function) {
        error = InvalidData;
        return -1;
    }

    int count = 0;
    switch (function) {
    case Function::ReadHoldingRegisters:
    case Function::WriteAndReadRegisters:
        // The byte-count field may still disagree with the length already checked, so it is
        // compared with the expected count below.
        count = reply[2] / 2;
        break;
    case Function::WriteMultipleRegisters:
        count = word(reply + 4);
        break;
    default:
        count = 1;
        break;
    }
    if (count != request.expectedCount) {
        error = InvalidData;
        return -1;
    }

    // Only the read functions copy data, so destination must have room for expectedCount
    // registers, and write requests may pass null.
    if (function == Function::ReadHoldingRegisters || function == Function::WriteAndReadRegisters) {
        for (int i = 0; i < count; ++i)
            destination[i] = static_cast<uint16_t>(word(reply + 3 + 2 * i));
    }
    return count;
}

} // namespace RtuTcp
