/*
 * Tests SampleRecorder, which turns RecordSample values into CSV rows written to a file by a
 * background writer, and SampleRate, which turns sample times into a rate. Samples are either
 * filled by hand, as fastSample does, or decoded from raw register words by
 * RecordSample::fromStatusWords and fromFastWords. formatRow renders one row, and parseCsv or
 * readCsv read it back. Recording cases call start, then append, flush or markGap, then stop, and
 * check what reached the disk. setSyncFunction holds or fails the sync so the order of writing and
 * syncing can be seen, while /dev/full, folder permissions and a file-size limit make the disk
 * fail.
 */
#include "csvreader.h"
#include "samplerecorder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using Words = QVector<quint16>;

// Lets RecordSample be a column type of the QTest data tables, as decoding_data uses it.
Q_DECLARE_METATYPE(RecordSample)

namespace {

// Fields per CSV record, the same as the twelve header names checked in roundTrip; a line cut
// short parses to fewer.
constexpr int Columns = 12;

// Identity written into the file's first comment line; fast selects mode=fast there instead of
// mode=status.
RecordingSource source(bool fast = false)
{
    RecordingSource s;
    s.model = QStringLiteral("MA-2");
    s.unitId = 7;
    s.firmwareVersion = QStringLiteral("V1.2");
    s.hardwareVersion = QStringLiteral("H3");
    s.programVersion = QStringLiteral("tst 1.0");
    s.fast = fast;
    return s;
}

// Wall-clock time of every fastSample, offset by its ms; the 123 ms make the millisecond digits
// visible in the ISO time column.
const QDateTime baseTime = QDateTime(QDate(2026, 12, 17), QTime(5, 20, 0, 123), Qt::UTC);

// Fills only the motion fields. time and monotonicMs move by the same ms, so the elapsed column
// shows ms in seconds relative to fastSample(0) whichever clock the recorder uses: fastSample(250)
// gives 0.250.
RecordSample fastSample(qint64 ms, qint32 stroke = 1234)
{
    RecordSample s;
    s.time = baseTime.addMSecs(ms);
    s.monotonicMs = 50000 + ms;
    s.hasMotion = true;
    s.stroke = stroke;
    s.speed = -300;
    s.current = 512;
    return s;
}

// Words of a status read from 0x0600 with the given values at their offsets.
Words statusWords(const QList<QPair<int, quint16>> &values)
{
    // 32 words cover 0x0600 to 0x061F, so every given offset must lie in that range; all other
    // words stay zero.
    Words words(32, 0);
    for (const auto &value : values)
        words[value.first - 0x0600] = value.second;
    return words;
}

// Counts records that carry all Columns fields; a line cut short has fewer and is left out of the
// count.
int rowsWithColumns(const CsvFile &csv)
{
    return int(std::count_if(csv.records.begin(), csv.records.end(),
                             [](const QStringList &record) { return record.size() == Columns; }));
}

// Real fdatasync in the shape setSyncFunction takes: 0 on success, otherwise the errno value,
// which the recorder reports as the system's text (EIO gives "Input/output error").
int realSync(int fd)
{
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// One sample at t = 1000 ms, then one per period at the running sum: periods {10, 115} give
// samples at 1000, 1010 and 1125.
void addPeriods(SampleRate &rate, const QVector<qint64> &periods)
{
    qint64 t = 1000;
    rate.add(t);
    for (qint64 period : periods)
        rate.add(t += period);
}

} // namespace

// Each slot is one QTest case; each _data slot fills the table that its namesake fetches row by
// row.
class TestSampleRecorder : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void roundTrip();
    void germanLocaleWritesPoint();
    void flushAndGapReachTheDisk();
    void slowSyncHoldsNobodyUp();
    void writerFailureIsToldByTheNextCall_data();
    void writerFailureIsToldByTheNextCall();
    void rollOver();
    void failures_data();
    void failures();
    void lineCutShortIsRemoved();
    void numberedPath_data();
    void numberedPath();
    void rate_data();
    void rate();

private:
    // Shared by the cases whose file names differ. Cases that roll over, fail or inject sync
    // errors make their own QTemporaryDir, so numbered parts and permission changes stay apart.
    QTemporaryDir m_dir;
};

// From the words as read to the fields of a row: offsets, signedness, scale, texts.
void TestSampleRecorder::decoding_data()
{
    QTest::addColumn<RecordSample>("sample");
    QTest::addColumn<QStringList>("fields"); // from position on

    // Position is one signed 32-bit value from 0x060D (high) and 0x060E (low): 0xFFFF and 0xFF06
    // make -250, shown in hundredths as -2.50. 0x060B is signed speed (-400 / 200 = -2.000),
    // 0x060C is current, 0x0611 is signed temperature in tenths (-55 gives -5.5), and 0x0612 is
    // the alarm word (0x21 = 33, bits 0 and 5 named).
    RecordSample status = RecordSample::fromStatusWords(statusWords({ { 0x0601, 1 },
                                                                      { 0x0604, 1 },
                                                                      { 0x060B, quint16(-400) },
                                                                      { 0x060C, 1500 },
                                                                      { 0x060D, 0xFFFF },
                                                                      { 0x060E, quint16(-250) },
                                                                      { 0x0611, quint16(-55) },
                                                                      { 0x0612, 0x21 } }));
    // Enable is not among the status words and is set by hand; without hasEnable its two fields
    // stay empty, as the third row shows.
    status.hasEnable = true;
    status.enable = 1;
    // The state is built from one flag word per bit starting at 0x0601: 0x0601 and 0x0604 set bits
    // 0 and 3, giving 9 with both names joined by '|'.
    QTest::newRow("status, negative values") << status << QStringList { "-2.50", "-2.000",
                                                                        "1500",  "-5.5",
                                                                        "1",     "on",
                                                                        "33",    "Over Temperature|Falling",
                                                                        "9",     "Force Reached|Ready" };

    // 0x0001 and 0x0002 make position 65538, shown as 655.38; 251 tenths is 25.1. Alarm bits
    // without a name print as "bit N", so 0x8040 is 32832 with "bit 6|bit 15". No state flag gives
    // 0 and "none".
    RecordSample quiet = RecordSample::fromStatusWords(
        statusWords({ { 0x060D, 0x0001 }, { 0x060E, 0x0002 }, { 0x0611, 251 }, { 0x0612, 0x8040 } }));
    // enable keeps the value that fromStatusWords left, printed here as 0 and "off".
    quiet.hasEnable = true;
    QTest::newRow("status, high alarm bits, no state")
        << quiet
        << QStringList { "655.38", "0.000", "0", "25.1", "0", "off", "32832", "bit 6|bit 15", "0", "none" };

    // Flag words 0x0602 and 0x0603 set state bits 1 and 2, giving 6. Without hasEnable the enable
    // columns are empty, while the other status fields print their zero values.
    QTest::newRow("status without enable read")
        << RecordSample::fromStatusWords(statusWords({ { 0x0602, 1 }, { 0x0603, 1 } }))
        << QStringList { "0.00", "0.000", "0",    "0.0", "",
                         "",     "0",     "none", "6",   "Position Reached|Speed Reached" };

    // Fast words fill only the motion fields: 10050 shows as 100.50 mm, 201 as 1.005 r/s, and 7 as
    // the current. The status columns stay empty.
    QTest::newRow("fast: only position, speed, current")
        << RecordSample::fromFastWords({ 0xAAAA, 0xBBBB, 201, 7, 0, 10050 })
        << QStringList { "100.50", "1.005", "7", "", "", "", "", "", "", "" };

    // A read shorter than the status block fills no field, so every column after elapsed is empty.
    QTest::newRow("short status read holds nothing")
        << RecordSample::fromStatusWords(Words(8, 1))
        << QStringList { "", "", "", "", "", "", "", "", "", "" };
}

void TestSampleRecorder::decoding()
{
    QFETCH(RecordSample, sample);
    QFETCH(QStringList, fields);
    // A fixed time, so that the time column is defined; only elapsed and the fields from position
    // on are compared.
    sample.time = baseTime;
    // formatRow's second argument comes out as the elapsed column (1500 gives 1.500). The CRLF
    // ends the record so that parseCsv reports it complete.
    const CsvFile csv = parseCsv((SampleRecorder::formatRow(sample, 1500) + "\r\n").toUtf8());
    QVERIFY(csv.complete);
    QCOMPARE(csv.records.size(), 1);
    // Fields 0 and 1 are time and elapsed; the table lists the rest from position on.
    QCOMPARE(csv.records.first().mid(2), fields);
    QCOMPARE(csv.records.first().at(1), QStringLiteral("1.500"));
}

// A file read back as a spreadsheet reads it: comment, header with units, values.
void TestSampleRecorder::roundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.csv"));
    SampleRecorder recorder;
    QString why;
    RecordingSource odd = source();
    // A comma, quotes and a newline in the model; each becomes a space in the comment line, giving
    // "MA-2   big  new".
    odd.model = QStringLiteral("MA-2, \"big\"\nnew");
    QVERIFY2(recorder.start(path, odd, &why), qPrintable(why));
    QVERIFY(recorder.append(fastSample(0), &why));
    RecordSample status = fastSample(250, -1);
    status.hasStatus = true;
    status.temperature = 312;
    status.alarm = 2;
    QVERIFY(recorder.append(status, &why));
    // Stopping twice: the second stop leaves rows() and paths() as they are checked below.
    recorder.stop();
    recorder.stop();
    QCOMPARE(recorder.rows(), 2);
    QCOMPARE(recorder.paths(), QStringList { path });

    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    QCOMPARE(csv.comments.size(), 1);
    const QString comment = csv.comments.first();
    // The comment lists the source's fields in order and ends with the start time, which changes
    // per run, so only the prefix is compared.
    QVERIFY2(comment.startsWith(QStringLiteral("Clampdesk recording; model=MA-2   big  new; unit=7; "
                                               "firmware=V1.2; hardware=H3; program=tst 1.0; "
                                               "mode=status; started=")),
             qPrintable(comment));
    QCOMPARE(csv.records.size(), 3);
    QCOMPARE(csv.records.at(0),
             (QStringList { "time", "elapsed (s)", "position (mm)", "speed (r/s)", "current (mA)",
                            QString::fromUtf8("temperature (°C)"), "enable", "enable text", "alarm",
                            "alarm text", "state", "state text" }));
    // First row: stroke 1234 gives 12.34, speed -300 gives -1.500 and current 512. The status
    // columns are empty because hasStatus is false.
    QCOMPARE(csv.records.at(1),
             (QStringList { "2026-12-17T05:20:00.123Z", "0.000", "12.34", "-1.500", "512", "", "", "", "", "",
                            "", "" }));
    // 250 ms later gives 0.250, stroke -1 gives -0.01, temperature 312 gives 31.2, alarm 2 gives
    // Locked and state 0 gives none. The enable columns are empty because hasEnable is false.
    QCOMPARE(csv.records.at(2),
             (QStringList { "2026-12-17T05:20:00.373Z", "0.250", "-0.01", "-1.500", "512", "31.2", "", "",
                            "2", "Locked", "0", "none" }));

    // A local time carries its offset, so the row says which instant it was.
    RecordSample local = fastSample(0);
    // 7200 s east of UTC, written as +02:00.
    local.time = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200);
    QVERIFY(SampleRecorder::formatRow(local, 0).startsWith(QStringLiteral("2026-07-01T12:00:00.000+02:00,")));
    // Current local time in whatever zone the system has; parsing the written time back must land
    // on the same millisecond, so the offset must be right in any zone.
    local.time = QDateTime::currentDateTime();
    const QDateTime back
        = QDateTime::fromString(SampleRecorder::formatRow(local, 0).section(',', 0, 0), Qt::ISODateWithMs);
    QCOMPARE(back.toMSecsSinceEpoch(), local.time.toMSecsSinceEpoch());
}

void TestSampleRecorder::germanLocaleWritesPoint()
{
    // The German default locale uses a decimal comma. Rows must still use points, or the comma
    // would split a field, which the column count below would catch.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = m_dir.filePath(QStringLiteral("german.csv"));
    SampleRecorder recorder;
    QString why;
    QVERIFY(recorder.start(path, source(), &why));
    // 123456 hundredths prints as 1234.56 with no group separator; 255 tenths prints as 25.5.
    RecordSample sample = fastSample(1234, 123456);
    sample.hasStatus = true;
    sample.temperature = 255;
    QVERIFY(recorder.append(fastSample(0), &why));
    QVERIFY(recorder.append(sample, &why));
    recorder.stop();
    // Back to the C locale so that later cases format as usual.
    QLocale::setDefault(QLocale::c());

    const CsvFile csv = readCsv(path);
    QCOMPARE(csv.records.size(), 3);
    QCOMPARE(csv.records.at(2).size(), Columns);
    // Elapsed, position, speed, current and temperature, all with points.
    QCOMPARE(csv.records.at(2).mid(1, 5), (QStringList { "1.234", "1234.56", "-1.500", "512", "25.5" }));
}

// What append buffered is on disk after flush, while the recording goes on; a gap at once.
void TestSampleRecorder::flushAndGapReachTheDisk()
{
    const QString path = m_dir.filePath(QStringLiteral("quiet.csv"));
    SampleRecorder recorder;
    QString why;
    QVERIFY(recorder.start(path, source(true), &why));
    // start writes the comment and the header at once, so there is one record before any sample.
    QCOMPARE(readCsv(path).records.size(), 1);
    QVERIFY(readCsv(path).comments.first().contains(QStringLiteral("mode=fast")));

    QVERIFY(recorder.append(fastSample(0), &why));
    QVERIFY(recorder.flush(&why));
    // rowsWritten rises only after the background writer has synced, so it is polled.
    QTRY_COMPARE(recorder.rowsWritten(), 1);
    QCOMPARE(readCsv(path).records.size(), 2);

    // The gap's time is written in UTC with milliseconds, and commas in its text become spaces.
    QVERIFY(recorder.markGap(baseTime.addSecs(1), QStringLiteral("Connection refused, retrying"), &why));
    // Polled because the writer puts the gap line on disk asynchronously.
    QTRY_COMPARE(readCsv(path).comments.size(), 2);
    CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    QCOMPARE(csv.comments.last(),
             QStringLiteral("gap 2026-12-17T05:20:01.123Z: Connection refused  retrying"));

    QVERIFY(recorder.append(fastSample(3000), &why));
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    // append after stop fails and adds nothing, so three records remain: the header and the rows
    // at 0 s and 3 s.
    QVERIFY(!recorder.append(fastSample(4000), &why));
    csv = readCsv(path);
    QCOMPARE(csv.records.size(), 3);
    QCOMPARE(csv.records.last().at(1), QStringLiteral("3.000"));
}

// A sync that takes long (a USB stick, a network share) holds up neither append nor flush;
// stop() waits for it, and then every row is on disk.
void TestSampleRecorder::slowSyncHoldsNobodyUp()
{
    const QString path = m_dir.filePath(QStringLiteral("slow.csv"));
    QSemaphore syncEntered;
    QSemaphore syncMayReturn;
    std::atomic<int> syncsReturned { 0 };
    SampleRecorder recorder;
    // Each sync announces itself, blocks until released, then does the real sync; syncsReturned
    // counts the syncs that finished.
    recorder.setSyncFunction([&](int fd) {
        syncEntered.release();
        // Bounded, so that a caller that does wait fails the test instead of hanging it.
        syncMayReturn.tryAcquire(1, 10000);
        ++syncsReturned;
        return realSync(fd);
    });
    QString why;
    QVERIFY(recorder.start(path, source(true), &why));
    QVERIFY(syncEntered.tryAcquire(1, 30000)); // the header's sync, held

    // 200 rows, a flush, a gap and another flush all return while the header's sync is still held;
    // none of them waits for the writer.
    for (int row = 0; row < 200; ++row)
        QVERIFY(recorder.append(fastSample(row * 10), &why));
    QVERIFY(recorder.flush(&why));
    QVERIFY(recorder.markGap(baseTime.addSecs(2), QStringLiteral("paused"), &why));
    QVERIFY(recorder.flush(&why));
    // Nothing has been synced yet, and rowsWritten counts only synced rows, so it is still 0.
    QCOMPARE(syncsReturned.load(), 0);
    QCOMPARE(recorder.rowsWritten(), 0);

    syncMayReturn.release();
    QVERIFY(syncEntered.tryAcquire(1, 30000)); // the rows' sync, held: they are written, not yet synced
    // The header and 200 rows are already in the file, although the sync covering them is held.
    QCOMPARE(readCsv(path).records.size(), 201);
    QCOMPARE(recorder.rowsWritten(), 0);

    std::atomic<bool> released { false };
    // Releases the held sync from another thread after 100 ms. If stop had returned before that,
    // released would still be false.
    std::thread releaser([&] {
        QThread::msleep(100);
        released = true;
        syncMayReturn.release();
    });
    const bool stopped = recorder.stop(&why);
    const bool stopWaited = released;
    releaser.join();
    QVERIFY2(stopped, qPrintable(why));
    QVERIFY(stopWaited);
    // Exactly two syncs finished: the header's and the one held above.
    QCOMPARE(syncsReturned.load(), 2);
    QCOMPARE(recorder.rowsWritten(), 200);
    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    // The header and all 200 rows are whole; the last row is at 199 × 10 ms = 1.990.
    QCOMPARE(rowsWithColumns(csv), 201);
    QCOMPARE(csv.records.last().at(1), QStringLiteral("1.990"));
    QVERIFY(csv.comments.last().startsWith(QStringLiteral("gap ")));
}

// The writer's failure stops the recording at the caller's next call, with the reason; rows
// synced before stay.
void TestSampleRecorder::writerFailureIsToldByTheNextCall_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("append") << "append";
    QTest::newRow("flush") << "flush";
    QTest::newRow("markGap") << "markGap";
    QTest::newRow("stop") << "stop";
}

void TestSampleRecorder::writerFailureIsToldByTheNextCall()
{
    QFETCH(QString, call);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eio.csv"));
    std::atomic<int> syncError { 0 };
    SampleRecorder recorder;
    // Real syncs until syncError is set; from then on every sync returns that errno.
    recorder.setSyncFunction([&](int fd) { return syncError ? syncError.load() : realSync(fd); });
    QString why;
    QVERIFY(recorder.start(path, source(), &why));
    for (qint64 ms : { 0, 100, 200 })
        QVERIFY(recorder.append(fastSample(ms), &why));
    QVERIFY(recorder.flush(&why));
    // Three rows synced before the failure; these must survive it.
    QTRY_COMPARE(recorder.rowsWritten(), 3);

    syncError = EIO;
    // The row at 300 ms is the first whose sync fails. The append that queues it and the flush
    // that hands it over still succeed, because the failure comes later.
    QVERIFY(recorder.append(fastSample(300), &why));
    QVERIFY(recorder.flush(&why));
    qint64 ms = 400;
    // Repeats the call that the row names; append advances the time on each try so that every
    // sample is new.
    const std::function<bool()> next = [&] {
        if (call == QLatin1String("append"))
            return recorder.append(fastSample(ms += 100), &why);
        if (call == QLatin1String("flush"))
            return recorder.flush(&why);
        if (call == QLatin1String("markGap"))
            return recorder.markGap(baseTime, QStringLiteral("paused"), &why);
        return recorder.stop(&why);
    };
    bool told = false; // QTRY_VERIFY evaluates once more after success: call until told, not after
    QTRY_VERIFY(told || (told = !next()));
    // The reason names the file and ends with the system's text for EIO.
    QVERIFY2(why.endsWith(QStringLiteral("Input/output error")), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("eio.csv")), qPrintable(why));
    QVERIFY(!recorder.isRecording());
    // The count stays at the three rows synced before the error.
    QCOMPARE(recorder.rowsWritten(), 3);
    QVERIFY(!recorder.flush(&why));
    // Once the failure has stopped the recording, flush refuses with this fixed text, yet stop
    // still reports success.
    QCOMPARE(why, QStringLiteral("Not recording"));
    QVERIFY(recorder.stop(&why));

    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    // The header and at least the three synced rows; later rows may or may not have been written,
    // hence >=.
    QVERIFY(csv.records.size() >= 4);
    QCOMPARE(csv.records.at(3).at(1), QStringLiteral("0.200"));
}

void TestSampleRecorder::rollOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    SampleRecorder recorder;
    // A new part starts when a sample comes 2 s or more after the first sample of the current
    // part.
    recorder.setRollOverSeconds(2);
    QString why;
    QVERIFY(recorder.start(path, source(), &why));
    // 0, 1000 and 1999 fit part 1. 2000 is 2 s after 0 and starts part 2, and 3000 is 1 s into it.
    // 4500 is 2.5 s after 2000 and starts part 3.
    for (qint64 ms : { 0, 1000, 1999, 2000, 3000, 4500 })
        QVERIFY2(recorder.append(fastSample(ms), &why), qPrintable(why));
    QCOMPARE(recorder.currentPath(), dir.filePath(QStringLiteral("run-3.csv")));
    recorder.stop();

    // Part 1 keeps the given path; later parts get -N before the suffix, as numberedPath builds
    // it.
    const QStringList expected { path, dir.filePath(QStringLiteral("run-2.csv")),
                                 dir.filePath(QStringLiteral("run-3.csv")) };
    QCOMPARE(recorder.paths(), expected);
    // Elapsed keeps counting from the start of the recording across parts, not from the start of
    // each part.
    const QList<QStringList> elapsed { { "0.000", "1.000", "1.999" }, { "2.000", "3.000" }, { "4.500" } };
    for (int part = 0; part < 3; ++part) {
        const CsvFile csv = readCsv(expected.at(part));
        QVERIFY(csv.complete);
        // Each part carries its own comment ending in part=N, followed by its own header.
        QVERIFY(csv.comments.first().endsWith(QStringLiteral("part=%1").arg(part + 1)));
        QCOMPARE(csv.records.first().first(), QStringLiteral("time"));
        QStringList times;
        for (int row = 1; row < csv.records.size(); ++row)
            times.append(csv.records.at(row).at(1));
        QCOMPARE(times, elapsed.at(part));
    }
    QCOMPARE(recorder.rows(), 6);
}

// A full disk or a folder it may not write stops the recording with the system's reason,
// keeping the rows written before.
void TestSampleRecorder::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("atRollOver");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk at start") << "full" << false << "No space left on device";
    QTest::newRow("full disk at roll-over") << "full" << true << "No space left on device";
    QTest::newRow("unwritable folder at start") << "readonly" << false << "Permission denied";
    QTest::newRow("unwritable folder at roll-over") << "readonly" << true << "Permission denied";
}

void TestSampleRecorder::failures()
{
    QFETCH(QString, fault);
    QFETCH(bool, atRollOver);
    QFETCH(QString, reason);
    // root ignores the folder's missing write permission, so the readonly rows could not fail for
    // it.
    if (fault == QLatin1String("readonly") && geteuid() == 0)
        QSKIP("root writes into read-only folders");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    // The file the fault hits: run.csv at start, or run-2.csv when the 1 s roll-over opens the
    // second part.
    const QString failing = atRollOver ? dir.filePath(QStringLiteral("run-2.csv")) : path;
    if (fault == QLatin1String("full"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), failing));

    SampleRecorder recorder;
    recorder.setRollOverSeconds(1);
    QString why;
    if (!atRollOver) {
        if (fault == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!recorder.start(path, source(), &why));
    } else {
        QVERIFY(recorder.start(path, source(), &why));
        QVERIFY(recorder.append(fastSample(0), &why));
        QVERIFY(recorder.append(fastSample(500), &why));
        if (fault == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The sample at 1000 ms is 1 s after the part began, so it opens run-2.csv, and that
        // fails.
        QVERIFY(!recorder.append(fastSample(1000), &why));
    }
    // Write permission comes back so that the QTemporaryDir can remove its files.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(why.endsWith(reason), qPrintable(why));
    // The reason names the file that failed.
    QVERIFY2(why.contains(QFileInfo(failing).fileName()), qPrintable(why));
    QVERIFY(!recorder.isRecording());
    QVERIFY(!recorder.flush(&why));
    recorder.stop();

    if (atRollOver) {
        const CsvFile csv = readCsv(path);
        QVERIFY(csv.complete);
        // The first part is intact: the header and the rows at 0 and 500 ms.
        QCOMPARE(csv.records.size(), 3);
        QCOMPARE(csv.records.last().at(1), QStringLiteral("0.500"));
    }
}

// A disk that fills in the middle of a write leaves part of a line; the recorder takes it back
// so the file ends with the last whole line. A file-size limit cuts the write the same way.
void TestSampleRecorder::lineCutShortIsRemoved()
{
    const QString path = m_dir.filePath(QStringLiteral("cut.csv"));
    SampleRecorder recorder;
    QString why;
    QVERIFY(recorder.start(path, source(), &why));
    // The size limit below lets only 1000 bytes past the header, too few for all 40 rows, so a row
    // is cut in the middle.
    const qint64 headerBytes = QFileInfo(path).size();
    const qint64 limit = headerBytes + 1000;
    for (int row = 0; row < 40; ++row)
        QVERIFY(recorder.append(fastSample(row * 10), &why));

    rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG ("File too large") instead
    // of ending the process.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(limit);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool stopped = recorder.stop(&why);
    // The limit and the handler are restored before any check can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    QVERIFY(!stopped);
    QVERIFY2(why.endsWith(QStringLiteral("File too large")), qPrintable(why));
    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    // The file ends below the limit because the partial line written up to it was taken back.
    QVERIFY(QFileInfo(path).size() < limit);
    // Every whole line that fitted stays.
    QVERIFY(QFileInfo(path).size() > limit - 100);
    // No record is short of fields, so the last line is whole.
    QCOMPARE(rowsWithColumns(csv), csv.records.size());
}

void TestSampleRecorder::numberedPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("numbered");
    // Part 1 is the path unchanged.
    QTest::newRow("first part") << "/data/run.csv" << 1 << "/data/run.csv";
    QTest::newRow("suffix") << "/data/run.csv" << 2 << "/data/run-2.csv";
    // Only the last suffix counts, so -12 goes before .csv.
    QTest::newRow("double suffix") << "/data/run.tar.csv" << 12 << "/data/run.tar-12.csv";
    // A dot in a folder name is not a suffix; with none in the file name, the number goes at the
    // end.
    QTest::newRow("no suffix, dotted folder") << "/data/v1.2/run" << 3 << "/data/v1.2/run-3";
    // A name whose only dot is its first character counts as having no suffix.
    QTest::newRow("hidden name") << "/data/.csv" << 2 << "/data/.csv-2";
}

void TestSampleRecorder::numberedPath()
{
    QFETCH(QString, path);
    QFETCH(int, part);
    QFETCH(QString, numbered);
    QCOMPARE(SampleRecorder::numberedPath(path, part), numbered);
}

void TestSampleRecorder::rate_data()
{
    QTest::addColumn<QVector<qint64>>("periods");
    QTest::addColumn<double>("perSecond");
    // One sample gives no period, so the rate is 0.
    QTest::newRow("one sample") << QVector<qint64> {} << 0.0;
    QTest::newRow("steady 10 ms") << QVector<qint64>(20, 10) << 100.0;
    // A fast read, then a status read that takes long on a slow line: the short period is the
    // most common one, the rate is what the two make together.
    QVector<qint64> alternating;
    for (int i = 0; i < 40; ++i)
        alternating << 10 << 115;
    // 80 periods, of which only the last 50 count (see the 51-sample row): 25 × (10 + 115) = 3125
    // ms, and 50 / 3.125 s = 16.0.
    QTest::newRow("10/115 ms alternating") << alternating << 16.0;
    // 49 periods, 25 of 10 ms and 24 of 115 ms, make 3010 ms; 49 / 3.010 s ≈ 16.28.
    QTest::newRow("10/115 ms alternating, one fast more") << alternating.mid(0, 49) << 16.28;
    // 51 periods; the 5000 ms one drops out, leaving 50 × 20 ms = 1 s, so the rate is 50.
    QTest::newRow("more than 51 samples: only the last 50 periods")
        << (QVector<qint64>(1, 5000) << QVector<qint64>(50, 20)) << 50.0;
    QVector<qint64> fine;
    for (int i = 0; i < 10; ++i)
        fine << 7 << 6 << 7;
    // Ten rounds of 7, 6 and 7 ms are 30 periods in 200 ms, which is 150 per second.
    QTest::newRow("few ms, finer than whole ms") << fine << 150.0;
    // Five samples at one instant span zero time, and the rate is 0 instead of a division by it.
    QTest::newRow("faster than the clock") << QVector<qint64>(5, 0) << 0.0;
}

void TestSampleRecorder::rate()
{
    QFETCH(QVector<qint64>, periods);
    QFETCH(double, perSecond);
    SampleRate rate;
    // A new SampleRate reports 0 before any sample, and clear returns it to that.
    QCOMPARE(rate.perSecond(), 0.0);
    addPeriods(rate, periods);
    // Must be within 0.01 per second; the actual rate is printed on failure.
    QVERIFY2(qAbs(rate.perSecond() - perSecond) < 0.01, qPrintable(QString::number(rate.perSecond())));
    rate.clear();
    QCOMPARE(rate.perSecond(), 0.0);
}

QTEST_GUILESS_MAIN(TestSampleRecorder)
#include "tst_samplerecorder.moc"
