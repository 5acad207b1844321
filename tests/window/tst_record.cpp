// Recording from the control window: "Record" in the charts' tool row against
// the simulated drive over Modbus TCP, the file chosen through the real save
// dialog, the CSV read back as a user's tool would.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "connectedwindow.h"
#include "csvreader.h"
#include "framelessmessagebox.h"
#include "panelfixture.h"
#include "recordpanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace PanelFixture;

namespace {

// A recording file split as a reader would: comment lines, the header, the
// rows, and where the gaps are (the number of rows before each).
struct Recording
{
    QByteArray raw;
    QStringList comments;
    QStringList header;
    QList<QStringList> rows;
    QList<int> gapsAfterRow;
    QStringList gapLines;

    int column(const QString &prefix) const
    {
        for (int k = 0; k < header.size(); ++k) {
            if (header.at(k).startsWith(prefix))
                return k;
        }
        return -1;
    }
    QString field(int row, const QString &prefix) const { return rows.at(row).value(column(prefix)); }
};

Recording readRecording(const QString &path)
{
    Recording recording;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return recording;
    recording.raw = file.readAll();
    for (const QByteArray &line : recording.raw.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('#')) {
            recording.comments << QString::fromUtf8(line).trimmed();
            if (line.startsWith("# gap")) {
                recording.gapsAfterRow << recording.rows.size();
                recording.gapLines << QString::fromUtf8(line).trimmed();
            }
            continue;
        }
        const QStringList fields = parseCsv(line + '\n').records.value(0);
        if (recording.header.isEmpty())
            recording.header = fields;
        else
            recording.rows << fields;
    }
    return recording;
}

int rowsIn(const QString &path)
{
    return readRecording(path).rows.size();
}

bool endsWithCompleteLine(const QByteArray &raw)
{
    return !raw.isEmpty() && parseCsv(raw).complete;
}

// Answers the save dialog the next press opens: types the name as a person
// would and confirms a replacement; an empty answer cancels. What the dialog
// proposed is kept.
class SaveDialogAnswer : public QObject
{
public:
    explicit SaveDialogAnswer(const QString &answer)
        : answer(answer)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start();
    }

    QString proposed;
    bool seen = false;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (seen)
                return;
            seen = true;
            proposed = dialog->selectedFiles().value(0);
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(answer);
            else
                dialog->selectFile(answer);
            // Queued: a question the dialog asks runs its own loop, in which
            // this timer must fire again to answer it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // "... already exists. Do you want to replace it?"
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
        }
    }

    QString answer;
    QTimer timer;
};

} // namespace

class TestRecord : public QObject
{
    Q_OBJECT

private slots:
    void defaultFileName_data();
    void defaultFileName();

    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void proposesDefaultNameInLastFolder();
    void cancelStartsNothing();
    void statusRateRowsHoldTheDrivesValues();
    void fastRecordsManyMoreRowsThanStatus();
    void writeFailureStopsWithMessage_data();
    void writeFailureStopsWithMessage();
    void refusedFastReadStopsWithMessage();
    void linkLossMarksGapAndRowsResume_data();
    void linkLossMarksGapAndRowsResume();
    void stoppedStatusReadingIsAGap();
    void slowLineKeepsTheStatusRows();
    void closingTheWindowKeepsEveryRow();

private:
    QAbstractButton *recordButton() const { return button(fixture.window(), "btnRecord"); }
    QCheckBox *fastBox() const { return child<QCheckBox>(fixture.window(), "checkBoxRecordFast"); }
    QLabel *rateLabel() const { return child<QLabel>(fixture.window(), "labelRecordRate"); }
    bool recording() const { return recordButton()->text() == QLatin1String("Stop Recording"); }
    // Presses "Record" and answers the dialog with path; the proposed file in *proposed.
    bool startRecording(const QString &path, bool fast = false, QString *proposed = nullptr);
    void pressRecord() { QTest::mouseClick(recordButton(), Qt::LeftButton); }
    void setFast(bool fast);
    FramelessMessageBox *recordMessage() const
    {
        return fixture.window()->findChild<FramelessMessageBox *>(QStringLiteral("recordMessage"));
    }
    int statusReadsServed()
    {
        return fixture.drive().requests().filter(QStringLiteral("03:0x0600:32:")).size();
    }

    ConnectedWindow fixture;
};

void TestRecord::defaultFileName_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("model of the drive") << "MA-2" << 1 << "MA-2_unit1_20261217-053007.csv";
    QTest::newRow("model not known") << "" << 7 << "drive_unit7_20261217-053007.csv";
    QTest::newRow("characters a path cannot hold")
        << " A/B:C d " << 12 << "A_B_C_d_unit12_20261217-053007.csv";
}

void TestRecord::defaultFileName()
{
    QFETCH(QString, model);
    QFETCH(int, unit);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2026, 12, 17), QTime(5, 30, 7));
    QCOMPARE(RecordPanel::defaultFileName(model, unit, when), expected);
}

void TestRecord::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fixture.start());
    // The documents folder, where the first recording is proposed, in the test's own home.
    qputenv("HOME", fixture.folderPath().toLocal8Bit());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    QVERIFY(fixture.open());
    QVERIFY(!recordButton()->isEnabled());
    QVERIFY(fixture.connect());
    QVERIFY(fixture.waitForConnectReads());
    QVERIFY(QTest::qWaitFor(
        [this] { return !child<QLineEdit>(fixture.window(), "lEditProductModel")->text().isEmpty(); }));
    QVERIFY(recordButton()->isEnabled());
}

void TestRecord::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestRecord::cleanup()
{
    if (!fixture.window())
        return;
    if (FramelessMessageBox *box = recordMessage())
        box->close();
    if (recording())
        pressRecord();
    setFast(false);
    fixture.drive().ok(QStringLiteral("fault none"));
    // Back on the TCP drive, whatever a case left the connection on.
    const bool onTcp = child<QComboBox>(fixture.window(), "cBoxConnectMode")->currentData().toInt() == TCP;
    if (connected(fixture.window()) && !onTcp) {
        button(fixture.window(), "btnConnect")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 5000);
    }
    if (!connected(fixture.window())) {
        QVERIFY(PanelFixture::threadEnded());
        fillSettings(fixture.window(), TCP, QStringLiteral("127.0.0.1"), fixture.drive().tcpPort());
        QVERIFY(fixture.connect());
    }
}

void TestRecord::setFast(bool fast)
{
    if (fastBox()->isChecked() != fast)
        QTest::mouseClick(fastBox(), Qt::LeftButton);
    QCOMPARE(fastBox()->isChecked(), fast);
}

bool TestRecord::startRecording(const QString &path, bool fast, QString *proposed)
{
    setFast(fast);
    SaveDialogAnswer answer(path);
    pressRecord();
    if (proposed)
        *proposed = answer.proposed;
    return answer.seen && recording();
}

void TestRecord::proposesDefaultNameInLastFolder()
{
    const QString model = child<QLineEdit>(fixture.window(), "lEditProductModel")->text();
    const QRegularExpression defaultName(
        QStringLiteral("^%1_unit1_\\d{8}-\\d{6}\\.csv$").arg(QRegularExpression::escape(model)));

    // Never recorded: the documents folder.
    QString proposed;
    QVERIFY(!startRecording(QString(), false, &proposed));
    QCOMPARE(
        QFileInfo(proposed).absolutePath(),
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    QVERIFY2(defaultName.match(QFileInfo(proposed).fileName()).hasMatch(), qPrintable(proposed));

    // Then the folder of the last recording, also after a restart of the program.
    QVERIFY(QDir().mkpath(fixture.filePath(QStringLiteral("runs"))));
    QVERIFY(startRecording(fixture.filePath(QStringLiteral("runs/first.csv"))));
    pressRecord();
    QSettings file(fixture.filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("AppWindow/RecordFolder")).toString(),
             fixture.filePath(QStringLiteral("runs")));
    QVERIFY(!startRecording(QString(), false, &proposed));
    QCOMPARE(QFileInfo(proposed).absolutePath(), fixture.filePath(QStringLiteral("runs")));
    QVERIFY2(defaultName.match(QFileInfo(proposed).fileName()).hasMatch(), qPrintable(proposed));
}

void TestRecord::cancelStartsNothing()
{
    const QStringList before = QDir(fixture.folderPath()).entryList(QDir::Files);
    QVERIFY(!startRecording(QString()));
    QCOMPARE(recordButton()->text(), QStringLiteral("Record"));
    QVERIFY(fastBox()->isEnabled());
    QVERIFY(rateLabel()->text().isEmpty());
    QCOMPARE(QDir(fixture.folderPath()).entryList(QDir::Files), before);
}

void TestRecord::statusRateRowsHoldTheDrivesValues()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("set temperature 321")));
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm 0x21")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 1")));
    const QString path = fixture.filePath(QStringLiteral("status.csv"));
    QVERIFY(startRecording(path));
    QVERIFY(!fastBox()->isEnabled());

    // The file grows while the recording runs, in whole lines.
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 5, 5000);
    QVERIFY(endsWithCompleteLine(readRecording(path).raw));
    QTRY_VERIFY_WITH_TIMEOUT(rateLabel()->text().contains(QLatin1String("samples/s")), 3000);
    QVERIFY2(rateLabel()->text().contains(QLatin1String("status.csv")), qPrintable(rateLabel()->text()));

    pressRecord();
    QCOMPARE(recordButton()->text(), QStringLiteral("Record"));
    QVERIFY(rateLabel()->text().isEmpty());
    QVERIFY(fastBox()->isEnabled());
    const Recording file = readRecording(path);
    QVERIFY(endsWithCompleteLine(file.raw));
    QVERIFY(file.comments.value(0).contains(QLatin1String("mode=status")));
    const int last = file.rows.size() - 1;
    QCOMPARE(file.field(last, QStringLiteral("temperature")), QStringLiteral("32.1"));
    QVERIFY2(file.field(last, QStringLiteral("alarm text")).contains(QLatin1String("Over Temperature")),
             qPrintable(file.rows.at(last).join(',')));
    QVERIFY(file.field(last, QStringLiteral("alarm text")).contains(QLatin1String("Falling")));
    // Each row holds the enable word read with its status, or none.
    int enabledRows = 0;
    for (int row = 0; row < file.rows.size(); ++row) {
        const QString enable = file.field(row, QStringLiteral("enable text"));
        QVERIFY2(enable.isEmpty() || enable == QLatin1String("on"), qPrintable(file.rows.at(row).join(',')));
        enabledRows += enable == QLatin1String("on");
    }
    QVERIFY(enabledRows > 0);

    // Stopped means stopped: nothing is added any more.
    QTest::qWait(300);
    QCOMPARE(readRecording(path).raw, file.raw);
    QVERIFY(fixture.drive().ok(QStringLiteral("set temperature auto")));
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm 0")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0612 0")));
}

void TestRecord::fastRecordsManyMoreRowsThanStatus()
{
    const QString statusPath = fixture.filePath(QStringLiteral("rate-status.csv"));
    const QString fastPath = fixture.filePath(QStringLiteral("rate-fast.csv"));
    QVERIFY(startRecording(statusPath));
    QTest::qWait(1000);
    pressRecord();
    QVERIFY(startRecording(fastPath, true));
    QTest::qWait(1000);
    // The status read goes on beside the fast reads.
    fixture.drive().ok(QStringLiteral("requests clear"));
    QTRY_VERIFY_WITH_TIMEOUT(statusReadsServed() >= 2, 3000);
    pressRecord();

    const Recording status = readRecording(statusPath);
    const Recording fast = readRecording(fastPath);
    QVERIFY(status.rows.size() >= 2);
    QVERIFY2(fast.rows.size() >= 3 * status.rows.size(),
             qPrintable(QStringLiteral("fast %1, status %2").arg(fast.rows.size()).arg(status.rows.size())));
    QVERIFY(fast.comments.value(0).contains(QLatin1String("mode=fast")));
    // Fast rows hold position, speed and current only.
    QVERIFY(!fast.field(0, QStringLiteral("position")).isEmpty());
    QVERIFY(fast.field(0, QStringLiteral("temperature")).isEmpty());
    QVERIFY(fast.field(0, QStringLiteral("alarm")).isEmpty());
    QVERIFY(fast.field(0, QStringLiteral("enable")).isEmpty());
}

void TestRecord::writeFailureStopsWithMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileSizeLimit"); // bytes a file may grow to; 0: no limit
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder that is a file")
        << QStringLiteral("Settings.ini/run.csv") << 0 << QStringLiteral("Not a directory");
    QTest::newRow("full disk") << QStringLiteral("/dev/full") << 0
                               << QStringLiteral("No space left on device");
    // The writes fail once rows have gone out: those stay.
    QTest::newRow("file grows past the limit")
        << QStringLiteral("limit.csv") << 16384 << QStringLiteral("File too large");
}

void TestRecord::writeFailureStopsWithMessage()
{
    QFETCH(QString, name);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, reason);
    const QString path = name.startsWith(QLatin1Char('/')) ? name : fixture.filePath(name);

    rlimit unlimited {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
    if (fileSizeLimit > 0) {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(fileSizeLimit);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    }
    setFast(true);
    SaveDialogAnswer answer(path);
    pressRecord();
    QVERIFY(answer.seen);
    const bool shown
        = QTest::qWaitFor([this] { return recordMessage() && recordMessage()->isVisible(); }, 10000);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    QVERIFY(shown);
    const QString said = recordMessage()->text() + QLatin1Char(' ') + recordMessage()->informativeText();
    QVERIFY2(said.contains(reason), qPrintable(said));
    QCOMPARE(recordButton()->text(), QStringLiteral("Record"));
    QVERIFY(fastBox()->isEnabled());
    QVERIFY(rateLabel()->text().isEmpty());
    if (fileSizeLimit > 0) {
        const Recording file = readRecording(path);
        QVERIFY(!file.rows.isEmpty());
        QVERIFY(endsWithCompleteLine(file.raw));
    }

    // The message waits for the operator without holding up the window: the
    // status reads go on behind it.
    fixture.drive().ok(QStringLiteral("requests clear"));
    QTRY_VERIFY_WITH_TIMEOUT(statusReadsServed() >= 3, 3000);
    QVERIFY(recordMessage()->isVisible());
    recordMessage()->close();
}

// A drive that refuses the fast read would refuse every one after it; the
// recording must not hang on an answer that never comes.
void TestRecord::refusedFastReadStopsWithMessage()
{
    const QString path = fixture.filePath(QStringLiteral("refused.csv"));
    QVERIFY(startRecording(path, true));
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 3, 5000);
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0609 0x0609")));
    QTRY_VERIFY_WITH_TIMEOUT(recordMessage() && recordMessage()->isVisible(), 5000);
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QVERIFY2(recordMessage()->text().contains(QLatin1String("refused")), qPrintable(recordMessage()->text()));
    QCOMPARE(recordButton()->text(), QStringLiteral("Record"));
    QVERIFY(connected(fixture.window()));
    QVERIFY(endsWithCompleteLine(readRecording(path).raw));
    recordMessage()->close();
}

void TestRecord::linkLossMarksGapAndRowsResume_data()
{
    QTest::addColumn<bool>("fast");
    QTest::newRow("status rate") << false;
    QTest::newRow("fast") << true;
}

void TestRecord::linkLossMarksGapAndRowsResume()
{
    QFETCH(bool, fast);
    const QString path
        = fixture.filePath(fast ? QStringLiteral("loss-fast.csv") : QStringLiteral("loss.csv"));
    QVERIFY(startRecording(path, fast));
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 3, 5000);

    QVERIFY(fixture.drive().ok(QStringLiteral("fault close-after 1")));
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 5000);
    QVERIFY(recording());
    QVERIFY(recordButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(rateLabel()->text().contains(QLatin1String("Link lost")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!readRecording(path).gapLines.isEmpty(), 3000);
    const int rowsAtLoss = rowsIn(path);

    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QVERIFY(fixture.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= rowsAtLoss + 3, 5000);
    QVERIFY(recording());
    QTRY_VERIFY_WITH_TIMEOUT(rateLabel()->text().contains(QLatin1String("samples/s")), 3000);
    pressRecord();

    const Recording file = readRecording(path);
    QCOMPARE(file.gapLines.size(), 1);
    QVERIFY2(file.gapLines.first().contains(QLatin1String("link lost")), qPrintable(file.gapLines.first()));
    QVERIFY(file.gapsAfterRow.first() >= 3);
    QVERIFY(file.rows.size() - file.gapsAfterRow.first() >= 3);
    QVERIFY(endsWithCompleteLine(file.raw));
}

// "Stop" under "Read Data" stops the status read, and with it the rows of a
// recording at the status rate: the file says so instead of going quiet.
void TestRecord::stoppedStatusReadingIsAGap()
{
    const QString path = fixture.filePath(QStringLiteral("reading.csv"));
    QVERIFY(startRecording(path));
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 2, 5000);
    button(fixture.window(), "btnChartRead")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!readRecording(path).gapLines.isEmpty(), 3000);
    QVERIFY(rateLabel()->text().contains(QLatin1String("status reading stopped")));
    const int rowsAtStop = rowsIn(path);
    button(fixture.window(), "btnChartRead")->click();
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= rowsAtStop + 2, 5000);
    pressRecord();
    const Recording file = readRecording(path);
    QCOMPARE(file.gapLines.size(), 1);
    QVERIFY2(file.gapLines.first().contains(QLatin1String("status reading stopped")),
             qPrintable(file.gapLines.first()));
}

// At 9600 baud the status read fills most of its cycle: an enable read in
// front of each would make every other one late. The rows go without the
// enable word instead (an empty field) once a round trip has shown it.
void TestRecord::slowLineKeepsTheStatusRows()
{
    SimDrive line({ QStringLiteral("--rtu"), QStringLiteral("pty"), QStringLiteral("--line-baud"),
                    QStringLiteral("9600") });
    QVERIFY(line.start());
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 5000);
    QVERIFY(PanelFixture::threadEnded());
    fillSettings(fixture.window(), RTU, line.rtuPath());
    QVERIFY(fixture.connect());
    QTRY_VERIFY_WITH_TIMEOUT(line.requests().contains(QStringLiteral("03:0x0700:48:1")), 10000);

    const QString path = fixture.filePath(QStringLiteral("slow.csv"));
    QVERIFY(startRecording(path));
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 6, 10000);
    pressRecord();
    const Recording file = readRecording(path);
    // A status read already queued when the recording started brings no
    // round trip to judge by; the one after it does.
    for (int row = 2; row < file.rows.size(); ++row)
        QVERIFY2(file.field(row, QStringLiteral("enable")).isEmpty(),
                 qPrintable(file.rows.at(row).join(',')));
    QVERIFY(line.requests().filter(QStringLiteral("03:0x0100:1:")).size() <= 2);
}

// Rows are not held back for a flush that a closed window would never do.
void TestRecord::closingTheWindowKeepsEveryRow()
{
    const QString path = fixture.filePath(QStringLiteral("closing.csv"));
    QVERIFY(startRecording(path));
    QTRY_VERIFY_WITH_TIMEOUT(rowsIn(path) >= 1, 5000);
    fixture.drive().ok(QStringLiteral("requests clear"));
    const int rowsBefore = rowsIn(path);
    QTest::qWait(500);
    const int servedBeforeClose = statusReadsServed();
    QVERIFY(fixture.close());
    const Recording file = readRecording(path);
    QVERIFY(endsWithCompleteLine(file.raw));
    // Every status read answered before the close is a row, but the last one,
    // whose answer may still have been on its way.
    QVERIFY2(file.rows.size() >= rowsBefore + servedBeforeClose - 1,
             qPrintable(QStringLiteral("%1 rows, %2 before, %3 reads")
                            .arg(file.rows.size())
                            .arg(rowsBefore)
                            .arg(servedBeforeClose)));
}

QTEST_MAIN(TestRecord)
#include "tst_record.moc"
