#pragma once

// Recording of the drive's status to CSV files that survive a crash and open
// the same in every spreadsheet, whatever the locale (RFC 4180).
//
// A file holds, each line ended by CR LF:
//   # Clampdesk recording; model=MA-2; unit=1; firmware=V1.2; hardware=H1; program=clampctl 1.4.6;
//     mode=status; started=2026-12-17T05:20:00.123Z; part=1          (one line)
//   time,elapsed (s),position (mm),speed (r/s),current (mA),temperature (°C),enable,enable text,alarm,
//     alarm text,state,state text                                    (one line)
//   then one row per sample, and "# gap <time>: <reason>" where the readings stopped.
// - time: ISO-8601 with milliseconds and the UTC offset ("Z" for UTC);
//   elapsed: seconds since the recording's first row, 3 decimals, running on across files;
//   position: 2 decimals; speed: 3 decimals; current: whole mA; temperature: 1 decimal.
// - enable: the raw word, text "on" (not 0) or "off"; alarm: the raw word in decimal, text the set bits
//   joined by "|" ("Over Temperature", "Locked", "Over Speed", "Init Failure", "Over Limit", "Falling",
//   "bit 6" … "bit 15") or "none"; state: bits 0..3 = force reached, position reached, speed reached,
//   ready, text "Force Reached|Position Reached|Speed Reached|Ready" or "none".
// - A value the row does not hold is an empty field (fast rows: temperature, enable, alarm, state).
// - Texts are English whatever the language of the program: the files are for exchange.
// - Roll-over: run.csv, then run-2.csv, run-3.csv … beside it (the number goes before the last
//   suffix), each file with its own comment and header lines. Existing files of those names are
//   overwritten. The path "-" writes to standard output, without roll-over.
//
// One owner calls everything; the disk work runs in a writer thread of the recorder's own, so a
// slow disk (a USB stick, a network share) never holds up the caller.

#include "registermap.h"
#include "wirehub_global.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// What a recording file says about where its data came from (the comment line above the header).
struct WIREHUB_EXPORT RecordingSource
{
    QString model;
    int unitId = 1;
    QString firmwareVersion;
    QString hardwareVersion;
    QString programVersion; // e.g. "Clampdesk 1.4.6.0" or "clampctl 1.4.6"
    bool fast = false; // fast rows: only position, speed and current
};

// One row: raw drive words, decoded by the recorder into the CSV's units.
struct WIREHUB_EXPORT RecordSample
{
    QDateTime time; // wall clock when the answer arrived
    qint64 monotonicMs = 0; // monotonic clock, for the elapsed column, roll-over and rate
    bool hasMotion = false; // stroke, speed and current valid
    bool hasStatus = false; // temperature, alarm and state valid (a full status read from 0x0600)
    bool hasEnable = false; // enable word valid
    qint32 stroke = 0; // 0.01 mm
    qint16 speed = 0; // 1/200 r/s
    qint16 current = 0; // mA
    qint16 temperature = 0; // 0.1 degC
    quint16 enable = 0;
    quint16 alarm = 0;
    quint16 state = 0; // bits 0..3 = force reached, position reached, speed reached, ready

    // Words too few for a block leave its has… flag false.
    static RecordSample fromStatusWords(const QVector<quint16> &words); // a read of RegisterMap::StatusRead
    static RecordSample fromFastWords(const QVector<quint16> &words); // a read of FastRead
    static constexpr RegisterMap::Block FastRead { RegisterMap::CurrentPosition, 6 };

    static QString alarmText(quint16 alarm);
    static QString stateText(quint16 state);
};

class WIREHUB_EXPORT SampleRecorder
{
public:
    SampleRecorder();
    ~SampleRecorder();
    SampleRecorder(const SampleRecorder &) = delete;
    SampleRecorder &operator=(const SampleRecorder &) = delete;

    // Opens path (creating or emptying it) and writes the comment and header lines; false with a
    // reason the user can read ("<file>: Permission denied").
    bool start(const QString &path, const RecordingSource &source, QString *why);
    // Buffers one complete line. Lines go to the writer thread at least once a second, which
    // writes them whole and syncs them, so a crash loses at most the last second or so. Rolls
    // over to the next numbered file when the current one holds rollOverSeconds of samples; only
    // then does the caller wait, for what is pending to reach the old file. false with the reason
    // ("<file>: No space left on device") when a write or sync failed since the last call, or the
    // roll-over failed: the recorder has then stopped, and every line written before stays on disk.
    bool append(const RecordSample &sample, QString *why);
    // A line marking a gap (link lost, reading paused), handed to the writer at once.
    bool markGap(const QDateTime &when, const QString &reason, QString *why);
    // Hands what append buffered to the writer without waiting for the disk; callers run it from
    // a 1 s timer so a quiet recording is on disk too. Like append and markGap, false with the
    // writer's failure, or "Not recording" once the recorder stopped.
    bool flush(QString *why);
    // Writes the rest, waits for the writer to sync it, and closes; safe to call twice. false
    // with the reason when lines written since the last call did not reach the disk.
    bool stop(QString *why = nullptr);

    bool isRecording() const;
    QString currentPath() const;
    QStringList paths() const; // every file of this recording, in order
    qint64 rows() const; // rows appended
    qint64 rowsWritten() const; // rows known to be on disk: written and synced
    void setRollOverSeconds(int seconds);
    // The sync of the writer thread (a slow or failing disk in tests); returns 0 or an errno
    // value. Set it before start().
    using SyncFunction = std::function<int(int fd)>;
    void setSyncFunction(SyncFunction sync);

    static QString numberedPath(const QString &path, int part); // part 1 is path itself
    static QString headerLine();
    static QString formatRow(const RecordSample &sample, qint64 elapsedMs);
    static QString formatTime(const QDateTime &time);

private:
    bool openPart(int part, QString *why);
    bool handOff(QString *why);
    bool writerFailed(QString *why);
    void waitForWriter();
    void stopWriter();
    void writerLoop();
    QString writeAll(const QByteArray &data);
    void closeFile();
    void fail(const QString &reason, QString *why);

    RecordingSource m_source;
    QString m_basePath;
    QStringList m_paths;
    QDateTime m_started;
    bool m_toStdout = false;
    bool m_recording = false;
    QByteArray m_pending; // complete lines only
    qint64 m_pendingRows = 0;
    QElapsedTimer m_sinceHandOff;
    qint64 m_firstMs = 0;
    qint64 m_fileFirstMs = 0;
    bool m_haveFirst = false;
    bool m_fileHasRows = false;
    qint64 m_rows = 0;
    int m_rollOverSeconds = 3600;
    SyncFunction m_sync;

    // The open file belongs to the writer thread while it has lines to write or sync, and to the
    // caller otherwise (start, roll-over and stop wait until the writer is idle or gone).
    int m_fd = -1;
    qint64 m_fileBytes = 0; // bytes of complete lines in the current file

    // Everything below is shared with the writer thread: guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the writer has work or must quit
    std::condition_variable m_idle; // the writer finished a batch
    QByteArray m_queued;
    qint64 m_queuedRows = 0;
    bool m_syncWanted = false; // lines the caller wrote itself (comment and header) want a sync
    bool m_writing = false;
    bool m_quit = false;
    QString m_writerError; // the first failure; the writer drops every line after it
    qint64 m_rowsWritten = 0;
    std::thread m_writer;
};

// The achieved sample rate: the last 50 periods between samples (51 samples) divided by their
// time span, however uneven they are. A gap counts like any period: callers clear() after one.
class WIREHUB_EXPORT SampleRate
{
public:
    void add(qint64 monotonicMs);
    double perSecond() const; // 0 until two samples
    void clear();

private:
    QVector<qint64> m_times; // the last 51 times, oldest first
};
