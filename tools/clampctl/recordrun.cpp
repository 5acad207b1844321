/*
 * Records a drive's samples to a file until a stop signal or the set duration. An identity read
 * first labels the recording. The loop then reads a sample, appends it, flushes about each second
 * and sleeps to the next paced slot. A failed read marks one gap and is retried each second until
 * the link answers; the achieved rate then restarts. Any file error ends the loop. The run leaves
 * rows, achieved rate and a summary on the object, and its Outcome tells whether the drive, the
 * file or nothing failed.
 */
#include "recordrun.h"

#include "axoprotocol.h"
#include "drivelink.h"
#include "driveops.h"
#include "interrupt.h"
#include "registermap.h"
#include "samplerecorder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

constexpr double StatusRateHz = 10; // the window's status rate
// Default pace of fast reads on a link that is not line-limited.
constexpr double FastTcpRateHz = 100;
// Wait between read attempts while the link is down.
constexpr qint64 RetryMs = 1000;
constexpr qint64 FlushMs = 1000;

qint64 nowMs()
{
    QElapsedTimer clock;
    clock.start();
    // A fresh clock's reading since its reference gives a monotonic millisecond time comparable
    // across calls.
    return clock.msecsSinceReference();
}

// Sleeps until the monotonic time dueMs, waking early for a stop signal.
void sleepUntil(qint64 dueMs)
{
    // Sleeps in slices of at most 50 ms so a stop is seen quickly: 180 ms left sleeps 50, 50, 50,
    // then 30.
    for (qint64 left = dueMs - nowMs(); left > 0 && !Interrupt::requested(); left = dueMs - nowMs())
        QThread::usleep(static_cast<unsigned long>(std::min<qint64>(left, 50) * 1000));
}

} // namespace

RecordRun::RecordRun(DriveLink &link, Options options)
    : m_link(link)
    , m_options(std::move(options))
{
}

double RecordRun::pacedRate(const Options &options)
{
    // An explicit rate wins. Status reads go at 10/s. Fast reads go at 100/s, or at 0 (no pacing)
    // on a line-limited link.
    if (options.rateHz > 0)
        return options.rateHz;
    if (!options.fast)
        return StatusRateHz;
    return options.lineLimited ? 0 : FastTcpRateHz;
}

void RecordRun::tell(const QString &line)
{
    if (say)
        say(line);
}

bool RecordRun::readSample(RecordSample &sample)
{
    QVector<quint16> words;
    // Fast mode uses one block read. Status mode needs the status block and then the enable word,
    // and fails if either read fails.
    if (m_options.fast) {
        if (!m_link.read(m_options.unit, RecordSample::FastRead.address, RecordSample::FastRead.count, words))
            return false;
        sample = RecordSample::fromFastWords(words);
    } else {
        if (!m_link.read(m_options.unit, RegisterMap::StatusRead.address, RegisterMap::StatusRead.count,
                         words))
            return false;
        sample = RecordSample::fromStatusWords(words);
        QVector<quint16> enable;
        if (!m_link.read(m_options.unit, RegisterMap::Enable, 1, enable))
            return false;
        sample.hasEnable = true;
        sample.enable = enable.value(0);
    }
    // Both times are taken after the reads, so they mark when the answer came.
    sample.time = QDateTime::currentDateTime();
    sample.monotonicMs = nowMs();
    return true;
}

RecordRun::Outcome RecordRun::run()
{
    AXOProtocol protocol;
    DriveOps::Identity identity;
    // A drive that cannot be identified ends the run before any file is started.
    if (!DriveOps::readIdentity(m_link, m_options.unit, protocol, identity)) {
        m_error = m_link.errorText();
        return Outcome::DriveFailed;
    }
    RecordingSource source;
    source.model = identity.model;
    source.unitId = m_options.unit;
    source.firmwareVersion = identity.driverVersion;
    source.hardwareVersion = identity.hardwareVersion;
    source.programVersion = QStringLiteral("clampctl %1").arg(QStringLiteral(CLAMPCTL_VERSION));
    source.fast = m_options.fast;

    SampleRecorder recorder;
    recorder.setRollOverSeconds(m_options.rollOverSeconds);
    QString why;
    if (!recorder.start(m_options.path, source, &why)) {
        m_error = why;
        return Outcome::FileFailed;
    }
    const double rate = pacedRate(m_options);
    // 10 Hz gives 100000 µs. A rate of 0 gives 0, and the loop then never sleeps while the link is
    // up.
    const qint64 periodUs = rate > 0 ? qint64(1e6 / rate) : 0;
    tell(QStringLiteral("recording %1 rows%2 to %3; Ctrl-C stops")
             .arg(m_options.fast ? QStringLiteral("fast") : QStringLiteral("status"),
                  rate > 0 ? QStringLiteral(" at %1/s").arg(rate)
                           : QStringLiteral(" as fast as the line answers"),
                  m_options.path == QLatin1String("-") ? QStringLiteral("standard output") : m_options.path));

    SampleRate achieved;
    const qint64 startMs = nowMs();
    // A duration of 0 or less gives -1, which records until interrupted.
    const qint64 endMs = m_options.durationS > 0 ? startMs + qint64(m_options.durationS * 1000) : -1;
    qint64 lastFlushMs = startMs;
    // The schedule is kept in microseconds so periods that are not whole milliseconds do not
    // drift: 3 Hz adds 333333 µs each time.
    qint64 nextUs = startMs * 1000;
    bool linkDown = false;
    bool failed = false;
    while (!Interrupt::requested() && (endMs < 0 || nowMs() < endMs)) {
        RecordSample sample;
        if (readSample(sample)) {
            if (linkDown) {
                linkDown = false;
                // The achieved rate restarts from the first sample after an outage.
                achieved.clear();
                tell(QStringLiteral("link back; recording again"));
            }
            achieved.add(sample.monotonicMs);
            if (!recorder.append(sample, &why)) {
                failed = true;
                break;
            }
        } else {
            // Only the first failed read of an outage marks a gap; the later retries add nothing
            // to the file.
            if (!linkDown) {
                linkDown = true;
                tell(QStringLiteral("link lost: %1; retrying each second").arg(m_link.errorText()));
                if (!recorder.markGap(QDateTime::currentDateTime(), m_link.errorText(), &why)) {
                    failed = true;
                    break;
                }
            }
            // While the link is down, the next attempt is a second from now and no period is
            // added.
            nextUs = (nowMs() + RetryMs) * 1000;
        }
        if (nowMs() - lastFlushMs >= FlushMs) {
            lastFlushMs = nowMs();
            if (!recorder.flush(&why)) {
                failed = true;
                break;
            }
        }
        // With no pacing and the link up, reads follow one another with no sleep.
        if (periodUs > 0 || linkDown) {
            if (!linkDown)
                nextUs += periodUs;
            // Behind by more than a period (a slow answer): start afresh instead of catching up in a burst.
            if (nextUs < nowMs() * 1000 - periodUs)
                nextUs = nowMs() * 1000;
            // Rounds up so the loop never wakes before its slot: 1000500 µs becomes 1001 ms.
            qint64 dueMs = (nextUs + 999) / 1000;
            // The duration's end caps the sleep so the run stops on time.
            if (endMs >= 0)
                dueMs = std::min(dueMs, endMs);
            sleepUntil(dueMs);
        }
    }
    // After an earlier failure, nullptr keeps that failure's reason in why. A failing stop
    // otherwise counts as a file failure.
    if (!recorder.stop(failed ? nullptr : &why) && !failed)
        failed = true;
    const double seconds = (nowMs() - startMs) / 1000.0;
    m_rows = recorder.rows();
    m_achieved = achieved.perSecond();
    m_summary = QStringLiteral("recorded %1 rows in %2 file(s) over %3 s; achieved %4 samples/s")
                    .arg(recorder.rows())
                    .arg(recorder.paths().size())
                    .arg(seconds, 0, 'f', 1)
                    .arg(achieved.perSecond(), 0, 'f', 1);
    // Any append, gap, flush or stop failure ends as FileFailed.
    if (failed) {
        m_error = QStringLiteral("recording stopped: %1").arg(why);
        return Outcome::FileFailed;
    }
    return Outcome::Done;
}
