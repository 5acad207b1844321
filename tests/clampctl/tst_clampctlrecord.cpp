// clampctl record as a real process against the simulated drive over loopback
// TCP: the rows it writes, how it ends (duration, SIGINT, SIGKILL) and what a
// lost link leaves in the file.
#include "clampctlrun.h"
#include "csvreader.h"
#include "simdrive.h"

#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// Number of fields every data row must have. rowsOf returns nothing when any row differs, so a
// short row shows up as a failed size check.
constexpr int Columns = 12;

// Every row has all columns; returns the rows (without the header).
QVector<QStringList> rowsOf(const CsvFile &csv)
{
    // mid(1) drops the header record. The result can be empty, so each caller that takes last()
    // checks the size first.
    QVector<QStringList> rows = csv.records.mid(1);
    for (const QStringList &row : rows) {
        if (row.size() != Columns)
            return {};
    }
    return rows;
}

double lastElapsed(const QString &path)
{
    const CsvFile csv = readCsv(path);
    // Reads the elapsed column (index 1) of the newest row. It returns -1 while the file holds no
    // more than the header, which lets the QTRY loops wait until the recording reaches a given
    // time.
    return csv.records.size() > 1 ? csv.records.last().value(1).toDouble() : -1;
}

} // namespace

class TestClampCtlRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void records_data();
    void records();
    void refused_data();
    void refused();
    void stopSignalEndsWithCompleteFile_data();
    void stopSignalEndsWithCompleteFile();
    void sigkillKeepsAllButTheLastSecond();
    void linkLossLeavesGapAndResumes();

private:
    QStringList tcp() const
    {
        return { QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(sim->tcpPort()) };
    }
    // Always adds --fast to the arguments. It reports only whether the process started, and
    // stopping the process is left to the caller.
    bool startRecording(QProcess &process, const QString &path, const QStringList &more = {});

    std::unique_ptr<SimDrive> sim;
    QTemporaryDir dir;
};

void TestClampCtlRecord::initTestCase()
{
    // The simulator's temperature is set to 253, which status-mode rows must show as 25.3.
    sim = std::make_unique<SimDrive>();
    QVERIFY(sim->start());
    QVERIFY(sim->ok(QStringLiteral("set temperature 253")));
}

bool TestClampCtlRecord::startRecording(QProcess &process, const QString &path, const QStringList &more)
{
    process.start(ClampCtlRun::program(),
                  QStringList { QStringLiteral("record"), path, QStringLiteral("--fast") } + more + tcp());
    return process.waitForStarted();
}

void TestClampCtlRecord::records_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("toStdout");
    QTest::addColumn<QString>("locale"); // LANG and LC_ALL of the process
    QTest::addColumn<int>("minRows");
    QTest::addColumn<QString>("mode");
    // 2 s at 100/s over loopback; 100 leaves room for a slow machine.
    QTest::newRow("fast for 2 s") << QStringList { "--duration", "2", "--fast" } << false << "C" << 100
                                  << "fast";
    // The German-locale rows check that numbers are still written with "." as the decimal
    // separator. Column 2 must hold a ".", and status rows must read 25.3 rather than 25,3.
    QTest::newRow("status, German locale")
        << QStringList { "--duration", "0.5" } << false << "de_DE.UTF-8" << 1 << "status";
    QTest::newRow("fast to standard output, German locale")
        << QStringList { "--duration", "0.5", "--fast", "--rate", "20" } << true << "de_DE.UTF-8" << 1
        << "fast";
}

void TestClampCtlRecord::records()
{
    QFETCH(QStringList, options);
    QFETCH(bool, toStdout);
    QFETCH(QString, locale);
    QFETCH(int, minRows);
    QFETCH(QString, mode);

    // Each row writes to a file named after its data tag, so no two rows share a path.
    const QString path = dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.start(ClampCtlRun::program(),
                  QStringList { QStringLiteral("record"), toStdout ? QStringLiteral("-") : path } + options
                      + tcp());
    QVERIFY(process.waitForFinished(30000));
    const QByteArray err = process.readAllStandardError();
    const QByteArray out = process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(err.contains("recorded "), err.constData());
    // Standard output carries data only when the path is "-". The "recorded " summary goes to
    // standard error in both cases.
    QCOMPARE(out.isEmpty(), !toStdout);

    const CsvFile csv = toStdout ? parseCsv(out) : readCsv(path);
    QVERIFY(csv.complete);
    // The first comment line is the file header. The test requires the unit, the program name and
    // the mode that the row names.
    QVERIFY2(csv.comments.first().contains(QStringLiteral("model=MA-2; unit=1; ")),
             qPrintable(csv.comments.first()));
    QVERIFY(csv.comments.first().contains(QStringLiteral("mode=") + mode));
    QVERIFY(csv.comments.first().contains(QStringLiteral("program=clampctl ")));
    const QVector<QStringList> rows = rowsOf(csv);
    QVERIFY2(rows.size() >= minRows, qPrintable(QString::number(rows.size())));
    const QStringList &last = rows.last();
    QVERIFY2(last.at(2).contains(QLatin1Char('.')), qPrintable(last.join(',')));
    if (mode == QLatin1String("status")) {
        QCOMPARE(last.at(5), QStringLiteral("25.3"));
        QVERIFY(!last.at(6).isEmpty());
    } else {
        // In fast mode the seven columns from index 5 on stay empty. Status mode instead fills
        // column 5 with the temperature and must put something in column 6.
        QCOMPARE(last.mid(5), QVector<QString>(7).toList());
    }
}

void TestClampCtlRecord::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The rows cover bad options, an output on a full device and a unit that does not answer
    // within the 200 ms --timeout. Each row expects its own exit code.
    QTest::newRow("several units") << QStringList { "x.csv", "--units", "1-2" } << 2 << "one unit";
    QTest::newRow("json") << QStringList { "x.csv", "--json" } << 2 << "no --json";
    QTest::newRow("zero rate") << QStringList { "x.csv", "--rate", "0" } << 2 << "--rate";
    QTest::newRow("negative duration") << QStringList { "x.csv", "--duration", "-1" } << 2 << "--duration";
    QTest::newRow("full disk") << QStringList { "/dev/full", "--duration", "1" } << 4
                               << "No space left on device";
    QTest::newRow("unit without a drive")
        << QStringList { "x.csv", "--unit", "9", "--timeout", "200" } << 1 << "unit 9";
}

void TestClampCtlRecord::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const ClampCtlRun run = ClampCtlRun::start(QStringList { QStringLiteral("record") } + args + tcp());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // None of these runs may leave x.csv behind in the working directory of the test.
    QVERIFY(!QFile::exists(QStringLiteral("x.csv")));
}

// Without --duration a signal is the normal end of a recording, not a failure.
void TestClampCtlRecord::stopSignalEndsWithCompleteFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestClampCtlRecord::stopSignalEndsWithCompleteFile()
{
    QFETCH(int, signal);
    const QString path = dir.filePath(QStringLiteral("signal%1.csv").arg(signal));
    QProcess process;
    QVERIFY(startRecording(process, path));
    // The test waits until half a second of data is in the file, so the signal arrives during
    // recording and not at start-up.
    QTRY_VERIFY_WITH_TIMEOUT(lastElapsed(path) >= 0.5, 20000);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    const QVector<QStringList> rows = rowsOf(csv);
    QVERIFY(!rows.isEmpty());
    // The summary counts exactly the rows the file holds: nothing left in a buffer.
    QVERIFY2(err.contains(QStringLiteral("recorded %1 rows in 1 file(s)").arg(rows.size())), qPrintable(err));
}

void TestClampCtlRecord::sigkillKeepsAllButTheLastSecond()
{
    const QString path = dir.filePath(QStringLiteral("sigkill.csv"));
    QProcess process;
    QVERIFY(startRecording(process, path));
    // Three seconds of fast rows are waited for, so the file should hold well over the 100 rows
    // checked below when the kill arrives.
    QTRY_VERIFY_WITH_TIMEOUT(lastElapsed(path) >= 3, 30000);
    const QDateTime killedAt = QDateTime::currentDateTimeUtc();
    ::kill(pid_t(process.processId()), SIGKILL);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    const CsvFile csv = readCsv(path);
    // Even after SIGKILL, readCsv must still report the file as complete.
    QVERIFY(csv.complete);
    const QVector<QStringList> rows = rowsOf(csv);
    QVERIFY(rows.size() > 100);
    const QDateTime newest = QDateTime::fromString(rows.last().first(), Qt::ISODateWithMs);
    QVERIFY(newest.isValid());
    // The promise is one second; the half second more is for the scheduler of a loaded
    // machine between the flush, this process's clock reading and the kill.
    QVERIFY2(newest.msecsTo(killedAt) <= 1500,
             qPrintable(QStringLiteral("newest row %1 ms before the kill").arg(newest.msecsTo(killedAt))));
}

void TestClampCtlRecord::linkLossLeavesGapAndResumes()
{
    const QString path = dir.filePath(QStringLiteral("gap.csv"));
    QProcess process;
    // --timeout 200 is passed on top of the arguments that startRecording always adds.
    QVERIFY(startRecording(process, path, { QStringLiteral("--timeout"), QStringLiteral("200") }));
    QTRY_VERIFY_WITH_TIMEOUT(lastElapsed(path) >= 0.3, 20000);
    // The noreply fault is set after 0.3 s of data and left on until a gap comment appears in the
    // file.
    QVERIFY(sim->ok(QStringLiteral("fault noreply")));
    QTRY_VERIFY_WITH_TIMEOUT(!readCsv(path).comments.filter(QStringLiteral("gap ")).isEmpty(), 20000);
    // rowsBefore counts records including the header, taken once the gap has been written. After
    // "fault none" the recording must add more than ten further rows.
    const int rowsBefore = readCsv(path).records.size();
    QVERIFY(sim->ok(QStringLiteral("fault none")));
    QTRY_VERIFY_WITH_TIMEOUT(readCsv(path).records.size() > rowsBefore + 10, 20000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);

    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("link lost: ")) && err.contains(QStringLiteral("link back")),
             qPrintable(err));
    const CsvFile csv = readCsv(path);
    QVERIFY(csv.complete);
    // rowsOf returns every data row only when each row has all 12 columns, so this checks that no
    // row around the gap was cut short.
    QCOMPARE(rowsOf(csv).size(), csv.records.size() - 1);
    const QStringList gaps = csv.comments.filter(QStringLiteral("gap "));
    QCOMPARE(gaps.size(), 1);
    // The gap sits between the rows before and after it, at its own time.
    const QDateTime gapTime
        = QDateTime::fromString(gaps.first().section(' ', 1, 1).chopped(1), Qt::ISODateWithMs);
    QVERIFY2(gapTime.isValid(), qPrintable(gaps.first()));
    // Index rowsBefore - 1 is the newest row that was read when the gap was first seen. It must
    // not be later than the gap, and the final row must come after it.
    QVERIFY(QDateTime::fromString(csv.records.at(rowsBefore - 1).first(), Qt::ISODateWithMs) <= gapTime);
    QVERIFY(QDateTime::fromString(csv.records.last().first(), Qt::ISODateWithMs) > gapTime);
}

QTEST_GUILESS_MAIN(TestClampCtlRecord)
#include "tst_clampctlrecord.moc"
