// clampctl where files, output and signals go wrong: a file-size limit during a
// backup, output to a full device or a closed pipe, Ctrl-C during a restore to
// several units. Each run is a real child process, started the way a shell
// with `ulimit -f` or `trap '' PIPE` would start it.
#include "clampctlrun.h"
#include "simdrive.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Outcome of runChild. exitCode stays -1 when the temporary file, fork or waitpid fails, as well
// as when the child dies by a signal. err holds whatever the child wrote to standard error.
struct ChildRun
{
    int exitCode = -1; // -1: ended by a signal
    QByteArray err;
};

// Runs clampctl with standard output on outFd, SIGXFSZ and SIGPIPE ignored,
// and files limited to fileSizeLimit bytes.
ChildRun runChild(const QStringList &args, int outFd, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    ChildRun run;
    QTemporaryFile errFile;
    if (!errFile.open())
        return run;
    // argv is built before fork, from byte arrays that outlive the child's execv, so that nothing
    // has to be allocated in the child.
    QList<QByteArray> bytes { ClampCtlRun::program().toLocal8Bit() };
    for (const QString &arg : args)
        bytes << arg.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Standard error goes to a temporary file rather than a pipe. The parent can then simply wait
    // for the child and read everything afterwards.
    const int errFd = errFile.handle();

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        signal(SIGXFSZ, SIG_IGN);
        signal(SIGPIPE, SIG_IGN);
        const rlimit limit { fileSizeLimit, fileSizeLimit };
        setrlimit(RLIMIT_FSIZE, &limit);
        // dup2 clears close-on-exec on the new descriptor. So outFd and errFd still reach clampctl
        // as its standard output and error even when they were opened with O_CLOEXEC.
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        // This line is reached only if execv fails. _exit leaves the test process's atexit
        // handlers and stdio buffers in the copy untouched.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    errFile.seek(0);
    run.err = errFile.readAll();
    return run;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestClampCtlFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backupUnderFileSizeLimitKeepsTheOldFile();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void interruptedRestoreLeavesACompleteRecord();

private:
    // Every clampctl run except --help gets these two arguments, built from the port that
    // tcpPort() reports for the shared simulator.
    QStringList tcp() const
    {
        return { QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(sim->tcpPort()) };
    }

    std::unique_ptr<SimDrive> sim;
    QTemporaryDir dir;
};

void TestClampCtlFiles::initTestCase()
{
    QVERIFY(dir.isValid());
    // One simulator with four units serves every test of this class, and the restore test writes
    // to all four.
    sim = std::make_unique<SimDrive>(QStringList { "--tcp", "0", "--units", "4" });
    QVERIFY(sim->start());
}

void TestClampCtlFiles::backupUnderFileSizeLimitKeepsTheOldFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("line3.cfg");
    // A first run with --regions 2 and no size limit creates the file that the limited second run
    // must not damage.
    QCOMPARE(ClampCtlRun::start(QStringList { "backup", path, "--regions", "2" } + tcp()).exitCode, 0);
    const QByteArray old = contentsOf(path);
    QVERIFY(old.size() > 100);

    // The whole configuration is many times the limit; the old file is not.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Standard output goes to /dev/null, so only the file write meets the 4096-byte limit. The run
    // must end with exit code 4, and standard error must carry the path followed by the system's
    // error text.
    const ChildRun run = runChild(QStringList { "backup", path } + tcp(), null, 4096);
    close(null);
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("%1: File too large").arg(path).toUtf8()), run.err.constData());
    QCOMPARE(contentsOf(path), old);
    // Listing hidden files as well catches any temporary file that the failed run might have left
    // beside line3.cfg.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "line3.cfg" });
}

void TestClampCtlFiles::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sink"); // "/dev/full" or "closed pipe"
    QTest::addColumn<QString>("message");

    QTest::newRow("read to a full device") << QStringList { "read", "0x0200", "8" } << "/dev/full"
                                           << "clampctl: cannot write the output: No space left on device";
    QTest::newRow("json to a full device") << QStringList { "status", "--json" } << "/dev/full"
                                           << "clampctl: cannot write the output: No space left on device";
    // A backup to "-" reports the failure with "standard output" where a file name would be, not
    // with the clampctl prefix used by the other rows.
    QTest::newRow("backup to a full device") << QStringList { "backup", "-" } << "/dev/full"
                                             << "standard output: No space left on device";
    QTest::newRow("help to a full device") << QStringList { "--help" } << "/dev/full"
                                           << "clampctl: cannot write the output: No space left on device";
    QTest::newRow("read to a closed pipe") << QStringList { "read", "0x0200", "8" } << "closed pipe"
                                           << "clampctl: cannot write the output: Broken pipe";
}

// Results nobody received are not results: the run fails, and says why.
void TestClampCtlFiles::outputThatCannotBeWritten()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sink);
    QFETCH(QString, message);
    int fd = -1;
    if (sink == "closed pipe") {
        int ends[2];
        // The read end is closed at once, so any write to ends[1] fails with EPIPE. Because
        // SIGPIPE is ignored in the child, clampctl receives that error instead of dying.
        QVERIFY(pipe2(ends, O_CLOEXEC) == 0);
        close(ends[0]);
        fd = ends[1];
    } else {
        fd = open(qPrintable(sink), O_WRONLY | O_CLOEXEC);
    }
    QVERIFY(fd >= 0);
    // --help needs no drive, so it is the only row run without the TCP arguments.
    const ChildRun run = runChild(args + (args.first() == "--help" ? QStringList() : tcp()), fd);
    close(fd);
    QVERIFY2(run.exitCode == 4, run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
}

// Ctrl-C finishes the setting being written and stops; the output, written
// unit by unit into a file, tells exactly what each unit got.
void TestClampCtlFiles::interruptedRestoreLeavesACompleteRecord()
{
    const QString path = dir.filePath("four-settings.cfg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four settings sit under one region key, each a number followed by a one-element list. The
    // summary below expects exactly these four to be written to each finished unit.
    file.write(
        R"({"Region 2": {"D": [514, [9]], "I": [513, [19]], "P": [512, [119]], "Uimax": [517, [999]]}})");
    file.close();
    // Each unit first gets the same put at 0x0200. The simulator's request log is then cleared, so
    // the count below sees only the requests made by the restore.
    for (int unit = 1; unit <= 4; ++unit)
        QVERIFY(sim->ok(QStringLiteral("put 0x0200 1 2 3 0 0 4 unit=%1").arg(unit)));
    QVERIFY(sim->ok("requests clear"));
    // The fault delay stays set during the run and is switched back with "fault none" as soon as
    // clampctl has ended.
    QVERIFY(sim->ok("fault delay 40"));

    const QString log = dir.filePath("restore.log");
    QProcess process;
    process.setStandardOutputFile(log);
    process.start(ClampCtlRun::program(), QStringList { "restore", path, "--units", "1-4" } + tcp());
    QVERIFY(process.waitForStarted());
    // SIGINT is sent only after unit 1 has reported a result, which is why unit 1 must appear as
    // done in the record.
    QTRY_VERIFY_WITH_TIMEOUT(contentsOf(log).contains("  result of unit 1: "), 30000);
    kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QVERIFY(sim->ok("fault none"));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The interrupted run must exit normally with code 130 rather than be killed by the signal.
    QCOMPARE(process.exitCode(), 130);
    const QString record = QString::fromUtf8(contentsOf(log));
    QVERIFY2(record.contains(QRegularExpression("\n   1  done ")), qPrintable(record));
    QVERIFY2(record.contains(" units done (interrupted)"), qPrintable(record));

    // Every unit's line in the summary agrees with the writes the drives got.
    QMap<int, int> writesTo;
    // Requests whose text starts with "10:" are counted per unit, taking the text after the third
    // colon as the unit number.
    for (const QString &request : sim->requests()) {
        if (request.startsWith("10:"))
            ++writesTo[request.section(':', 3).toInt()];
    }
    int notRun = 0;
    for (int unit = 1; unit <= 4; ++unit) {
        const QRegularExpressionMatch line
            = QRegularExpression(QStringLiteral("\n   %1  ([^\n]*)").arg(unit)).match(record);
        QVERIFY2(line.hasMatch(), qPrintable(record));
        const QString outcome = line.captured(1);
        const QRegularExpressionMatch partial
            = QRegularExpression("interrupted: (\\d) of 4 settings written").match(outcome);
        if (outcome.startsWith("done"))
            QCOMPARE(writesTo.value(unit), 4);
        else if (partial.hasMatch())
            QCOMPARE(writesTo.value(unit), partial.captured(1).toInt());
        else if (outcome.startsWith("not run (interrupted)") && ++notRun)
            QCOMPARE(writesTo.value(unit), 0);
        else
            QFAIL(qPrintable(outcome));
    }
    // The interrupt must have cut something short: either a unit was not run or one stopped
    // partway. A run in which all four units finished fails here.
    QVERIFY2(notRun > 0 || record.contains("interrupted: "), qPrintable(record));
}

QTEST_GUILESS_MAIN(TestClampCtlFiles)
#include "tst_clampctlfiles.moc"
