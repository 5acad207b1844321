/*
 * Receives Modbus requests on the simulator's connections, frames them, serves them from the drive
 * models and sends the replies, bent as the active faults ask. Bytes collect in a connection's
 * read buffer. handleTcpBytes and handleRtuBytes cut complete frames out of that buffer and pass
 * each one to serveRequest. serveRequest decodes the function, picks the model by unit id, applies
 * injected exceptions and access checks, writes and reads the model, and logs the outcome.
 * buildReply has libmodbus format the answer and reads it back, and sendReply alters length or CRC
 * and queues the bytes with their due times.
 */
#include "crc16.h"
#include "simserver.h"
#include "simserver_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <modbus.h>
#include <unistd.h>

namespace DriveSim {

namespace {

// Total RTU request length for the function in buf[1], 0 while it cannot be
// known yet, -1 for a function this slave cannot frame.
int rtuRequestLength(const std::uint8_t *buf, std::size_t size)
{
    if (size < 2)
        return 0;
    switch (buf[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x11:
        return 4;
    case 0x0F:
    case 0x10:
        // Lengths count unit id, function, data and two CRC bytes. For 0x10 the byte count sits at
        // buf[6], so writing 2 registers (byte count 4) gives 7 + 4 + 2 = 13 bytes.
        return size < 7 ? 0 : 9 + buf[6];
    case 0x16:
        return 10;
    case 0x17:
        // 0x17 has its byte count at buf[10], after the read and write address and quantity.
        return size < 11 ? 0 : 13 + buf[10];
    default:
        return -1;
    }
}

} // namespace

void Server::handleTcpBytes(Conn *conn)
{
    // Waits for the 6-byte MBAP header plus the unit id; the dead check stops serving further
    // frames once the connection is marked dead.
    while (!conn->dead && conn->rbuf.size() >= 7) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(conn->rbuf.data());
        const int protocol = (b[2] << 8) | b[3];
        const int length = (b[4] << 8) | b[5];
        // The MBAP length counts unit id and PDU, so a read of 2 registers has length 6 and makes
        // a 12-byte frame. After a bad header there is no way to find the next frame, so the whole
        // buffer is dropped.
        if (protocol != 0 || length < 2 || length > MODBUS_TCP_MAX_ADU_LENGTH - 6) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim tcp: malformed header dropped\n");
            conn->rbuf.clear();
            return;
        }
        const std::size_t total = static_cast<std::size_t>(6 + length);
        if (conn->rbuf.size() < total)
            return;
        // Copied out before erasing, so the bytes handed to serveRequest stay valid while the
        // buffer shifts.
        const std::string frame = conn->rbuf.substr(0, total);
        conn->rbuf.erase(0, total);
        serveRequest(conn, Framing::Tcp, reinterpret_cast<const std::uint8_t *>(frame.data()),
                     static_cast<int>(frame.size()));
    }
}

void Server::handleRtuBytes(Conn *conn)
{
    while (!conn->dead && conn->rbuf.size() >= 2) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(conn->rbuf.data());
        const int need = rtuRequestLength(b, conn->rbuf.size());
        if (need < 0) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim %s: unknown function 0x%02X, frame dropped\n",
                             conn->name.c_str(), b[1]);
            conn->rbuf.clear();
            return;
        }
        // 0 means the byte count of 0x10 or 0x17 has not arrived yet, so more bytes are awaited.
        if (need == 0 || conn->rbuf.size() < static_cast<std::size_t>(need))
            break;
        const std::uint16_t expected = crc16(b, static_cast<std::size_t>(need - 2));
        // RTU sends the CRC low byte first. After a wrong CRC the frame boundary cannot be
        // trusted, so all buffered bytes are discarded.
        if (b[need - 2] != (expected & 0xFF) || b[need - 1] != (expected >> 8)) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim %s: bad CRC, frame dropped\n", conn->name.c_str());
            conn->rbuf.clear();
            return;
        }
        const std::string frame = conn->rbuf.substr(0, static_cast<std::size_t>(need));
        conn->rbuf.erase(0, static_cast<std::size_t>(need));
        serveRequest(conn, Framing::Rtu, reinterpret_cast<const std::uint8_t *>(frame.data()), need);
    }
    // Discards a leftover longer than the largest RTU frame libmodbus allows.
    if (conn->rbuf.size() > MODBUS_RTU_MAX_ADU_LENGTH)
        conn->rbuf.clear();
}

void Server::serveRequest(Conn *conn, Framing framing, const std::uint8_t *adu, int length)
{
    // TCP frames carry 6 MBAP bytes plus the unit id before the PDU. RTU frames carry one unit
    // byte before the PDU and two CRC bytes after it, so an 8-byte RTU read has a 5-byte PDU.
    const int header = framing == Framing::Tcp ? 7 : 1;
    const int pduLength = framing == Framing::Tcp ? length - 7 : length - 3;
    if (pduLength < 1)
        return;
    const int unitId = adu[header - 1];
    const std::uint8_t *p = adu + header;
    const int fc = p[0];
    // Big-endian 16-bit field at PDU offset at.
    const auto word = [&](int at) {
        return (p[at] << 8) | p[at + 1];
    };

    int readAddress = -1, readCount = 0, writeAddress = -1, writeCount = 0;
    std::vector<std::uint16_t> values;
    int code = 0;
    bool structureOk = true;
    // Requests whose length disagrees with their own fields are dropped without reply. Well-formed
    // requests with bad counts get illegal data value, and every other function code gets illegal
    // function.
    switch (fc) {
    case 0x03:
        structureOk = pduLength == 5;
        if (structureOk) {
            readAddress = word(1);
            readCount = word(3);
            if (readCount < 1 || readCount > MODBUS_MAX_READ_REGISTERS)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
        }
        break;
    case 0x06:
        structureOk = pduLength == 5;
        if (structureOk) {
            writeAddress = word(1);
            writeCount = 1;
            values.push_back(static_cast<std::uint16_t>(word(3)));
        }
        break;
    case 0x10:
        // The PDU is function, address, quantity, byte count and data, so its length is 6 plus the
        // byte count; the byte count must also be two per register.
        structureOk = pduLength >= 6 && pduLength == 6 + p[5];
        if (structureOk) {
            writeAddress = word(1);
            writeCount = word(3);
            if (writeCount < 1 || writeCount > MODBUS_MAX_WRITE_REGISTERS || p[5] != 2 * writeCount)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
            else
                for (int i = 0; i < writeCount; ++i)
                    values.push_back(static_cast<std::uint16_t>(word(6 + 2 * i)));
        }
        break;
    case 0x17:
        // Same layout as 0x10 with the read address and quantity in front, so the length is 10
        // plus the byte count.
        structureOk = pduLength >= 10 && pduLength == 10 + p[9];
        if (structureOk) {
            readAddress = word(1);
            readCount = word(3);
            writeAddress = word(5);
            writeCount = word(7);
            if (readCount < 1 || readCount > MODBUS_MAX_WR_READ_REGISTERS || writeCount < 1
                || writeCount > MODBUS_MAX_WR_WRITE_REGISTERS || p[9] != 2 * writeCount)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
            else
                for (int i = 0; i < writeCount; ++i)
                    values.push_back(static_cast<std::uint16_t>(word(10 + 2 * i)));
        }
        break;
    default:
        code = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
        break;
    }
    if (!structureOk) {
        if (opts.verbose)
            std::fprintf(stderr, "drivesim %s: malformed function 0x%02X request dropped\n",
                         conn->name.c_str(), fc);
        return;
    }

    // When a request has a write side, the log shows it, so 0x17 is logged by its write range.
    const int logAddress = writeAddress >= 0 ? writeAddress : std::max(0, readAddress);
    const int logCount = writeAddress >= 0 ? writeCount : readCount;
    const bool broadcast = unitId == 0;
    DriveModel *model = nullptr;
    // Over TCP, unit id 255 is served by the first unit.
    if (!broadcast)
        model = unit(framing == Framing::Tcp && unitId == 255 ? opts.firstUnit : unitId);
    if (!broadcast && !model) {
        // On a serial line another slave may own this id; a TCP server says the target is missing.
        logRequest(conn->name, fc, logAddress, logCount, unitId, "not ours");
        if (framing == Framing::Tcp)
            sendReply(conn, framing, buildReply(framing, adu, length, MODBUS_EXCEPTION_GATEWAY_TARGET, true),
                      length);
        return;
    }

    char entry[48];
    std::snprintf(entry, sizeof entry, "%02X:%s:%d:%d", fc, hex4(logAddress).c_str(), logCount, unitId);
    requestLog.emplace_back(entry);
    // Once past 100000 entries, the oldest 50000 are dropped.
    if (requestLog.size() > 100000)
        requestLog.erase(requestLog.begin(), requestLog.begin() + 50000);

    // This request counts toward close-after even when no reply follows; with close-after 3, the
    // third request closes. Only TCP connections and the gateway are closed, and a serial line
    // stays open.
    ++conn->requests;
    const bool closeNow = faults.closeAfter >= 0 && conn->requests >= faults.closeAfter;
    const auto finish = [&] {
        if (closeNow && (conn->kind == ModbusTcp || conn->name == "gateway")) {
            conn->closeWhenFlushed = true;
            // The close waits until the queued bytes are written; flushDue runs at once so that
            // whatever is already due goes out.
            flushDue(nowMs());
        }
    };

    if (faults.noReply) {
        logRequest(conn->name, fc, logAddress, logCount, unitId, "no reply (fault)");
        finish();
        return;
    }
    // Precedence is a count error found above, then an injected read exception, then an injected
    // write exception, then the model's address checks, so an injected exception hides an address
    // error.
    if (code == 0 && readAddress >= 0)
        code = faults.exceptionFor(readAddress, readCount, false);
    if (code == 0 && writeAddress >= 0)
        code = faults.exceptionFor(writeAddress, writeCount, true);
    if (code == 0 && readAddress >= 0 && !DriveModel::rangeReadable(readAddress, readCount))
        code = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
    if (code == 0 && writeAddress >= 0 && !DriveModel::rangeWritable(writeAddress, writeCount))
        code = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;

    if (broadcast) {
        // A broadcast write reaches every model only when no exception was chosen. A refused
        // request or a read is dropped without a reply.
        if (code == 0 && writeAddress >= 0) {
            for (auto &each : models) {
                each->writeRegisters(writeAddress, writeCount, values.data());
                afterWrite(*each);
            }
        }
        logRequest(conn->name, fc, logAddress, logCount, unitId, "broadcast, no reply");
        finish();
        return;
    }

    if (code == 0) {
        // For 0x17 the write happens before the read, so the read returns the values just written.
        if (writeAddress >= 0) {
            model->writeRegisters(writeAddress, writeCount, values.data());
            afterWrite(*model);
        }
        if (readAddress >= 0) {
            // The model's values are copied into the libmodbus mapping, so modbus_reply answers
            // from them.
            for (int i = 0; i < readCount; ++i)
                mapping->tab_registers[readAddress + i] = model->reg(readAddress + i);
        }
    }
    logRequest(conn->name, fc, logAddress, logCount, unitId,
               code == 0 ? "ok" : "exception " + std::to_string(code));
    // The direct path is taken only when no fault alters or delays the reply, no RTU line pacing
    // applies and nothing is queued ahead, so replies keep their order.
    const bool plain = !faults.badLength && !faults.garblesCrcOf(unitId) && faults.delayMs == 0
        && faults.trickleMs == 0 && !(framing == Framing::Rtu && opts.lineBaud > 0) && conn->wbuf.empty()
        && conn->pending.empty();
    if (plain && (conn->kind == ModbusTcp || conn->kind == Rtu)) {
        // Nothing to alter or hold back: libmodbus writes the reply straight to the peer.
        modbus_t *ctx = framing == Framing::Tcp ? tcpReplyCtx : rtuReplyCtx;
        // The context points at the peer only for this reply and then back at the socket pair.
        // With collect false, buildReply returns an empty string, so sendReply queues nothing.
        modbus_set_socket(ctx, conn->fd);
        std::string ownFrame = buildReply(framing, adu, length, code, false);
        modbus_set_socket(ctx, replyPair[0]);
        sendReply(conn, framing, std::move(ownFrame), length);
    } else {
        sendReply(conn, framing, buildReply(framing, adu, length, code, true), length);
    }
    finish();
}

std::string Server::buildReply(Framing framing, const std::uint8_t *adu, int length, int code, bool collect)
{
    // The request is copied so the wrongunit fault can replace its unit id. The reply is built
    // from the copy, so it carries the false id and, on RTU, a CRC that matches it.
    std::uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    const int header = framing == Framing::Tcp ? 7 : 1;
    std::memcpy(req, adu, static_cast<std::size_t>(std::min(length, MODBUS_TCP_MAX_ADU_LENGTH)));
    if (faults.wrongUnit >= 0)
        req[header - 1] = static_cast<std::uint8_t>(faults.wrongUnit);
    modbus_t *ctx = framing == Framing::Tcp ? tcpReplyCtx : rtuReplyCtx;

    int sent = 0;
    if (code == 0) {
        sent = modbus_reply(ctx, req, length, mapping);
    } else if (code < MODBUS_EXCEPTION_MAX && code != MODBUS_EXCEPTION_NOT_DEFINED) {
        sent = modbus_reply_exception(ctx, req, static_cast<unsigned>(code));
    } else {
        // libmodbus refuses codes it does not know; a misbehaving drive may still send them.
        std::string reply;
        // Hand-built exception: TCP keeps the transaction and protocol id and gives length 3 for
        // unit, function and code; RTU appends the CRC low byte first. Code 200 to unit 1 for
        // function 0x03 over RTU gives 01 83 C8 followed by the CRC.
        if (framing == Framing::Tcp) {
            reply.assign(reinterpret_cast<const char *>(req), 4);
            reply += std::string("\x00\x03", 2);
        }
        reply += static_cast<char>(req[header - 1]);
        reply += static_cast<char>(req[header] | 0x80);
        reply += static_cast<char>(code);
        if (framing == Framing::Rtu) {
            const std::uint16_t crc
                = crc16(reinterpret_cast<const std::uint8_t *>(reply.data()), reply.size());
            reply += static_cast<char>(crc & 0xFF);
            reply += static_cast<char>(crc >> 8);
        }
        return reply;
    }
    std::string reply;
    // Reads from the other end of the pair until as many bytes as libmodbus reported have arrived,
    // or a read fails.
    while (collect && sent > 0 && static_cast<int>(reply.size()) < sent) {
        char buf[MODBUS_TCP_MAX_ADU_LENGTH];
        const ssize_t n = ::read(replyPair[1], buf, sizeof buf);
        if (n <= 0)
            break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    return reply;
}

void Server::sendReply(Conn *conn, Framing framing, std::string reply, int requestLength)
{
    if (reply.empty())
        return;
    const std::size_t header = framing == Framing::Tcp ? 7 : 1;
    // On RTU the CRC is removed before editing and a new one appended after, so only the length is
    // wrong. A 9-byte reply to a 2-register read becomes 01 03 02, one register and a fresh CRC: 7
    // bytes.
    if (faults.badLength && reply.size() > header + 1) {
        if (framing == Framing::Rtu)
            reply.resize(reply.size() - 2);
        const auto fc = static_cast<std::uint8_t>(reply[header]);
        if ((fc == 0x03 || fc == 0x17) && static_cast<std::uint8_t>(reply[header + 1]) >= 2) {
            // One register short, with a byte count that agrees: well framed, wrong length.
            reply[header + 1] = static_cast<char>(static_cast<std::uint8_t>(reply[header + 1]) - 2);
            reply.resize(reply.size() - 2);
        } else {
            // Exception replies and write echoes get two zero bytes added instead.
            reply += std::string("\x00\x00", 2);
        }
        if (framing == Framing::Tcp) {
            // The TCP header length becomes the new size minus the 6 leading MBAP bytes.
            const std::size_t mbapLength = reply.size() - 6;
            reply[4] = static_cast<char>(mbapLength >> 8);
            reply[5] = static_cast<char>(mbapLength & 0xFF);
        } else {
            const std::uint16_t crc
                = crc16(reinterpret_cast<const std::uint8_t *>(reply.data()), reply.size());
            reply += static_cast<char>(crc & 0xFF);
            reply += static_cast<char>(crc >> 8);
        }
    }
    // The first RTU byte is the unit id as sent, including a wrongunit id. Flipping every bit of
    // the CRC high byte makes the check fail for certain.
    if (framing == Framing::Rtu && faults.garblesCrcOf(static_cast<std::uint8_t>(reply.front())))
        reply.back() = static_cast<char>(reply.back() ^ 0xFF);

    // The delay fault shifts every due time, including those of paced and trickled bytes.
    const std::int64_t due = nowMs() + faults.delayMs;
    if (framing == Framing::Rtu && opts.lineBaud > 0) {
        // Each character takes its 10 bits on the line: the request passes
        // first, then the line stays quiet for 3.5 characters, then every
        // reply byte arrives when it would have been received.
        const double charMs = 10000.0 / opts.lineBaud;
        // At 9600 baud a character takes about 1.04 ms. After an 8-byte request, the reply starts
        // 11.5 characters later, about 11.98 ms, and its first byte is due about 13 ms after due.
        // On RTU, line pacing takes precedence over trickle.
        const double replyStartMs = (requestLength + 3.5) * charMs;
        for (std::size_t i = 0; i < reply.size(); ++i) {
            const double atMs = replyStartMs + static_cast<double>(i + 1) * charMs;
            queueBytes(conn, reply.substr(i, 1), due + static_cast<std::int64_t>(std::llround(atMs)));
        }
    } else if (faults.trickleMs > 0) {
        // Byte i is due i times the trickle interval after due, so the first byte goes at due
        // itself.
        for (std::size_t i = 0; i < reply.size(); ++i)
            queueBytes(conn, reply.substr(i, 1), due + static_cast<std::int64_t>(i) * faults.trickleMs);
    } else {
        queueBytes(conn, std::move(reply), due);
    }
}

void Server::logRequest(const std::string &transport, int fc, int address, int count, int unitId,
                        const std::string &outcome)
{
    // Prints only with --verbose; requestLog is kept either way.
    if (!opts.verbose)
        return;
    std::fprintf(stderr, "drivesim %s: unit %d fc %02X %s x%d -> %s\n", transport.c_str(), unitId, fc,
                 hex4(address).c_str(), count, outcome.c_str());
}

} // namespace DriveSim
