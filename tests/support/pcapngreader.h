/*
 * Checks and decodes a pcapng trace into the type of each block, the link type of each interface
 * description and the enhanced packets. parse walks the blocks in order and requires that the
 * leading and trailing lengths of each block agree, that the first block is a section header, and
 * that every packet names an interface described earlier. On the first fault, fail records a
 * message and parse returns what it has collected so far, so callers check error before trusting
 * the vectors.
 */
#pragma once

// A small pcapng reader of its own for the tests, written from the format's
// description (little-endian files only): it checks every block's framing
// and collects the interfaces and packets, so a test can look at a trace
// without trusting the code that wrote it.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtEndian>

struct PcapngPacket
{
    quint32 interfaceId = 0;
    // Built from the high 32-bit word followed by the low one, in the order they appear in the
    // block.
    quint64 timestamp = 0;
    quint32 originalLength = 0;
    QByteArray data;
    QString comment;
    // Taken only from option code 2 when its value is exactly 4 bytes; otherwise it stays 0.
    quint32 flags = 0;
};

struct PcapngFile
{
    // Every accepted block's type in file order, including types the parser does not decode.
    QVector<quint32> blockTypes;
    QVector<quint16> linkTypes; // one per interface description, in order
    QVector<PcapngPacket> packets;
    QString error; // empty when the file parsed

    static PcapngFile parse(const QByteArray &bytes)
    {
        PcapngFile file;
        const auto u16 = [&](int at) {
            return qFromLittleEndian<quint16>(bytes.constData() + at);
        };
        const auto u32 = [&](int at) {
            return qFromLittleEndian<quint32>(bytes.constData() + at);
        };
        int at = 0;
        while (at < bytes.size()) {
            // Twelve bytes is the smallest block: type, leading length and trailing length.
            if (bytes.size() - at < 12)
                return file.fail(QStringLiteral("truncated block at %1").arg(at));
            const quint32 type = u32(at);
            const quint32 length = u32(at + 4);
            // For example, in a 40-byte file a block of length 28 at offset 0 passes, but 30 (not
            // a multiple of 4) or 44 (past the end) fails.
            if (length < 12 || length % 4 || length > quint32(bytes.size() - at))
                return file.fail(QStringLiteral("bad block length %1 at %2").arg(length).arg(at));
            if (u32(at + int(length) - 4) != length)
                return file.fail(QStringLiteral("trailing length differs at %1").arg(at));
            if (file.blockTypes.isEmpty() && type != 0x0A0D0D0A)
                return file.fail(QStringLiteral("no section header first"));
            // body skips the type and leading length; end points at the trailing length, which
            // bounds the packet data and options.
            const int body = at + 8;
            const int end = at + int(length) - 4;
            if (type == 0x0A0D0D0A) {
                if (u32(body) != 0x1A2B3C4D || u16(body + 4) != 1)
                    return file.fail(QStringLiteral("bad section header"));
            } else if (type == 1) {
                file.linkTypes.append(u16(body));
            } else if (type == 6) {
                PcapngPacket packet;
                packet.interfaceId = u32(body);
                packet.timestamp = (quint64(u32(body + 4)) << 32) | u32(body + 8);
                const quint32 captured = u32(body + 12);
                packet.originalLength = u32(body + 16);
                // The captured bytes follow the 20-byte fixed part: interface, two timestamp words
                // and the two lengths.
                if (body + 20 + int(captured) > end)
                    return file.fail(QStringLiteral("packet longer than its block at %1").arg(at));
                // A packet that comes before its interface description fails here, because
                // linkTypes only holds interfaces already read.
                if (packet.interfaceId >= quint32(file.linkTypes.size()))
                    return file.fail(QStringLiteral("packet of an undescribed interface at %1").arg(at));
                packet.data = bytes.mid(body + 20, int(captured));
                // Packet data is padded to 4 bytes; for example, 5 captured bytes put the options
                // at body + 28.
                int option = body + 20 + ((int(captured) + 3) & ~3);
                while (option + 4 <= end) {
                    const quint16 code = u16(option);
                    const quint16 size = u16(option + 2);
                    // Code 0 ends the option list; anything after it up to end is ignored.
                    if (code == 0)
                        break;
                    if (option + 4 + size > end)
                        return file.fail(QStringLiteral("option past its block at %1").arg(at));
                    if (code == 1)
                        packet.comment = QString::fromUtf8(bytes.mid(option + 4, size));
                    else if (code == 2 && size == 4)
                        packet.flags = u32(option + 4);
                    // Option values are also padded, so a 3-byte value advances by 8.
                    option += 4 + ((size + 3) & ~3);
                }
                file.packets.append(packet);
            }
            file.blockTypes.append(type);
            at += int(length);
        }
        return file;
    }

private:
    // Returns the partly filled file, so every check in parse can fail with a single return
    // statement.
    PcapngFile &fail(const QString &why)
    {
        error = why;
        return *this;
    }
};
