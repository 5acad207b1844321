#pragma once

// What went over the wire: every request and reply frame of a connection, as
// bytes and decoded, handed to an observer that a caller hangs on the
// connection (Wirehub::setTrafficObserver). Without an observer a connection
// pays one pointer test per frame.

#include "wirehub_global.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVector>

#include <cstdint>

enum class FrameDirection
{
    Request,
    Reply,
};

enum class FrameTransport
{
    Rtu, // Modbus RTU on a serial line
    Tcp, // Modbus TCP: MBAP header, no CRC
    RtuOverTcp, // RTU frames through a transparent gateway
};

enum class FrameCrc
{
    NotApplicable, // TCP framing, or no bytes
    Ok,
    Bad,
};

enum class FrameError
{
    None,
    Timeout, // the response timeout passed; bytes that came before it are not known
    NoReply, // a broadcast: no drive answers, none was waited for beyond the short wait
    ConnectionLost, // the send failed, or the peer closed or reset the connection
    Rejected, // a reply came but failed the checks (errorText says why)
};

// One frame. A plain value: copy it freely between threads.
struct WIREHUB_EXPORT TrafficFrame
{
    QByteArray bytes; // as on the wire: MBAP header for TCP, CRC for RTU
    FrameDirection direction = FrameDirection::Request;
    qint64 monotonicNs = 0; // CLOCK_MONOTONIC
    FrameTransport transport = FrameTransport::Tcp;
    int unit = -1; // -1: not in the frame
    int function = -1; // with bit 7 set on an exception reply
    int address = -1; // a reply carries its request's
    int count = -1; // registers asked for, written, read or confirmed
    int exceptionCode = 0;
    FrameCrc crc = FrameCrc::NotApplicable;
    FrameError error = FrameError::None;
    QString errorText;

    // Fills unit, function, address, count, exception code and CRC state from
    // the bytes; a reply takes the address (and, where its own bytes do not
    // say, the count) from its request.
    void decode(const TrafficFrame *request = nullptr);
};
Q_DECLARE_TYPEINFO(TrafficFrame, Q_MOVABLE_TYPE);

// Called on the thread that runs the connection's requests (the
// communication worker in the program): keep it short and never block there.
class WIREHUB_EXPORT TrafficObserver
{
public:
    virtual ~TrafficObserver();
    virtual void frameSeen(const TrafficFrame &frame) = 0;
};

// Frames kept for a viewer in another thread: the connection's thread appends,
// the viewer takes what is new in batches at its own pace. Holds the newest
// `capacity` frames; older ones are dropped and counted. Every member guards
// itself with the one mutex; nothing is done under it but copying.
class WIREHUB_EXPORT TrafficRing : public TrafficObserver
{
public:
    explicit TrafficRing(int capacity = 100000);

    void frameSeen(const TrafficFrame &frame) override;

    // The frames that arrived since the last call, oldest first, and how many
    // fell out of the ring unseen in between.
    QVector<TrafficFrame> takeNew(qint64 *droppedUnseen = nullptr);
    // Everything the ring holds, oldest first (for saving).
    QVector<TrafficFrame> snapshot() const;
    void clear();
    int capacity() const { return m_capacity; }

private:
    const int m_capacity;
    mutable QMutex m_mutex;
    QVector<TrafficFrame> m_frames; // a circular buffer once full
    int m_oldest = 0;
    qint64 m_total = 0; // frames ever appended
    qint64 m_taken = 0; // frames ever handed out by takeNew
    qint64 m_dropped = 0; // dropped unseen, not yet reported
};

namespace TrafficTap {

// CLOCK_MONOTONIC in nanoseconds.
WIREHUB_EXPORT qint64 nowNs();

// Builds, decodes and hands a frame to observer.
WIREHUB_EXPORT TrafficFrame report(TrafficObserver &observer, FrameTransport transport,
                                   FrameDirection direction, const uint8_t *bytes, int length,
                                   qint64 monotonicNs, FrameError error = FrameError::None,
                                   const QString &errorText = QString(),
                                   const TrafficFrame *request = nullptr);

} // namespace TrafficTap
