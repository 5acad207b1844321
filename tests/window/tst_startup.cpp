// Start-up as separate processes, each in its own temporary working folder:
// the program itself and a driver that runs the same sequence with answers
// for its message boxes and a log of what it saw.
#include "testprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSharedMemory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The directory holding the program, the driver, the holder and boot.gif: the CLAMPDESK_BIN_DIR
// environment variable when set and not empty, otherwise this test's own directory.
QString binDir()
{
    const QString dir = qEnvironmentVariable("CLAMPDESK_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString programPath()
{
    return QDir(binDir()).filePath(QStringLiteral("Clampdesk"));
}
QString driverPath()
{
    return QDir(binDir()).filePath(QStringLiteral("clampdesk_startup_driver"));
}

// Polls the condition every 50 ms while running the event loop: true as soon as it holds, false
// once the deadline has passed with it still false. A condition already true returns at once.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Writes a minimal Settings.ini with the given runtime and boot modes and the English language.
void writeSettings(const QString &folder, int runtimeMode, int bootMode)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Settings.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(QStringLiteral("[AppSettings]\nRuntimeMode=%1\nBootMode=%2\nLanguage=en_GB\n")
                   .arg(runtimeMode)
                   .arg(bootMode)
                   .toUtf8());
}

// Returns the lines of the folder's events.log that begin with prefix. An empty prefix returns
// every line, and a missing log gives an empty list.
QStringList events(const QString &folder, const QString &prefix = QString())
{
    QFile file(QDir(folder).filePath(QStringLiteral("events.log")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList found;
    for (const QString &line :
         QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

// The footer is the last key the window's construction reads.
bool windowBuilt(const QString &folder)
{
    // A file that cannot be opened yet counts as not built.
    QFile file(QDir(folder).filePath(QStringLiteral("Settings.ini")));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("Footer=");
}

// Runs the driver to its end; -1 when it did not end in time or crashed.
int runDriver(const QString &folder, const QStringList &args)
{
    // Output is discarded. After 20 s the driver is killed and reaped before -1 is returned, so no
    // driver outlives the case; a crash also gives -1, so any other value is the driver's own exit
    // code.
    TestProcess driver;
    driver.setWorkingDirectory(folder);
    driver.setStandardOutputFile(QProcess::nullDevice());
    driver.setStandardErrorFile(QProcess::nullDevice());
    driver.start(driverPath(), args);
    if (!driver.waitForFinished(20000)) {
        driver.kill();
        driver.waitForFinished();
        return -1;
    }
    return driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
}

// The program itself, running in a folder until the test ends.
struct RunningProgram
{
    explicit RunningProgram(const QString &folder)
    {
        process.setWorkingDirectory(folder);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(programPath(), {});
        // up is false if the process did not start or the window was not built within 20 s; each
        // case checks it before going on.
        up = process.waitForStarted() && waitFor([&] { return windowBuilt(folder); }, 20000);
    }
    // The abrupt kill ends the program with each case and gives it no chance to clean up, which
    // secondCopyInTwinModeEnds relies on.
    ~RunningProgram()
    {
        process.kill();
        process.waitForFinished();
    }
    TestProcess process;
    bool up = false;
};

} // namespace

// Each case runs the program or the driver in fresh temporary folders and judges them only by the
// files and event log they leave there.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programWritesDefaultsIntoNewSettingsFile();
    void titleAndFooterWithoutSettingsFile();
    void hostileFooterStaysText_data();
    void hostileFooterStaysText();
    void heldDatabaseStillShowsTheWindow();
    void bootAnimation_data();
    void bootAnimation();
    void unwritableSettings_data();
    void unwritableSettings();
    void secondCopyInTwinModeEnds();
    void copiesRunSideBySideInNormalMode();
    void restartStartsExactlyOneNewCopy_data();
    void restartStartsExactlyOneNewCopy();
    void killedTestLeavesNoProgram();
};

// Every case starts one of these two binaries, so a missing one fails at once with its path.
void TestStartup::initTestCase()
{
    QVERIFY2(QFile::exists(programPath()), qPrintable(programPath()));
    QVERIFY2(QFile::exists(driverPath()), qPrintable(driverPath()));
}

// No settings file exists, so the program writes its defaults; QSettings reads them back as
// strings.
void TestStartup::programWritesDefaultsIntoNewSettingsFile()
{
    QTemporaryDir folder;
    RunningProgram program(folder.path());
    QVERIFY(program.up);
    QCOMPARE(program.process.state(), QProcess::Running);

    QSettings file(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("AppSettings/RuntimeMode")).toString(), QStringLiteral("0"));
    QCOMPARE(file.value(QStringLiteral("AppSettings/BootMode")).toString(), QStringLiteral("1"));
    QCOMPARE(file.value(QStringLiteral("AppSettings/Language")).toString(), QStringLiteral("0"));
    QCOMPARE(file.value(QStringLiteral("AppWindow/Title")).toString(), QStringLiteral("AXO Controller"));
    QVERIFY(!file.value(QStringLiteral("AppWindow/Footer")).toString().isEmpty());
    QVERIFY(file.contains(QStringLiteral("AppWindow/Theme")));
}

void TestStartup::titleAndFooterWithoutSettingsFile()
{
    QTemporaryDir folder;
    QCOMPARE(runDriver(folder.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
    const QStringList shown = events(folder.path(), QStringLiteral("shown "));
    // Exactly one shown event, holding the title, a bar, then the footer this run wrote into the
    // new settings file.
    QCOMPARE(shown.size(), 1);
    QSettings file(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
    const QString footer = file.value(QStringLiteral("AppWindow/Footer")).toString();
    QVERIFY(!footer.isEmpty());
    QCOMPARE(shown.first(), QStringLiteral("shown AXO Controller|") + footer);
}

void TestStartup::hostileFooterStaysText_data()
{
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("fifo");
    // Taken as rich text, either image would be read while the window is
    // built: the first without end, the second waiting for a writer forever.
    QTest::newRow("image of /dev/zero") << QStringLiteral("<img src=\"/dev/zero\">") << false;
    // %1 is replaced at run time by the path of a FIFO made in the folder.
    QTest::newRow("image of a FIFO") << QStringLiteral("<b>Line 3</b> <img src=\"%1\">") << true;
}

void TestStartup::hostileFooterStaysText()
{
    QFETCH(QString, footer);
    QFETCH(bool, fifo);

    QTemporaryDir folder;
    writeSettings(folder.path(), 0, 0);
    if (fifo) {
        const QString pipe = QDir(folder.path()).filePath(QStringLiteral("footer.fifo"));
        // mkfifo returns 0 on success; the pipe never gets a writer, so any read of it would
        // block.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        footer = footer.arg(pipe);
    }
    QSettings(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("AppWindow/Footer"), footer);

    // The driver must end with 0 in time, and the shown event must carry the footer character for
    // character, so the markup stayed text and no image was read.
    QCOMPARE(runDriver(folder.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
    QCOMPARE(events(folder.path(), QStringLiteral("shown ")),
             QStringList { QStringLiteral("shown AXO Controller|") + footer });
}

void TestStartup::heldDatabaseStillShowsTheWindow()
{
    QTemporaryDir folder;
    writeSettings(folder.path(), 0, 0);
    const QStringList quit { QStringLiteral("--quit"), QStringLiteral("0") };
    // The first run creates the database folder with one file in it.
    QCOMPARE(runDriver(folder.path(), quit), 0); // makes the database
    const QFileInfoList files
        = QDir(QDir(folder.path()).filePath(QStringLiteral("database"))).entryInfoList(QDir::Files);
    QCOMPARE(files.size(), 1);

    {
        // This process holds the file while the program starts.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(files.first().filePath());
        QVERIFY(holder.open());
        QSqlQuery hold(holder);
        // BEGIN EXCLUSIVE takes SQLite's exclusive lock, so the second run meets a database it
        // cannot use while this process holds it.
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QCOMPARE(runDriver(folder.path(), quit), 0);
        // The rollback releases the lock; the block then ends so holder and hold are destroyed
        // before removeDatabase drops the connection.
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    // Both runs showed the window; the first logged an empty status, the second the message about
    // the held database.
    QCOMPARE(events(folder.path(), QStringLiteral("shown ")).size(), 2);
    const QStringList status = events(folder.path(), QStringLiteral("status"));
    QCOMPARE(status,
             (QStringList { QStringLiteral("status "),
                            QStringLiteral("status The product database cannot be used (held by "
                                           "another program or damaged).") }));
}

void TestStartup::bootAnimation_data()
{
    QTest::addColumn<int>("bootMode");
    QTest::addColumn<bool>("gifPresent");
    QTest::addColumn<bool>("played");
    // Only boot mode 1 with boot.gif in the folder plays the animation; boot mode 0 skips it even
    // with the file, and in every row the window is shown once.
    QTest::newRow("boot mode 0") << 0 << true << false;
    QTest::newRow("boot mode 1") << 1 << true << true;
    QTest::newRow("boot mode 1 without gif") << 1 << false << false;
}

void TestStartup::bootAnimation()
{
    QFETCH(int, bootMode);
    QFETCH(bool, gifPresent);
    QFETCH(bool, played);

    QTemporaryDir folder;
    writeSettings(folder.path(), 0, bootMode);
    if (gifPresent)
        QVERIFY(QFile::copy(QDir(binDir()).filePath(QStringLiteral("boot.gif")),
                            QDir(folder.path()).filePath(QStringLiteral("boot.gif"))));
    QCOMPARE(runDriver(folder.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
    QCOMPARE(events(folder.path(), QStringLiteral("animation")).size(), played ? 1 : 0);
    QCOMPARE(events(folder.path(), QStringLiteral("shown")).size(), 1);
    // The animation ends before the window appears.
    if (played) {
        const QStringList all = events(folder.path());
        // The line "animation" must come before the first line that is "shown " followed by
        // anything.
        QVERIFY(all.indexOf(QStringLiteral("animation"))
                < all.indexOf(QRegularExpression(QStringLiteral("shown .*"))));
    }
}

void TestStartup::unwritableSettings_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("shown");
    // Confirming the box ends with exit code 1 and no window; dismissing it shows the window and
    // ends with 0.
    QTest::newRow("confirmed") << "yes" << 1 << false;
    QTest::newRow("dismissed") << "cancel" << 0 << true;
}

void TestStartup::unwritableSettings()
{
    QFETCH(QString, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, shown);

    QTemporaryDir folder;
    // A folder in the file's place cannot be opened for writing, even by root.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Settings.ini")));
    QCOMPARE(runDriver(folder.path(),
                       { QStringLiteral("--answer"), answer, QStringLiteral("--quit"), QStringLiteral("0") }),
             exitCode);
    // Without a settings file the language is Chinese, so only the count is compared.
    QCOMPARE(events(folder.path(), QStringLiteral("box ")).size(), 1);
    QCOMPARE(events(folder.path(), QStringLiteral("shown")).size(), shown ? 1 : 0);
}

void TestStartup::secondCopyInTwinModeEnds()
{
    // All three folders are in twin mode; only the first program and the third driver run are
    // expected to get a window.
    QTemporaryDir first, second, third;
    writeSettings(first.path(), 1, 0);
    writeSettings(second.path(), 1, 0);
    writeSettings(third.path(), 1, 0);
    {
        RunningProgram program(first.path());
        QVERIFY(program.up);

        // The second copy, started while the first runs, shows only the box saying the program is
        // already running and no window, and the first keeps running.
        QCOMPARE(runDriver(second.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
        QCOMPARE(events(second.path(), QStringLiteral("box ")),
                 QStringList { QStringLiteral("box Program has been running") });
        QVERIFY(events(second.path(), QStringLiteral("shown")).isEmpty());
        QTest::qWait(200);
        QCOMPARE(program.process.state(), QProcess::Running);
        // Killed: its segment is left behind without an owner.
    }
    // After the first copy was killed with its segment left behind, the third starts without the
    // box and shows its window.
    QCOMPARE(runDriver(third.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
    QVERIFY(events(third.path(), QStringLiteral("box ")).isEmpty());
    QCOMPARE(events(third.path(), QStringLiteral("shown")).size(), 1);
}

void TestStartup::copiesRunSideBySideInNormalMode()
{
    QTemporaryDir first, second;
    writeSettings(first.path(), 0, 0);
    writeSettings(second.path(), 0, 0);
    // In runtime mode 0 the second copy shows no box and its own window while the first keeps
    // running.
    RunningProgram program(first.path());
    QVERIFY(program.up);
    QCOMPARE(runDriver(second.path(), { QStringLiteral("--quit"), QStringLiteral("0") }), 0);
    QVERIFY(events(second.path(), QStringLiteral("box ")).isEmpty());
    QCOMPARE(events(second.path(), QStringLiteral("shown")).size(), 1);
    QCOMPARE(program.process.state(), QProcess::Running);
}

void TestStartup::restartStartsExactlyOneNewCopy_data()
{
    QTest::addColumn<int>("runtimeMode");
    QTest::newRow("normal mode") << 0;
    QTest::newRow("twin mode") << 1;
}

void TestStartup::restartStartsExactlyOneNewCopy()
{
    QFETCH(int, runtimeMode);

    QTemporaryDir folder;
    writeSettings(folder.path(), runtimeMode, 0);
    // With this quit argument the case expects a new copy: it waits for two shown events, then, a
    // second later, checks for exactly two start events.
    QCOMPARE(runDriver(folder.path(), { QStringLiteral("--quit"), QStringLiteral("666") }), 0);

    const auto starts = [&] {
        return events(folder.path(), QStringLiteral("start "));
    };
    QVERIFY(waitFor([&] { return events(folder.path(), QStringLiteral("shown")).size() == 2; }, 20000));
    QTest::qWait(1000);
    const QStringList started = starts();
    QCOMPARE(started.size(), 2);
    // The last start event is "start" and a process id; section 1 is that id, and the new copy is
    // killed so it does not outlive the case.
    const qint64 newPid = started.last().section(QLatin1Char(' '), 1).toLongLong();
    ::kill(static_cast<pid_t>(newPid), SIGKILL);

    // In both modes the new copy starts without the already-running box, and the log holds exactly
    // one exit event, with code 0.
    QVERIFY(events(folder.path(), QStringLiteral("box ")).isEmpty());
    QCOMPARE(events(folder.path(), QStringLiteral("exit ")), QStringList { QStringLiteral("exit 0") });
}

// The test is killed the hard way while the program runs in twin mode: the
// program ends on its own and takes its machine-wide segment with it.
void TestStartup::killedTestLeavesNoProgram()
{
    QTemporaryDir folder;
    writeSettings(folder.path(), 1, 0);
    QProcess holder;
    holder.setWorkingDirectory(folder.path());
    // The holder is started with the program's path; its first output line is read as the
    // program's process id.
    holder.start(QDir(binDir()).filePath(QStringLiteral("testprocess_holder")), { programPath() });
    QVERIFY(holder.waitForReadyRead(10000));
    const qint64 pid = holder.readLine().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(waitFor([&] { return windowBuilt(folder.path()); }, 20000));
    // Attaching to the segment named after the window title proves the twin-mode program made it;
    // detaching at once keeps this process from holding on to it.
    QSharedMemory segment(QStringLiteral("AXO Controller"));
    QVERIFY(segment.attach());
    segment.detach();

    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(5000));
    // Gone, or a zombie nobody reaps: either way it runs no more.
    const auto ended = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A missing /proc entry and a stat line with state Z both count as ended.
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    QVERIFY(waitFor(ended, 10000));
    // The segment must be gone once the program has ended.
    QVERIFY(!segment.attach());
}

// The test process needs no GUI of its own; windows appear only in the processes it starts.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
