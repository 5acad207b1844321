/*
 * Decodes captured Modbus frames and keeps them for readers on other threads. TrafficTap::report
 * copies the raw bytes into a TrafficFrame, decodes it (a reply taking its request's address) and
 * passes it to a TrafficObserver. TrafficRing is one such observer: the connection's thread
 * appends through frameSeen, and a viewer drains new frames with takeNew or copies all with
 * snapshot, everything under one mutex.
 */
#include "traffictap.h"

#include "rtutcp/rtutcpframe.h"

#include <QMutexLocker>

#include <ctime>

namespace {

int word(const QByteArray &bytes, int at)
{
    return (static_cast<uint8_t>(bytes.at(at)) << 8) | static_cast<uint8_t>(bytes.at(at + 1));
}

} // namespace

void TrafficFrame::decode(const TrafficFrame *request)
{
    // TCP frames carry a 6-byte MBAP prefix before the unit id and no CRC; RTU framing, direct or
    // through a gateway, starts at the unit id and ends with a 2-byte CRC.
    const bool rtuFraming = transport != FrameTransport::Tcp;
    const int header = rtuFraming ? 0 : 6; // bytes before the unit id
    const int trailer = rtuFraming ? 2 : 0;
    const int size = bytes.size();
    // The request's address and count are copied first so that the reply's own bytes override only
    // what they carry; a 0x03 reply keeps its request's address.
    if (request) {
        address = request->address;
        count = request->count;
    }
    if (size < header + 1)
        return;
    unit = static_cast<uint8_t>(bytes.at(header));
    // The CRC is sent low byte first and checked over every byte before it; frames under 4 bytes
    // keep crc at NotApplicable.
    if (rtuFraming && size >= 4) {
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        const uint16_t received = static_cast<uint16_t>(data[size - 2] | (data[size - 1] << 8));
        crc = RtuTcp::crc16(data, static_cast<size_t>(size - 2)) == received ? FrameCrc::Ok : FrameCrc::Bad;
    }
    if (size < header + 2)
        return;
    function = static_cast<uint8_t>(bytes.at(header + 1));
    const int pdu = header + 2; // first byte after the function code
    const int dataEnd = size - trailer;
    const auto has = [&](int length) {
        return pdu + length <= dataEnd;
    };
    // An exception reply holds only its code after the function byte, so address and count stay as
    // copied from the request.
    if (function & 0x80) {
        if (has(1))
            exceptionCode = static_cast<uint8_t>(bytes.at(pdu));
        return;
    }
    if (direction == FrameDirection::Request) {
        if (has(4)) {
            address = word(bytes, pdu);
            // For 0x06 the second word is the value written, not a count, so one register is
            // assumed.
            count = function == 0x06 ? 1 : word(bytes, pdu + 2);
        }
        return;
    }
    switch (function) {
    case 0x03:
    case 0x17:
        if (has(1))
            count = static_cast<uint8_t>(bytes.at(pdu)) / 2;
        break;
    case 0x06:
        if (has(2))
            address = word(bytes, pdu);
        count = 1;
        break;
    case 0x10:
        if (has(4)) {
            address = word(bytes, pdu);
            count = word(bytes, pdu + 2);
        }
        break;
    default:
        break;
    }
}

TrafficObserver::~TrafficObserver() = default;

TrafficRing::TrafficRing(int capacity)
    : m_capacity(capacity > 0 ? capacity : 1)
{
}

void TrafficRing::frameSeen(const TrafficFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_frames.size() < m_capacity) {
        m_frames.append(frame);
    } else {
        m_frames[m_oldest] = frame;
        m_oldest = (m_oldest + 1) % m_capacity;
    }
    ++m_total;
    // More untaken frames than slots means the oldest untaken one was just overwritten; it counts
    // as taken and dropped so total minus taken never exceeds capacity, e.g. capacity 4 and six
    // unread frames give taken 2, dropped 2.
    if (m_total - m_taken > m_capacity) {
        ++m_taken;
        ++m_dropped;
    }
}

QVector<TrafficFrame> TrafficRing::takeNew(qint64 *droppedUnseen)
{
    QMutexLocker lock(&m_mutex);
    const int fresh = static_cast<int>(m_total - m_taken);
    QVector<TrafficFrame> out;
    out.reserve(fresh);
    const int held = m_frames.size();
    // The fresh frames are the last fresh ones in oldest-first order; on an empty ring fresh is 0
    // and the loop with its modulo never runs.
    for (int i = held - fresh; i < held; ++i)
        out.append(m_frames.at((m_oldest + i) % held));
    m_taken = m_total;
    if (droppedUnseen)
        *droppedUnseen = m_dropped;
    m_dropped = 0;
    return out;
}

QVector<TrafficFrame> TrafficRing::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    QVector<TrafficFrame> out;
    out.reserve(m_frames.size());
    for (int i = 0; i < m_frames.size(); ++i)
        out.append(m_frames.at((m_oldest + i) % m_frames.size()));
    return out;
}

void TrafficRing::clear()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
    m_oldest = 0;
    m_total = 0;
    m_taken = 0;
    m_dropped = 0;
}

namespace TrafficTap {

qint64 nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TrafficFrame report(TrafficObserver &observer, FrameTransport transport, FrameDirection direction,
                    const uint8_t *bytes, int length, qint64 monotonicNs, FrameError error,
                    const QString &errorText, const TrafficFrame *request)
{
    TrafficFrame frame;
    frame.bytes = QByteArray(reinterpret_cast<const char *>(bytes), length > 0 ? length : 0);
    frame.direction = direction;
    frame.monotonicNs = monotonicNs;
    frame.transport = transport;
    frame.error = error;
    frame.errorText = errorText;
    frame.decode(request);
    observer.frameSeen(frame);
    return frame;
}

} // namespace TrafficTap
