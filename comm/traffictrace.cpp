/*
 * Writes traffic frames either as one text line each or as pcapng blocks that Wireshark reads.
 * PcapngWriter emits the section header and two interface blocks once, then one packet block per
 * frame, wrapping Modbus TCP frames in synthetic loopback IPv4/TCP segments with running sequence
 * numbers and computed checksums. save writes a whole batch through QSaveFile, while TraceRecorder
 * is an observer that appends and flushes each frame as it arrives.
 */
#include "traffictrace.h"

#include <QSaveFile>
#include <QtEndian>

#include <ctime>

namespace TrafficTrace {

namespace {

// pcapng block types, option codes and packet direction flags; the interface ids match the order
// in which writeHeader emits its two interface blocks, RAW first and USER0 second.
constexpr quint32 SectionHeaderBlock = 0x0A0D0D0A;
constexpr quint32 InterfaceDescriptionBlock = 1;
constexpr quint32 EnhancedPacketBlock = 6;
constexpr quint32 ByteOrderMagic = 0x1A2B3C4D;
constexpr quint16 OptionEnd = 0;
constexpr quint16 OptionComment = 1;
constexpr quint16 OptionTimestampResolution = 9; // if_tsresol
constexpr quint16 OptionPacketFlags = 2; // epb_flags
constexpr quint32 Inbound = 1;
constexpr quint32 Outbound = 2;
constexpr quint32 TcpInterface = 0;
constexpr quint32 RtuInterface = 1;
constexpr quint32 LoopbackAddress = 0x7F000001;

// pcapng fields go little-endian, matching the byte-order magic written with put32; the IP and TCP
// headers inside packets use the big-endian helpers below.
void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putBig16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void putBig32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void pad(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

void putOption(QByteArray &out, quint16 code, const QByteArray &value)
{
    put16(out, code);
    // The length is that of the value before padding: a 1-byte value records 1 and is followed by
    // 3 zero bytes.
    put16(out, static_cast<quint16>(value.size()));
    out.append(value);
    pad(out);
}

// The ones' complement sum of RFC 1071 over 16-bit big-endian words.
quint32 sumWords(const QByteArray &bytes, quint32 sum = 0)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        sum += static_cast<quint32>((data[i] << 8) | data[i + 1]);
    // An odd last byte counts as the high half of a word: 01 02 03 sums 0x0102 + 0x0300 = 0x0402.
    if (bytes.size() % 2)
        sum += static_cast<quint32>(data[bytes.size() - 1] << 8);
    return sum;
}

quint16 finishChecksum(quint32 sum)
{
    // Carries above 16 bits are folded back in until none remain, e.g. 0x1FFFE becomes 0xFFFF,
    // whose complement is 0.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// A loopback IPv4/TCP segment carrying payload, with valid checksums so that
// Wireshark has nothing to complain about.
QByteArray tcpSegment(const QByteArray &payload, bool fromClient, quint32 sequence, quint32 acknowledgement)
{
    QByteArray tcp;
    putBig16(tcp, fromClient ? ClientPort : ModbusTcpPort);
    putBig16(tcp, fromClient ? ModbusTcpPort : ClientPort);
    putBig32(tcp, sequence);
    putBig32(tcp, acknowledgement);
    tcp.append(char(5 << 4)); // 20-byte header
    tcp.append(char(0x18)); // PSH, ACK
    putBig16(tcp, 65535); // window
    putBig16(tcp, 0); // checksum, below
    putBig16(tcp, 0); // urgent pointer
    tcp.append(payload);

    // The TCP checksum covers a pseudo header of both addresses, protocol 6 and the segment
    // length, then header and payload with the checksum field still zero; the result goes into
    // bytes 16 and 17.
    QByteArray pseudo;
    putBig32(pseudo, LoopbackAddress);
    putBig32(pseudo, LoopbackAddress);
    putBig16(pseudo, 6);
    putBig16(pseudo, static_cast<quint16>(tcp.size()));
    const quint16 tcpChecksum = finishChecksum(sumWords(tcp, sumWords(pseudo)));
    tcp[16] = char(tcpChecksum >> 8);
    tcp[17] = char(tcpChecksum & 0xFF);

    QByteArray ip;
    ip.append(char(0x45)); // version 4, 20-byte header
    ip.append('\0');
    putBig16(ip, static_cast<quint16>(20 + tcp.size()));
    putBig16(ip, 0); // identification
    putBig16(ip, 0x4000); // don't fragment
    ip.append(char(64)); // TTL
    ip.append(char(6)); // TCP
    putBig16(ip, 0); // checksum, below
    putBig32(ip, LoopbackAddress);
    putBig32(ip, LoopbackAddress);
    // The IPv4 checksum covers only its 20-byte header, computed with the field zero and stored at
    // bytes 10 and 11.
    const quint16 ipChecksum = finishChecksum(sumWords(ip));
    ip[10] = char(ipChecksum >> 8);
    ip[11] = char(ipChecksum & 0xFF);
    return ip + tcp;
}

qint64 realtimeNs()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QString errorName(FrameError error)
{
    switch (error) {
    case FrameError::None:
        return QString();
    case FrameError::Timeout:
        return QStringLiteral("timeout");
    case FrameError::NoReply:
        return QStringLiteral("no reply (broadcast)");
    case FrameError::ConnectionLost:
        return QStringLiteral("connection lost");
    case FrameError::Rejected:
        return QStringLiteral("rejected");
    }
    return QString();
}

// "timeout: Connection timed out", or empty when all went well.
QString problemOf(const TrafficFrame &frame)
{
    QString text = errorName(frame.error);
    if (!text.isEmpty() && !frame.errorText.isEmpty())
        text += QStringLiteral(": ") + frame.errorText;
    return text;
}

} // namespace

Format formatFor(const QString &path)
{
    return path.endsWith(QLatin1String(".pcapng"), Qt::CaseInsensitive) ? Format::Pcapng : Format::Text;
}

QString textLine(const TrafficFrame &frame, qint64 originNs, qint64 previousNs)
{
    const auto seconds = [](qint64 ns) {
        return QString::number(double(ns) / 1e9, 'f', 6);
    };
    // Elapsed seconds with six decimals, right-justified to 11 characters; the gap column shows +-
    // for the first frame and is padded to 10, e.g. +0.001200 for a frame 1.2 ms after the one
    // before.
    QString line = seconds(frame.monotonicNs - originNs).rightJustified(11);
    line += QLatin1Char(' ')
        + (previousNs < 0 ? QStringLiteral("+-") : QLatin1Char('+') + seconds(frame.monotonicNs - previousNs))
              .leftJustified(10);
    line += frame.direction == FrameDirection::Request ? QStringLiteral("  req") : QStringLiteral("  rep");
    if (frame.unit >= 0)
        line += QStringLiteral("  unit %1").arg(frame.unit);
    if (frame.function >= 0)
        line += QStringLiteral("  fc 0x%1").arg(frame.function, 2, 16, QLatin1Char('0'));
    if (frame.address >= 0)
        line += QStringLiteral("  addr 0x%1").arg(frame.address, 4, 16, QLatin1Char('0'));
    if (frame.count >= 0)
        line += QStringLiteral("  count %1").arg(frame.count);
    // A zero exception code is left out, and crc appears only when decode set it, which RTU
    // framing of at least 4 bytes does.
    if (frame.exceptionCode)
        line += QStringLiteral("  exception %1").arg(frame.exceptionCode);
    if (frame.crc != FrameCrc::NotApplicable)
        line += frame.crc == FrameCrc::Ok ? QStringLiteral("  crc ok") : QStringLiteral("  crc BAD");
    const QString problem = problemOf(frame);
    if (!problem.isEmpty())
        line += QStringLiteral("  ") + problem;
    if (!frame.bytes.isEmpty())
        line += QStringLiteral("  ") + QString::fromLatin1(frame.bytes.toHex(' '));
    return line;
}

// The offset between wall and monotonic clock is taken once, so every frame of a file shifts by
// the same amount and their spacing stays as measured even if the wall clock is set later.
PcapngWriter::PcapngWriter(QIODevice *device)
    : m_device(device)
    , m_wallMinusMonotonicNs(realtimeNs() - TrafficTap::nowNs())
{
}

bool PcapngWriter::writeBlock(quint32 type, const QByteArray &body)
{
    QByteArray block;
    // The block length counts the type, both length fields and the body: a 16-byte body gives 28.
    // The body must already be a multiple of 4.
    const quint32 length = static_cast<quint32>(12 + body.size());
    put32(block, type);
    put32(block, length);
    block.append(body);
    put32(block, length);
    return m_device->write(block) == block.size();
}

bool PcapngWriter::writeHeader()
{
    QByteArray section;
    put32(section, ByteOrderMagic);
    put16(section, 1);
    put16(section, 0);
    put32(section, 0xFFFFFFFF); // section length unknown
    put32(section, 0xFFFFFFFF);
    if (!writeBlock(SectionHeaderBlock, section))
        return false;
    for (const quint16 linkType : { LinkTypeRaw, LinkTypeUser0 }) {
        QByteArray interface;
        put16(interface, linkType);
        put16(interface, 0);
        put32(interface, 0); // no snapshot limit
        putOption(interface, OptionTimestampResolution, QByteArray(1, char(9))); // nanoseconds
        putOption(interface, OptionEnd, QByteArray());
        if (!writeBlock(InterfaceDescriptionBlock, interface))
            return false;
    }
    return true;
}

bool PcapngWriter::writeFrame(const TrafficFrame &frame)
{
    const bool request = frame.direction == FrameDirection::Request;
    QByteArray packet = frame.bytes;
    quint32 interfaceId = RtuInterface;
    if (frame.transport == FrameTransport::Tcp) {
        interfaceId = TcpInterface;
        // Each side's sequence number advances by its payload size and the other side acknowledges
        // up to it: a 12-byte request at client sequence 1 moves it to 13, and the following reply
        // acknowledges 13.
        quint32 &own = request ? m_clientSequence : m_serverSequence;
        const quint32 other = request ? m_serverSequence : m_clientSequence;
        packet = tcpSegment(frame.bytes, request, own, other);
        own += static_cast<quint32>(frame.bytes.size());
    }
    // Nanosecond wall-clock time, since if_tsresol was set to 9, split into high and low 32-bit
    // halves.
    const quint64 stamp = static_cast<quint64>(frame.monotonicNs + m_wallMinusMonotonicNs);
    QByteArray body;
    put32(body, interfaceId);
    put32(body, static_cast<quint32>(stamp >> 32));
    put32(body, static_cast<quint32>(stamp & 0xFFFFFFFF));
    put32(body, static_cast<quint32>(packet.size()));
    put32(body, static_cast<quint32>(packet.size()));
    body.append(packet);
    pad(body);
    QByteArray flags;
    put32(flags, request ? Outbound : Inbound);
    putOption(body, OptionPacketFlags, flags);
    QString comment = problemOf(frame);
    if (frame.crc == FrameCrc::Bad)
        comment = comment.isEmpty() ? QStringLiteral("CRC bad") : QStringLiteral("CRC bad; ") + comment;
    if (!comment.isEmpty())
        putOption(body, OptionComment, comment.toUtf8());
    putOption(body, OptionEnd, QByteArray());
    return writeBlock(EnhancedPacketBlock, body);
}

bool save(const QString &path, Format format, const QVector<TrafficFrame> &frames, QString &why)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so after
    // cancelWriting a failed save leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
        return false;
    }
    bool written = true;
    if (format == Format::Pcapng) {
        PcapngWriter writer(&file);
        written = writer.writeHeader();
        for (int i = 0; written && i < frames.size(); ++i)
            written = writer.writeFrame(frames.at(i));
    } else {
        // Times are counted from the first frame, whose gap column shows +- because previous
        // starts negative.
        const qint64 origin = frames.isEmpty() ? 0 : frames.first().monotonicNs;
        qint64 previous = -1;
        for (int i = 0; written && i < frames.size(); ++i) {
            const QByteArray line = textLine(frames.at(i), origin, previous).toUtf8() + '\n';
            written = file.write(line) == line.size();
            previous = frames.at(i).monotonicNs;
        }
    }
    if (!written || !file.commit()) {
        why = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

TraceRecorder::TraceRecorder() = default;

TraceRecorder::~TraceRecorder()
{
    QString ignored;
    close(ignored);
}

bool TraceRecorder::open(const QString &path, QString &why)
{
    QMutexLocker lock(&m_mutex);
    m_format = formatFor(path);
    m_file.setFileName(path);
    // The file is truncated; text needs no header, while pcapng writes and flushes its header at
    // once so the file is readable before any frame.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        why = m_file.errorString();
        return false;
    }
    if (m_format == Format::Pcapng) {
        m_pcapng = std::make_unique<PcapngWriter>(&m_file);
        // On failure the file is closed and the writer dropped, so frameSeen finds the file closed
        // and writes nothing.
        if (!m_pcapng->writeHeader() || !m_file.flush()) {
            why = m_file.errorString();
            m_file.close();
            m_pcapng.reset();
            return false;
        }
    }
    return true;
}

bool TraceRecorder::openText(int descriptor, QString &why)
{
    QMutexLocker lock(&m_mutex);
    m_format = Format::Text;
    // Unbuffered so each line reaches the descriptor at once, and DontCloseHandle so close()
    // leaves the descriptor open for its owner.
    if (!m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        why = m_file.errorString();
        return false;
    }
    return true;
}

void TraceRecorder::frameSeen(const TrafficFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    // After the first write failure nothing more is written; the failure is kept for close to
    // report.
    if (!m_file.isOpen() || !m_failure.isEmpty())
        return;
    if (m_originNs < 0)
        m_originNs = frame.monotonicNs;
    bool written;
    if (m_pcapng) {
        written = m_pcapng->writeFrame(frame);
    } else {
        const QByteArray line = textLine(frame, m_originNs, m_previousNs).toUtf8() + '\n';
        written = m_file.write(line) == line.size();
    }
    m_previousNs = frame.monotonicNs;
    if (!written || !m_file.flush())
        m_failure = m_file.errorString();
}

bool TraceRecorder::close(QString &why)
{
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_pcapng.reset();
    if (m_failure.isEmpty())
        return true;
    why = m_failure;
    return false;
}

} // namespace TrafficTrace
