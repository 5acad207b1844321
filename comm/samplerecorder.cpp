/*
 * Turns drive register reads into CSV rows and writes them to disk through a writer thread of the
 * recorder's own. The caller's methods (append, markGap, flush) collect complete lines in
 * m_pending, and handOff moves them under m_mutex into m_queued and wakes writerLoop. The writer
 * takes the whole queue, then writes and syncs it without the lock, and publishes either the rows
 * written or its first error; the caller picks that error up at its next call through
 * writerFailed. start opens part 1 before the thread exists. Roll-over waits for the writer to go
 * idle before closing and reopening in the caller's thread, and fail and stop join the writer
 * before closing the descriptor.
 */
#include "samplerecorder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Entry i names alarm bit i; flagText prints bits past the end of the list as "bit N".
const char *const AlarmNames[]
    = { "Over Temperature", "Locked", "Over Speed", "Init Failure", "Over Limit", "Falling" };
// Bits 0..3 in the order fromStatusWords sets them from the ForceReached, PositionReached,
// SpeedReached and GripperReady words.
const char *const StateNames[] = { "Force Reached", "Position Reached", "Speed Reached", "Ready" };

// The longest a line waits in m_pending while append keeps being called.
constexpr qint64 HandOffIntervalMs = 1000;
const char LineEnd[] = "\r\n";

// High word first, read as signed: words 0x0001,0x0002 give 65538, and 0xFFFF,0xFFFF give -1.
qint32 longAt(const QVector<quint16> &words, int index)
{
    return qint32((quint32(words.at(index)) << 16) | words.at(index + 1));
}

// A fixed-point drive value as a decimal with '.' whatever the locale, exact (no float rounding).
// divisor must divide 10^decimals.
QString scaled(qint64 value, int divisor, int decimals)
{
    // Example scaled(-1234, 200, 3): unit 1000, scaledValue -1234*5 = -6170, magnitude 6170,
    // integer part 6, fraction 170, result "-6.170".
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const qint64 scaledValue = value * (unit / divisor);
    // Working on the magnitude keeps both parts non-negative, since / and % truncate toward zero.
    // The sign is taken from scaledValue, so -500 with 3 decimals still prints "-0.500" although
    // its integer part is 0.
    const qint64 magnitude = scaledValue < 0 ? -scaledValue : scaledValue;
    QString text = QString::number(magnitude / unit);
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
    return scaledValue < 0 ? QLatin1Char('-') + text : text;
}

// The comment lines are not split into fields: keep them on one line and free of separators.
QString commentSafe(QString text)
{
    // Characters are replaced by a space, not removed, so words stay apart; trimmed() then drops
    // spaces at the ends.
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',') || c == QLatin1Char(';')
            || c == QLatin1Char('"'))
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

QString csvField(const QString &text)
{
    // RFC 4180 quoting, applied only to fields that need it; inner quotes are doubled, so a"b
    // becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString flagText(quint16 bits, const char *const names[], int named)
{
    QStringList set;
    // Example: alarm bits 0x0041 give "Over Temperature|bit 6".
    for (int bit = 0; bit < 16; ++bit) {
        if (!(bits & (1u << bit)))
            continue;
        set.append(bit < named ? QString::fromLatin1(names[bit]) : QStringLiteral("bit %1").arg(bit));
    }
    return set.isEmpty() ? QStringLiteral("none") : set.join(QLatin1Char('|'));
}

#ifdef Q_OS_WIN
int openForWriting(const QString &path)
{
    // The path is passed as UTF-16 to the wide API; binary mode keeps the CR LF line ends from
    // being translated again.
    return _wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                  _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int writeSome(int fd, const char *data, qint64 size)
{
    // The count is capped at 1 GiB because _write takes an unsigned count; writeAll loops for the
    // rest.
    return _write(fd, data, unsigned(std::min<qint64>(size, 1 << 30)));
}
int syncData(int fd)
{
    return _commit(fd) == 0 ? 0 : errno;
}
int closeFd(int fd)
{
    return _close(fd);
}
bool truncateTo(int fd, qint64 size)
{
    return _chsize_s(fd, size) == 0;
}
#else
int openForWriting(const QString &path)
{
    // O_TRUNC empties an existing file of the same name; O_CLOEXEC keeps the descriptor out of
    // child processes.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
ssize_t writeSome(int fd, const char *data, qint64 size)
{
    return ::write(fd, data, size_t(size));
}
int syncData(int fd)
{
    // Returns the errno value itself, so writerLoop treats this and an injected m_sync the same
    // way.
    return ::fdatasync(fd) == 0 ? 0 : errno;
}
int closeFd(int fd)
{
    return ::close(fd);
}
bool truncateTo(int fd, qint64 size)
{
    return ::ftruncate(fd, off_t(size)) == 0;
}
#endif

} // namespace

RecordSample RecordSample::fromStatusWords(const QVector<quint16> &words)
{
    using namespace RegisterMap;
    constexpr int base = StatusRead.address;
    RecordSample sample;
    // The test needs the word at CurrentStroke + 1 (the stroke's low word); speed and current are
    // read under the same test.
    if (words.size() > CurrentStroke + 1 - base) {
        sample.hasMotion = true;
        sample.stroke = longAt(words, CurrentStroke - base);
        sample.speed = qint16(words.at(CurrentSpeed - base));
        sample.current = qint16(words.at(CurrentCurrent - base));
    }
    // The status fields are all read once the AlarmFlags word is present.
    if (words.size() > AlarmFlags - base) {
        sample.hasStatus = true;
        sample.temperature = qint16(words.at(CurrentTemperature - base));
        sample.alarm = words.at(AlarmFlags - base);
        // The array order gives the state bit numbers, ForceReached bit 0 through GripperReady bit
        // 3; any nonzero word sets its bit.
        const Address flags[] = { ForceReached, PositionReached, SpeedReached, GripperReady };
        for (int bit = 0; bit < 4; ++bit) {
            if (words.at(flags[bit] - base) != 0)
                sample.state |= quint16(1u << bit);
        }
    }
    return sample;
}

RecordSample RecordSample::fromFastWords(const QVector<quint16> &words)
{
    using namespace RegisterMap;
    constexpr int base = FastRead.address;
    RecordSample sample;
    // All or nothing: fewer than FastRead.count words leave hasMotion false, and the row gets
    // empty fields.
    if (words.size() >= FastRead.count) {
        sample.hasMotion = true;
        sample.stroke = longAt(words, CurrentStroke - base);
        sample.speed = qint16(words.at(CurrentSpeed - base));
        sample.current = qint16(words.at(CurrentCurrent - base));
    }
    return sample;
}

QString RecordSample::alarmText(quint16 alarm)
{
    return flagText(alarm, AlarmNames, int(std::size(AlarmNames)));
}

QString RecordSample::stateText(quint16 state)
{
    return flagText(state, StateNames, int(std::size(StateNames)));
}

SampleRecorder::SampleRecorder() = default;

SampleRecorder::~SampleRecorder()
{
    stop();
}

QString SampleRecorder::numberedPath(const QString &path, int part)
{
    if (part <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString number = QStringLiteral("-%1").arg(part);
    // The number goes at the end when there is no suffix, or when the name is only a suffix: "run"
    // gives "run-2". Otherwise it goes before the last suffix: "a.b.csv" gives "a.b-2.csv".
    if (suffix.isEmpty() || info.completeBaseName().isEmpty())
        return path + number;
    return path.left(path.size() - suffix.size() - 1) + number + QLatin1Char('.') + suffix;
}

QString SampleRecorder::headerLine()
{
    return QStringLiteral("time,elapsed (s),position (mm),speed (r/s),current (mA),temperature (°C),"
                          "enable,enable text,alarm,alarm text,state,state text");
}

QString SampleRecorder::formatTime(const QDateTime &time)
{
    // Local times print without their offset in ISO form; a fixed offset prints it.
    const QDateTime withOffset
        = time.timeSpec() == Qt::LocalTime ? time.toOffsetFromUtc(time.offsetFromUtc()) : time;
    return withOffset.toString(Qt::ISODateWithMs);
}

QString SampleRecorder::formatRow(const RecordSample &sample, qint64 elapsedMs)
{
    QStringList fields;
    // elapsedMs 1500 prints "1.500". Each divisor matches a unit in RecordSample: stroke /100,
    // speed /200 (1/200 r/s is exactly 0.005), temperature /10. Every divisor divides 10^decimals,
    // as scaled requires.
    fields << formatTime(sample.time) << scaled(elapsedMs, 1000, 3);
    if (sample.hasMotion)
        fields << scaled(sample.stroke, 100, 2) << scaled(sample.speed, 200, 3)
               << QString::number(sample.current);
    else
        fields << QString() << QString() << QString();
    fields << (sample.hasStatus ? scaled(sample.temperature, 10, 1) : QString());
    if (sample.hasEnable)
        fields << QString::number(sample.enable)
               << (sample.enable != 0 ? QStringLiteral("on") : QStringLiteral("off"));
    else
        fields << QString() << QString();
    if (sample.hasStatus)
        fields << QString::number(sample.alarm) << RecordSample::alarmText(sample.alarm)
               << QString::number(sample.state) << RecordSample::stateText(sample.state);
    else
        fields << QString() << QString() << QString() << QString();
    // Quoting happens last, and only for fields holding a separator; flag texts use '|', so they
    // normally stay unquoted.
    for (QString &field : fields)
        field = csvField(field);
    return fields.join(QLatin1Char(','));
}

bool SampleRecorder::start(const QString &path, const RecordingSource &source, QString *why)
{
    // stop() finishes and joins any running recording first, so the shared fields below are reset
    // with no writer running.
    stop();
    m_source = source;
    m_basePath = path;
    m_paths.clear();
    m_started = QDateTime::currentDateTimeUtc();
    m_toStdout = path == QLatin1String("-");
    m_pending.clear();
    m_pendingRows = 0;
    m_haveFirst = false;
    m_rows = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queued.clear();
        m_queuedRows = 0;
        m_syncWanted = false;
        m_quit = false;
        m_writerError.clear();
        m_rowsWritten = 0;
    }
    m_recording = true;
    if (!openPart(1, why))
        return false;
    try {
        // The thread starts after openPart has set m_syncWanted, so its first pass syncs the
        // comment and header lines.
        m_writer = std::thread(&SampleRecorder::writerLoop, this);
    } catch (const std::system_error &error) {
        fail(QStringLiteral("Cannot start a thread: %1").arg(QString::fromLocal8Bit(error.what())), why);
        return false;
    }
    m_sinceHandOff.start();
    return true;
}

// The comment and header lines are written here, in the caller's thread, so that a file that
// cannot take even those fails at once; the writer thread syncs them.
bool SampleRecorder::openPart(int part, QString *why)
{
    const QString path = numberedPath(m_basePath, part);
    if (m_toStdout) {
        // Standard output uses descriptor 1, which closeFile never closes.
        m_fd = 1;
    } else {
        m_fd = openForWriting(path);
        if (m_fd < 0) {
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), qt_error_string(errno)), why);
            return false;
        }
    }
    m_paths.append(path);
    m_fileBytes = 0;
    m_fileHasRows = false;
    const QString comment
        = QStringLiteral("# Clampdesk recording; model=%1; unit=%2; firmware=%3; hardware=%4; "
                         "program=%5; mode=%6; started=%7; part=%8")
              .arg(commentSafe(m_source.model))
              .arg(m_source.unitId)
              .arg(commentSafe(m_source.firmwareVersion), commentSafe(m_source.hardwareVersion),
                   commentSafe(m_source.programVersion),
                   m_source.fast ? QStringLiteral("fast") : QStringLiteral("status"), formatTime(m_started))
              .arg(part);
    // m_fileBytes counts these lines, so a later truncation in writeAll keeps them.
    const QString error
        = writeAll((comment + QLatin1String(LineEnd) + headerLine() + QLatin1String(LineEnd)).toUtf8());
    if (!error.isEmpty()) {
        fail(error, why);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The sync is left to the writer, so the caller never waits for the disk here.
        m_syncWanted = true;
    }
    m_wake.notify_one();
    return true;
}

bool SampleRecorder::append(const RecordSample &sample, QString *why)
{
    if (!m_recording) {
        if (why)
            *why = QStringLiteral("Not recording");
        return false;
    }
    if (writerFailed(why))
        return false;
    // m_firstMs stays for the whole recording, so elapsed runs on across parts; m_fileFirstMs
    // restarts with each part.
    if (!m_haveFirst) {
        m_haveFirst = true;
        m_firstMs = sample.monotonicMs;
    }
    if (!m_fileHasRows) {
        m_fileHasRows = true;
        m_fileFirstMs = sample.monotonicMs;
    } else if (!m_toStdout && sample.monotonicMs - m_fileFirstMs >= qint64(m_rollOverSeconds) * 1000) {
        if (!handOff(why))
            return false;
        waitForWriter();
        if (writerFailed(why))
            return false;
        closeFile();
        if (!openPart(m_paths.size() + 1, why))
            return false;
        m_fileHasRows = true;
        m_fileFirstMs = sample.monotonicMs;
    }
    m_pending += (formatRow(sample, sample.monotonicMs - m_firstMs) + QLatin1String(LineEnd)).toUtf8();
    ++m_pendingRows;
    ++m_rows;
    // Every handOff restarts this timer, so without calls to append, lines wait for flush.
    if (m_sinceHandOff.hasExpired(HandOffIntervalMs))
        return handOff(why);
    return true;
}

bool SampleRecorder::markGap(const QDateTime &when, const QString &reason, QString *why)
{
    if (!m_recording) {
        if (why)
            *why = QStringLiteral("Not recording");
        return false;
    }
    // The gap line follows the rows already buffered, so the file keeps their order.
    m_pending += QStringLiteral("# gap %1: %2%3")
                     .arg(formatTime(when), commentSafe(reason), QLatin1String(LineEnd))
                     .toUtf8();
    return handOff(why);
}

bool SampleRecorder::flush(QString *why)
{
    if (!m_recording) {
        if (why)
            *why = QStringLiteral("Not recording");
        return false;
    }
    return handOff(why);
}

bool SampleRecorder::handOff(QString *why)
{
    if (writerFailed(why))
        return false;
    // The timer restarts even when nothing is pending, so the next append does not hand off at
    // once.
    m_sinceHandOff.start();
    if (m_pending.isEmpty())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Appended, not assigned: the writer may not yet have taken the previous batch.
        m_queued += m_pending;
        m_queuedRows += m_pendingRows;
    }
    m_wake.notify_one();
    m_pending.clear();
    m_pendingRows = 0;
    return true;
}

bool SampleRecorder::writerFailed(QString *why)
{
    QString error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The error is copied under the lock and fail runs after the lock is released, because
        // fail joins the writer, which needs m_mutex.
        error = m_writerError;
    }
    if (error.isEmpty())
        return false;
    fail(error, why);
    return true;
}

// Bounded by what was handed off: the writer takes no new lines while the caller waits here.
void SampleRecorder::waitForWriter()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Idle means no batch is being written, no sync is wanted and nothing is queued.
    m_idle.wait(lock, [this] { return !m_writing && !m_syncWanted && m_queued.isEmpty(); });
}

// The writer finishes what it was handed before it quits.
void SampleRecorder::stopWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the writer cannot check its predicate and then miss this notify.
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable())
        m_writer.join();
}

void SampleRecorder::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_syncWanted || !m_queued.isEmpty(); });
        // A quit request returns only once nothing is queued and no sync is wanted, so pending
        // work is written first.
        if (m_queued.isEmpty() && !m_syncWanted)
            return;
        QByteArray batch;
        // Swapping leaves m_queued empty, so the caller can keep queueing while this batch is
        // written without the lock.
        batch.swap(m_queued);
        const qint64 rows = std::exchange(m_queuedRows, 0);
        m_syncWanted = false;
        m_writing = true;
        lock.unlock();

        QString error = writeAll(batch);
        if (error.isEmpty()) {
            // Runs after every batch, including an empty one that only carries a sync request for
            // the header.
            const int syncError = m_sync ? m_sync(m_fd) : syncData(m_fd);
            // Pipes and terminals cannot be synced and need not be.
            if (syncError != 0 && syncError != EINVAL && syncError != EROFS && syncError != ENOTSUP)
                error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(currentPath()),
                                                     qt_error_string(syncError));
        }

        lock.lock();
        m_writing = false;
        if (!error.isEmpty()) {
            // Lines after a failure would leave a hole in the file: the caller's next call stops.
            m_writerError = error;
            m_queued.clear();
            m_queuedRows = 0;
            m_syncWanted = false;
            m_idle.notify_all();
            return;
        }
        // Rows count as written only after both the write and the sync succeeded.
        m_rowsWritten += rows;
        m_idle.notify_all();
    }
}

QString SampleRecorder::writeAll(const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const auto written = writeSome(m_fd, data.constData() + done, data.size() - done);
        // An interrupted write is retried with nothing lost.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 is reported as ENOSPC.
            const QString reason = qt_error_string(written < 0 ? errno : ENOSPC);
            // A line cut short would spoil the file for a spreadsheet: keep whole lines only.
            if (done > 0 && !m_toStdout)
                truncateTo(m_fd, m_fileBytes + data.lastIndexOf('\n', int(done) - 1) + 1);
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(currentPath()), reason);
        }
        done += written;
    }
    // Only advanced on full success, so it always ends on a line boundary.
    m_fileBytes += done;
    return QString();
}

void SampleRecorder::fail(const QString &reason, QString *why)
{
    if (why)
        *why = reason;
    m_pending.clear();
    m_pendingRows = 0;
    stopWriter();
    closeFile();
    m_recording = false;
}

void SampleRecorder::closeFile()
{
    if (m_fd >= 0 && !m_toStdout)
        closeFd(m_fd);
    m_fd = -1;
}

bool SampleRecorder::stop(QString *why)
{
    if (!m_recording)
        return true;
    // Buffered lines reach the queue before the writer is told to quit; if handOff fails, fail()
    // has already stopped the recorder.
    if (!handOff(why))
        return false;
    stopWriter();
    closeFile();
    m_recording = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A writer error reaches the caller here even when every earlier call returned true.
    if (m_writerError.isEmpty())
        return true;
    if (why)
        *why = m_writerError;
    return false;
}

bool SampleRecorder::isRecording() const
{
    return m_recording;
}

QString SampleRecorder::currentPath() const
{
    return m_paths.isEmpty() ? QString() : m_paths.last();
}

QStringList SampleRecorder::paths() const
{
    return m_paths;
}

qint64 SampleRecorder::rows() const
{
    return m_rows;
}

qint64 SampleRecorder::rowsWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rowsWritten;
}

void SampleRecorder::setSyncFunction(SyncFunction sync)
{
    m_sync = std::move(sync);
}

void SampleRecorder::setRollOverSeconds(int seconds)
{
    // Values below 1 become 1 second.
    m_rollOverSeconds = std::max(1, seconds);
}

void SampleRate::add(qint64 monotonicMs)
{
    m_times.append(monotonicMs);
    // 51 times give 50 periods.
    if (m_times.size() > 51)
        m_times.removeFirst();
}

// What reached the file: periods over their span. A median would state the short period where
// fast reads alternate with long status reads (31.7/s shown while 16 a second were written).
double SampleRate::perSecond() const
{
    if (m_times.size() < 2)
        return 0;
    // Example: 51 samples spanning 2500 ms give 1000*50/2500 = 20 per second; a zero span gives 0
    // instead of dividing by zero.
    const qint64 span = m_times.last() - m_times.first();
    return span > 0 ? 1000.0 * (m_times.size() - 1) / span : 0;
}

void SampleRate::clear()
{
    m_times.clear();
}
