#pragma once

// Modbus RTU application data units as they travel through a transparent
// serial gateway: unit id, PDU, CRC-16 low byte first. No Qt here but the
// export macro, so the fuzzer and the unit tests can take this module on its own.

#include "wirehub_global.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace RtuTcp {

constexpr int MaxAduLength = 260;
constexpr int MinReplyLength = 5; // an exception reply
constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteRegisters = 123;
constexpr int MaxWriteAndReadWriteRegisters = 121;
constexpr int MaxWriteAndReadReadRegisters = 125;
constexpr int BroadcastUnit = 0;
constexpr int AnyUnit = 255; // what a gateway answers for "whoever is attached"
constexpr int MaxSerialUnit = 247;

namespace Function {
constexpr uint8_t ReadHoldingRegisters = 0x03;
constexpr uint8_t WriteSingleRegister = 0x06;
constexpr uint8_t WriteMultipleRegisters = 0x10;
constexpr uint8_t WriteAndReadRegisters = 0x17;
constexpr uint8_t ExceptionFlag = 0x80;
} // namespace Function

// Error codes: values below ErrorBase are errno values, the rest are protocol
// errors. An exception reply with code c gives ErrorBase + c.
enum Error : int
{
    ErrorBase = 0x10000,
    InvalidCrc = ErrorBase + 0x100,
    InvalidData,
    InvalidExceptionCode,
    TooManyData,
    WrongUnit,
};

WIREHUB_EXPORT std::string errorText(int error);

WIREHUB_EXPORT uint16_t crc16(const uint8_t *data, size_t length);
WIREHUB_EXPORT bool unitSelectable(int unit);

// A request as built for the wire, kept so the reply can be checked against it.
struct Request
{
    uint8_t frame[MaxAduLength];
    int length = 0;
    uint8_t unit = 0;
    uint8_t function = 0;
    int expectedCount = 0; // registers the reply must carry or confirm
};

// Builders return 0 or an error code; they validate counts against the
// protocol limits so that nothing oversized reaches the wire.
WIREHUB_EXPORT int buildReadRegisters(Request &request, int unit, int address, int count);
WIREHUB_EXPORT int buildWriteRegister(Request &request, int unit, int address, uint16_t value);
WIREHUB_EXPORT int buildWriteRegisters(Request &request, int unit, int address, int count,
                                       const uint16_t *source);
WIREHUB_EXPORT int buildWriteAndReadRegisters(Request &request, int unit, int writeAddress, int writeCount,
                                              const uint16_t *source, int readAddress, int readCount);

// Bytes that follow the unit id and function code before the data part.
WIREHUB_EXPORT int metaLengthAfterFunction(uint8_t function);
// Bytes of data that follow the meta part, given the meta bytes; CRC excluded.
WIREHUB_EXPORT int dataLengthAfterMeta(uint8_t function, const uint8_t *meta);
// Length of a well-formed reply to this request.
int expectedReplyLength(const Request &request);

// Checks a complete reply (integrity, then against the request) and copies
// registers of 0x03 and 0x17 into destination, which must hold the requested
// count. Returns the register count or -1 with error set.
WIREHUB_EXPORT int checkReply(const Request &request, const uint8_t *reply, int length, uint16_t *destination,
                              int &error);

} // namespace RtuTcp
