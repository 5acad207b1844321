#pragma once

// Traffic frames saved for a colleague: a pcapng file that Wireshark opens,
// or plain text, one frame a line.
//
// pcapng: Modbus TCP frames are the payload of synthesized IPv4/TCP segments
// between 127.0.0.1:49152 and 127.0.0.1:502 (interface 0, link type RAW), so
// Wireshark's Modbus/TCP dissector takes them as they are. RTU frames, from a
// serial line or through a gateway, go out as they are on interface 1 with
// link type USER0 (147), which Wireshark decodes as Modbus RTU once told to:
//   tshark -o 'uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0",""' -r FILE
// A frame's error (timeout, rejected reply) is its packet comment.

#include "traffictap.h"
#include "wirehub_global.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QVector>

#include <memory>

class QIODevice;

namespace TrafficTrace {

constexpr quint16 ModbusTcpPort = 502;
constexpr quint16 ClientPort = 49152;
constexpr quint16 LinkTypeRaw = 101;
constexpr quint16 LinkTypeUser0 = 147;

enum class Format
{
    Pcapng,
    Text,
};

// Pcapng for FILE.pcapng, text for any other name.
WIREHUB_EXPORT Format formatFor(const QString &path);

// "  0.012345 +0.001200  req  unit 1  fc 0x03  addr 0x0600  count 32  crc ok  01 03 06 00 00 20 44 9a"
// with the time since originNs and the gap since previousNs (negative: none).
WIREHUB_EXPORT QString textLine(const TrafficFrame &frame, qint64 originNs, qint64 previousNs);

// Writes pcapng blocks to a device: header and interfaces once, then a
// packet per frame. Not thread-safe: one writer per thread.
class WIREHUB_EXPORT PcapngWriter
{
public:
    explicit PcapngWriter(QIODevice *device);

    bool writeHeader();
    bool writeFrame(const TrafficFrame &frame);

private:
    bool writeBlock(quint32 type, const QByteArray &body);

    QIODevice *m_device;
    qint64 m_wallMinusMonotonicNs;
    quint32 m_clientSequence = 1;
    quint32 m_serverSequence = 1;
};

// frames into path as a whole (QSaveFile): either all of them or, on failure,
// nothing and why.
WIREHUB_EXPORT bool save(const QString &path, Format format, const QVector<TrafficFrame> &frames,
                         QString &why);

// An observer that records every frame as it comes, flushed frame by frame,
// into a growing file or as text on a descriptor. Safe to be fed from
// several threads.
class WIREHUB_EXPORT TraceRecorder : public TrafficObserver
{
public:
    TraceRecorder();
    ~TraceRecorder() override;

    bool open(const QString &path, QString &why);
    // Text lines on an open descriptor that stays open (standard error).
    bool openText(int descriptor, QString &why);
    void frameSeen(const TrafficFrame &frame) override;
    // False, with why, when a frame could not be written.
    bool close(QString &why);

private:
    QMutex m_mutex;
    QFile m_file;
    Format m_format = Format::Text;
    std::unique_ptr<PcapngWriter> m_pcapng;
    qint64 m_originNs = -1;
    qint64 m_previousNs = -1;
    QString m_failure;
};

} // namespace TrafficTrace
