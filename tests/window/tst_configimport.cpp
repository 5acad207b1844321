// Import as the operator runs it: a file chosen in the open dialog, the
// drive read, the compare dialog, the write and its read-back, against the
// simulated drive; and the same file and drive through clampctl.
#include "../clampctl/clampctlrun.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "configcomparedialog.h"
#include "connectedwindow.h"
#include "flashgate.h"
#include "framelessmessagebox.h"
#include "panelfixture.h"
#include "parametertable.h"
#include "registermap.h"
#include "simdrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>

using namespace PanelFixture;
using Column = ConfigCompareDialog::Column;

namespace {

using Step = std::function<void(QWidget *)>;

// Runs configuration import through the main window against the simulated drive, and once through
// clampctl on the same file and drive. runImport presses Import, types a path into the open
// dialog, and hands the compare dialog to each test's check; rowOf, cell, visibleKeys, tickedKeys
// and shownCounts read that dialog, and writeAndWait drives its Write. initTestCase exports a
// baseline file once. init then puts the baseline back on the drive and clears its request log, so
// each test starts from a drive equal to the file and changes only the registers it puts.
// writesSeen filters that log to write requests, which is how tests show what was written.
Step pressInDialog(const char *name)
{
    return [name](QWidget *dialog) {
        button(dialog, name)->click();
    };
}

// Types the path into a file dialog's name field, as a person would, and accepts.
void typePath(QFileDialog *dialog, const QString &path)
{
    // keyClicks sends each character as a key event into the name field, as an operator's typing
    // would; a dialog without that field falls back to selectFile.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name) {
        name->clear();
        QTest::keyClicks(name, path);
    } else {
        dialog->selectFile(path);
    }
    // The static_cast still calls the virtual accept, so QFileDialog::accept checks the typed
    // name.
    static_cast<QDialog *>(dialog)->accept();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The result is true only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file with the words of key replaced; address too when given.
QByteArray withEntry(const QByteArray &text, const QString &key, const QJsonArray &words, int address = -1)
{
    // Every region holding key is changed. For example withEntry(file, "I", [5000]) keeps I's
    // address and replaces its words with [5000], while a non-negative address also moves the
    // entry.
    QJsonObject root = QJsonDocument::fromJson(text).object();
    for (const QString &region : root.keys()) {
        QJsonObject members = root.value(region).toObject();
        if (!members.contains(key))
            continue;
        const QJsonArray entry = members.value(key).toArray();
        members.insert(key, QJsonArray({ address < 0 ? entry.at(0).toInt() : address, words }));
        root.insert(region, members);
    }
    // The rebuilt document comes out of toJson, so its keys are in sorted order whatever the
    // input's order was.
    return QJsonDocument(root).toJson();
}

// compared records whether the compare dialog opened; boxText and boxDetail hold the text and
// informative text of the last message box seen.
struct ImportRun
{
    bool compared = false;
    QString boxText;
    QString boxDetail;
};

// The name column of every row is read. A key that is absent gives -1, for which cell returns "(no
// row)".
int rowOf(QTableWidget *table, const QString &key)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, Column::NameColumn)->text() == key)
            return row;
    }
    return -1;
}

QString cell(ConfigCompareDialog *dialog, const QString &key, int column)
{
    auto *table = child<QTableWidget>(dialog, "tableCompare");
    const int row = rowOf(table, key);
    return row < 0 ? QStringLiteral("(no row)") : table->item(row, column)->text();
}

// Rows are tested in table order and hidden rows are included, so the filters decide what counts.
QStringList keysWhere(ConfigCompareDialog *dialog, const std::function<bool(QTableWidget *, int)> &test)
{
    auto *table = child<QTableWidget>(dialog, "tableCompare");
    QStringList keys;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (test(table, row))
            keys << table->item(row, Column::NameColumn)->text();
    }
    return keys;
}

QStringList visibleKeys(ConfigCompareDialog *dialog)
{
    return keysWhere(dialog, [](QTableWidget *table, int row) { return !table->isRowHidden(row); });
}

QStringList tickedKeys(ConfigCompareDialog *dialog)
{
    return keysWhere(dialog, [](QTableWidget *table, int row) {
        // A row counts as ticked when its check column is fully checked.
        return table->item(row, Column::CheckColumn)->checkState() == Qt::Checked;
    });
}

// Presses Write and waits until the dialog lets the operator go again.
bool writeAndWait(ConfigCompareDialog *dialog, int timeoutMs = 20000)
{
    // A disabled Write returns false without clicking, so a test that expects a write fails its
    // QVERIFY instead of waiting.
    auto *write = child<QPushButton>(dialog, "btnCompareWrite");
    if (!write->isEnabled())
        return false;
    QTest::mouseClick(write, Qt::LeftButton);
    // Close becomes enabled again once the write has ended; qWaitFor keeps events running
    // meanwhile so the write can progress.
    return QTest::qWaitFor([&] { return child<QPushButton>(dialog, "btnCompareClose")->isEnabled(); },
                           timeoutMs);
}

// The numbers of the counts line at the top, in order.
QList<int> shownCounts(ConfigCompareDialog *dialog)
{
    QList<int> numbers;
    const QStringList parts
        = child<QLabel>(dialog, "labelCompareCounts")->text().split(QStringLiteral(" · "));
    for (const QString &part : parts)
        numbers << part.section(QLatin1Char(':'), -1).trimmed().toInt();
    return numbers;
}

// Picks an entry of "Compare with" as a click in its list would.
void chooseSide(ConfigCompareDialog *dialog, int index)
{
    auto *combo = child<QComboBox>(dialog, "cBoxCompareWith");
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which otherwise comes only from the user, so the
    // signal is invoked to reach the dialog's handler.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

} // namespace

class TestConfigImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void importShowsTheChangesAndWritesThem();
    void onlyTickedRowsAreWritten();
    void windowAndClampctlGiveTheSameCounts();
    void fileOfAnotherModelWarns();
    void fileWithoutAboutImports();
    void otherFileAndFactoryAreOnlyShown();
    void refusedFileIsNamed_data();
    void refusedFileIsNamed();
    void unreadableDriveShowsNoDialog();
    void backupBeforeUpdateIsRestoredAfter();
    void failureMidWriteLeavesAccurateRows_data();
    void failureMidWriteLeavesAccurateRows();

private:
    // Presses Import on the System tab, types the path into the file dialog
    // and hands the compare dialog to inspect; it is closed afterwards.
    ImportRun runImport(const QString &path, const std::function<void(ConfigCompareDialog *)> &inspect);
    void putBaseline();
    QStringList writesSeen();

    // One connected window serves all slots, and baseline is the file exported in initTestCase.
    ConnectedWindow fixture;
    QString baseline;
};

void TestConfigImport::initTestCase()
{
    QVERIFY(fixture.startOpenAndConnect());
    QVERIFY(fixture.waitForConnectReads());
    baseline = fixture.filePath(QStringLiteral("baseline.cfg"));
    // The selection and the preview are accepted as they stand, so the baseline holds every
    // default region.
    const int used = answerDialogsDuring({ pressInDialog("btnOk"), pressInDialog("btnOk"),
                                           [this](QWidget *dialog) {
                                               typePath(qobject_cast<QFileDialog *>(dialog), baseline);
                                           } },
                                         [this] { button(fixture.window(), "btnConfigExport")->click(); });
    QCOMPARE(used, 3);
    QVERIFY(QFile::exists(baseline));
}

void TestConfigImport::init()
{
    // Putting the baseline back undoes whatever the previous test wrote, so each test's
    // differences come only from its own puts.
    putBaseline();
    // Clearing the log makes writesSeen see only this test's requests.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
}

void TestConfigImport::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestConfigImport::putBaseline()
{
    QList<ConfigFileEntry> entries;
    QString why;
    // On failure why holds the reason, which is printed.
    QVERIFY2(ConfigFile::read(baseline, entries, why), qPrintable(why));
    for (const ConfigFileEntry &entry : entries) {
        QStringList words;
        for (quint16 word : entry.words)
            words << QString::number(word);
        // Each entry becomes one put of its address followed by all its words.
        QVERIFY(fixture.drive().ok(QStringLiteral("put %1 %2").arg(entry.address).arg(words.join(' '))));
    }
}

QStringList TestConfigImport::writesSeen()
{
    QStringList writes;
    for (const QString &request : fixture.drive().requests()) {
        // Requests beginning with 10:, 06: or 17: are counted as writes; reads such as 03: are
        // left out.
        if (request.startsWith(QLatin1String("10:")) || request.startsWith(QLatin1String("06:"))
            || request.startsWith(QLatin1String("17:")))
            writes << request;
    }
    return writes;
}

ImportRun TestConfigImport::runImport(const QString &path,
                                      const std::function<void(ConfigCompareDialog *)> &inspect)
{
    ImportRun run;
    bool finished = false;
    int nextPath = 0;
    QList<QPointer<QWidget>> handled;
    QTimer watcher;
    watcher.setInterval(20);
    // dialog exec() runs its own event loop, so the code after the click resumes only when the
    // dialogs close. Polling every 20 ms from a timer answers each modal dialog as it appears.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // handled keeps a dialog that is still closing from being answered twice; QPointer entries
        // become null once a dialog is deleted.
        if (!modal || !modal->isVisible() || handled.contains(modal))
            return;
        handled << modal;
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            // Only the first file dialog gets the path, and any later one is rejected.
            if (nextPath++ == 0)
                typePath(files, path);
            else
                files->reject();
        } else if (auto *box = qobject_cast<FramelessMessageBox *>(modal)) {
            run.boxText = box->text();
            run.boxDetail = box->informativeText();
            box->reject();
            // A message box ends the run only if no compare dialog came before it; a box during or
            // after comparing leaves the ending to the compare branch.
            finished = finished || !run.compared;
        } else if (auto *compare = qobject_cast<ConfigCompareDialog *>(modal)) {
            run.compared = true;
            // While inspect runs, this timer cannot fire again, so a dialog that inspect opens is
            // not answered by the watcher.
            inspect(compare);
            // A check may already have closed the dialog, so Close is pressed only if it is still
            // shown.
            if (compare->isVisible())
                QTest::mouseClick(child<QPushButton>(compare, "btnCompareClose"), Qt::LeftButton);
            finished = true;
        }
    });
    watcher.start();
    QWidget *import = button(fixture.window(), "btnConfigImport");
    // The System tab, where the Config Manager is.
    for (QWidget *page = import; page; page = page->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(
                page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(page);
    }
    if (!QTest::qWaitFor([&] { return import->isVisible(); }, 5000))
        qWarning("Import is not shown");
    // The page just shown lays itself out in the next round of events.
    QTest::qWait(50);
    QTest::mouseClick(import, Qt::LeftButton);
    // A run that ends in neither a compare dialog nor a message only warns, with enough state to
    // see where it stopped; the test's own checks then fail.
    if (!QTest::qWaitFor([&] { return finished; }, 60000))
        qWarning() << "Import never ended in a dialog or a message:" << nextPath
                   << fixture.window()->statusBar()->currentMessage() << QApplication::activeModalWidget();
    watcher.stop();
    return run;
}

void TestConfigImport::importShowsTheChangesAndWritesThem()
{
    // The baseline holds P 120 and D 2, so these two puts make exactly two changed rows.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0202 7")));

    const ImportRun run = runImport(baseline, [&](ConfigCompareDialog *dialog) {
        // The first number on the counts line is the changed count, 2 here.
        QCOMPARE(shownCounts(dialog).value(0), 2);
        QCOMPARE(dialog->compare().count(ConfigCompare::Status::Changed), 2);
        QVERIFY(child<QLabel>(dialog, "labelIdentityWarning")->isHidden());
        // Changed only, by default: the two rows, both ticked, the difference in bold.
        QCOMPARE(visibleKeys(dialog), QStringList({ "P", "D" }));
        QCOMPARE(tickedKeys(dialog), QStringList({ "P", "D" }));
        QCOMPARE(cell(dialog, "P", Column::OtherColumn), QStringLiteral("300"));
        QCOMPARE(cell(dialog, "P", Column::FileColumn), QStringLiteral("120"));
        auto *table = child<QTableWidget>(dialog, "tableCompare");
        QVERIFY(table->item(rowOf(table, "P"), Column::FileColumn)->font().bold());
        QVERIFY(!table->item(rowOf(table, "I"), Column::FileColumn)->font().bold());

        // Every row without the filter; the search finds a key or a group.
        QTest::mouseClick(child<QCheckBox>(dialog, "checkBoxChangedOnly"), Qt::LeftButton);
        // With the filter off every row of the comparison is shown.
        QCOMPARE(visibleKeys(dialog).size(), dialog->compare().rows().size());
        // The search is not case-sensitive: "uimi" leaves only Uimin.
        QTest::keyClicks(child<QLineEdit>(dialog, "lEditCompareSearch"), QStringLiteral("uimi"));
        QCOMPARE(visibleKeys(dialog), QStringList({ "Uimin" }));
        child<QLineEdit>(dialog, "lEditCompareSearch")->clear();
        QTest::keyClicks(child<QLineEdit>(dialog, "lEditCompareSearch"),
                         ConfigCompare::groupName(Parameters::Group::Pid));
        QVERIFY(visibleKeys(dialog).contains(QStringLiteral("I")));

        // Only the two ticked rows are written.
        QVERIFY(writeAndWait(dialog));
        QCOMPARE(cell(dialog, "P", Column::StatusColumn), QStringLiteral("Written and verified"));
        QCOMPARE(cell(dialog, "D", Column::StatusColumn), QStringLiteral("Written and verified"));
        QCOMPARE(child<QLabel>(dialog, "labelCompareSummary")->text(),
                 QStringLiteral("All 2 values written and verified."));
        // Once everything is written and verified there is nothing left to write, so Write stays
        // disabled.
        QVERIFY(!child<QPushButton>(dialog, "btnCompareWrite")->isEnabled());
        QVERIFY(dialog->isVisible());
    });
    QVERIFY(run.compared);
    // P and D are back at 120 and 2, and I, never changed, stays 15.
    QCOMPARE(fixture.drive().get(RegisterMap::PidP, 3), QList<int>({ 120, 15, 2 }));
    // There are exactly two single-register writes, one per changed row, and none for I.
    QCOMPARE(writesSeen(), QStringList({ "10:0x0200:1:1", "10:0x0202:1:1" }));
    // The PID page reads what the drive now holds.
    const RegisterMap::Block pid = Parameters::blockOf(Parameters::Group::Pid).read;
    // The address is printed as four hex digits, for example 0x0200, followed by the block's
    // count.
    QTRY_VERIFY(fixture.drive().requests().contains(
        QStringLiteral("03:0x%1:%2:1").arg(pid.address, 4, 16, QLatin1Char('0')).arg(pid.count)));
}

void TestConfigImport::onlyTickedRowsAreWritten()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300 30 7")));
    const ImportRun run = runImport(baseline, [&](ConfigCompareDialog *dialog) {
        auto *table = child<QTableWidget>(dialog, "tableCompare");
        // Space on the current cell of the check column toggles that row's tick.
        const auto pressSpaceOn = [&](const QString &key) {
            table->setCurrentCell(rowOf(table, key), Column::CheckColumn);
            QTest::keyClick(table, Qt::Key_Space);
        };
        pressSpaceOn("I");
        QCOMPARE(tickedKeys(dialog), QStringList({ "P", "D" }));
        // A row the drive already holds cannot be ticked.
        QTest::mouseClick(child<QCheckBox>(dialog, "checkBoxChangedOnly"), Qt::LeftButton);
        pressSpaceOn("Uimin");
        QCOMPARE(tickedKeys(dialog), QStringList({ "P", "D" }));
        QVERIFY(writeAndWait(dialog));
        QCOMPARE(cell(dialog, "I", Column::StatusColumn), QStringLiteral("Changed"));
        QCOMPARE(cell(dialog, "D", Column::StatusColumn), QStringLiteral("Written and verified"));
    });
    QVERIFY(run.compared);
    QCOMPARE(writesSeen(), QStringList({ "10:0x0200:1:1", "10:0x0202:1:1" }));
    QCOMPARE(fixture.drive().get(RegisterMap::PidP, 3), QList<int>({ 120, 30, 2 }));
}

void TestConfigImport::windowAndClampctlGiveTheSameCounts()
{
    // Changed on the drive, and a value the table refuses.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));
    const QString path = fixture.filePath(QStringLiteral("out-of-range.cfg"));
    QVERIFY(writeAll(path, withEntry(readAll(baseline), "I", QJsonArray({ 5000 }))));

    QList<int> window;
    QString refusals;
    const ImportRun run = runImport(path, [&](ConfigCompareDialog *dialog) {
        window = shownCounts(dialog);
        refusals = child<QLabel>(dialog, "labelCompareRefusals")->text();
        // Any refusal keeps Write disabled, so nothing is written.
        QVERIFY(!child<QPushButton>(dialog, "btnCompareWrite")->isEnabled());
    });
    QVERIFY(run.compared);
    // The refusal names the key, its address in hex and the allowed range.
    QVERIFY2(refusals.contains(QStringLiteral("I (0x0201): 5000 is outside 0..1000")), qPrintable(refusals));
    QVERIFY(writesSeen().isEmpty());

    // clampctl runs a dry-run restore against the same simulated drive over TCP and reports in
    // JSON.
    const ClampCtlRun clampctl
        = ClampCtlRun::start({ "restore", path, "--dry-run", "--json", "--tcp",
                               QStringLiteral("127.0.0.1:%1").arg(fixture.drive().tcpPort()) });
    // The counts are read from the first unit's entry.
    const QJsonObject counts
        = clampctl.json().value("units").toArray().at(0).toObject().value("counts").toObject();
    // An empty object means clampctl did not report, and its output is printed.
    QVERIFY2(!counts.isEmpty(), clampctl.out + clampctl.err);
    // The order matches the window's counts line: changed, unchanged, read-only, not on drive, out
    // of range.
    const QList<int> tool = { counts.value("changed").toInt(), counts.value("unchanged").toInt(),
                              counts.value("readOnly").toInt(), counts.value("notOnDrive").toInt(),
                              counts.value("outOfRange").toInt() };
    QCOMPARE(window, tool);
    QCOMPARE(tool.at(0), 1);
    QCOMPARE(tool.at(4), 1);
}

void TestConfigImport::fileOfAnotherModelWarns()
{
    const QString path = fixture.filePath(QStringLiteral("other-model.cfg"));
    QJsonArray words;
    // The model text is encoded into the same number of words the drive's Product Model field
    // holds.
    for (int word : Parameters::encodeText(QStringLiteral("MX-9"), RegisterMap::ProductModelWords))
        words << word;
    // The file now claims MX-9 while the drive holds MA-2, and P also differs.
    QVERIFY(writeAll(path, withEntry(readAll(baseline), "Product Model", words)));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));

    const ImportRun run = runImport(path, [&](ConfigCompareDialog *dialog) {
        auto *banner = child<QLabel>(dialog, "labelIdentityWarning");
        QVERIFY(banner->isVisible());
        QVERIFY2(banner->text().contains(QStringLiteral("\"MX-9\""))
                     && banner->text().contains(QStringLiteral("\"MA-2\"")),
                 qPrintable(banner->text()));
        // The model is shown, not ticked; the operator may still choose it.
        QCOMPARE(tickedKeys(dialog), QStringList({ "P" }));
        QVERIFY(visibleKeys(dialog).contains(QStringLiteral("Product Model")));
        auto *table = child<QTableWidget>(dialog, "tableCompare");
        QVERIFY(table->item(rowOf(table, "Product Model"), Column::CheckColumn)->flags()
                & Qt::ItemIsUserCheckable);
    });
    QVERIFY(run.compared);
    // Nothing is written, since Write is never pressed.
    QVERIFY(writesSeen().isEmpty());
}

void TestConfigImport::fileWithoutAboutImports()
{
    // A file without About must still import.
    QJsonObject root = QJsonDocument::fromJson(readAll(baseline)).object();
    QVERIFY(root.contains("About"));
    root.remove("About");
    const QString path = fixture.filePath(QStringLiteral("old-format.cfg"));
    QVERIFY(writeAll(path, QJsonDocument(root).toJson()));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0201 30")));

    const ImportRun run = runImport(path, [&](ConfigCompareDialog *dialog) {
        QCOMPARE(tickedKeys(dialog), QStringList({ "I" }));
        QVERIFY(writeAndWait(dialog));
        QCOMPARE(cell(dialog, "I", Column::StatusColumn), QStringLiteral("Written and verified"));
    });
    QVERIFY(run.compared);
    QCOMPARE(fixture.drive().get(RegisterMap::PidI), QList<int>({ 15 }));
}

void TestConfigImport::otherFileAndFactoryAreOnlyShown()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));
    const QString second = fixture.filePath(QStringLiteral("second.cfg"));
    // The second file differs from the baseline only in D, which is 9 instead of 2.
    QVERIFY(writeAll(second, withEntry(readAll(baseline), "D", QJsonArray({ 9 }))));
    const QString drivesOwn = QStringLiteral("300");

    const ImportRun run = runImport(baseline, [&](ConfigCompareDialog *dialog) {
        // A file dialog opened from in here would wait for a watcher that is busy here.
        dialog->setFileChooser([&](QWidget *) { return second; });
        auto *table = child<QTableWidget>(dialog, "tableCompare");
        auto *write = child<QPushButton>(dialog, "btnCompareWrite");
        QCOMPARE(cell(dialog, "P", Column::OtherColumn), drivesOwn);

        // Index 2 compares the file with the factory values. It is for viewing only, so nothing is
        // ticked and Write stays disabled.
        chooseSide(dialog, 2);
        QCOMPARE(dialog->side(), ConfigCompareDialog::Side::Factory);
        QCOMPARE(table->horizontalHeaderItem(Column::OtherColumn)->text(), QStringLiteral("Factory"));
        QCOMPARE(cell(dialog, "P", Column::OtherColumn), QStringLiteral("120"));
        QVERIFY(!write->isEnabled());
        QVERIFY(tickedKeys(dialog).isEmpty());

        // Index 1 compares with the second file, where only D differs.
        chooseSide(dialog, 1);
        QCOMPARE(dialog->side(), ConfigCompareDialog::Side::OtherFile);
        QCOMPARE(table->horizontalHeaderItem(Column::OtherColumn)->text(), QStringLiteral("Other file"));
        QCOMPARE(visibleKeys(dialog), QStringList({ "D" }));
        QCOMPARE(cell(dialog, "D", Column::OtherColumn), QStringLiteral("9"));
        QVERIFY(!write->isEnabled());

        // Back to the drive, with its ticks as they were.
        chooseSide(dialog, 0);
        QCOMPARE(table->horizontalHeaderItem(Column::OtherColumn)->text(), QStringLiteral("Drive"));
        // Returning to the drive brings back P's tick and enables Write again.
        QCOMPARE(tickedKeys(dialog), QStringList({ "P" }));
        QVERIFY(write->isEnabled());
    });
    QVERIFY(run.compared);
    QVERIFY(writesSeen().isEmpty());
}

void TestConfigImport::refusedFileIsNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    const QByteArray file = readAll(baseline);
    QTest::newRow("not a configuration") << QByteArray("P=120\nI=15\n") << "not a configuration file";
    // P is moved to I's address, so the file is refused and P and its region are named.
    QTest::newRow("key at another address")
        << withEntry(file, "P", QJsonArray({ 120 }), RegisterMap::PidI) << "'P' in 'Region 2'";
    QByteArray twice = file;
    // A second P entry is written in front of every "I": key in the exported text, which gives a
    // duplicate key.
    twice.replace("\"I\":", "\"P\": [512, [120]],\n        \"I\":");
    QTest::newRow("duplicate key") << twice << "'P' appears twice";
    // Half of the file is not valid JSON.
    QTest::newRow("truncated") << file.left(file.size() / 2) << "truncated";
}

void TestConfigImport::refusedFileIsNamed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const QString path = fixture.filePath(QStringLiteral("refused.cfg"));
    QVERIFY(writeAll(path, text));
    // P is set to 300, so any write of the file's 120 would show in the final check.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));

    const ImportRun run
        = runImport(path, [](ConfigCompareDialog *) { QFAIL("a refused file was compared"); });
    QVERIFY(!run.compared);
    QCOMPARE(run.boxText, QStringLiteral("The file was not imported; nothing was written."));
    QVERIFY2(run.boxDetail.startsWith(path + QStringLiteral(": ")) && run.boxDetail.contains(problem),
             qPrintable(run.boxDetail));
    // Not even the drive was read for it.
    QTest::qWait(200);
    // The log must hold neither a 10-word read at 0x0804 nor any write.
    for (const QString &request : fixture.drive().requests())
        QVERIFY2(!request.contains(QLatin1String("0x0804:10")) && !request.startsWith(QLatin1String("10:")),
                 qPrintable(request));
    // P keeps the value put before the import.
    QCOMPARE(fixture.drive().get(RegisterMap::PidP), QList<int>({ 300 }));
}

void TestConfigImport::unreadableDriveShowsNoDialog()
{
    // The drive answers requests at 0x0804 with an exception until the fault is cleared below.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0804 0x0804")));
    const ImportRun run
        = runImport(baseline, [](ConfigCompareDialog *) { QFAIL("a drive that was not read was compared"); });
    // The fault is cleared right after the run, before any check that could return early, so later
    // tests see a working drive.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QVERIFY(!run.compared);
    QCOMPARE(run.boxText,
             QStringLiteral("The drive's configuration could not be read; nothing was compared."));
    QVERIFY2(run.boxDetail.contains(QStringLiteral("0x0804")), qPrintable(run.boxDetail));
    QVERIFY(writesSeen().isEmpty());
    // A failed read must not drop the connection.
    QVERIFY(connected(fixture.window()));
}

void TestConfigImport::failureMidWriteLeavesAccurateRows_data()
{
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("secondRow");
    QTest::addColumn<QString>("why");
    QTest::newRow("the drive refuses the second") << false << "Written and verified"
                                                  << "Write failed"
                                                  << "Stopped at I: The drive refused the value at 0x0201";
    // Whether the drive took a write that got no answer cannot be known.
    QTest::newRow("the drive stops answering") << true << "Written, not verified"
                                               << "No answer, may have been written"
                                               << "link to the drive was lost";
}

void TestConfigImport::failureMidWriteLeavesAccurateRows()
{
    QFETCH(bool, linkLost);
    QFETCH(QString, firstRow);
    QFETCH(QString, secondRow);
    QFETCH(QString, why);
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300 30 7")));
    // hook owns the connection, which ends with it when this function returns, so later tests are
    // not watched.
    QObject hook;
    int queued = 0;
    if (linkLost) {
        // Once P's write and the read behind it are served, and before the
        // window may queue the next write, the drive falls silent.
        connect(
            CommunicationThread::getCommunicationThreadHandler(), &CommunicationThread::requestQueuedSignal,
            &hook,
            [&](QObject *, int address, int count) {
                // queued counts P's single-register requests; the second one is the read-back
                // after P's write.
                if (address != RegisterMap::PidP || count != 1 || ++queued != 2)
                    return;
                // Without letting events run: the window must not go on meanwhile.
                QDeadlineTimer deadline(5000);
                while (!fixture.drive().requests().contains(QStringLiteral("03:0x0200:1:1"))
                       && !deadline.hasExpired())
                    QThread::msleep(5);
                QVERIFY(fixture.drive().ok(QStringLiteral("fault noreply")));
            },
            Qt::DirectConnection);
    } else {
        // Writes at 0x0201, which is I, are answered with an exception.
        QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 4 0x0201 0x0201 writes")));
    }

    QString summary;
    const ImportRun run = runImport(baseline, [&](ConfigCompareDialog *dialog) {
        QCOMPARE(tickedKeys(dialog), QStringList({ "P", "I", "D" }));
        // Losing the link waits for the drive to stop answering, so the timeout is longer.
        QVERIFY(writeAndWait(dialog, 60000));
        QVERIFY(dialog->isVisible());
        QCOMPARE(cell(dialog, "P", Column::StatusColumn), firstRow);
        QCOMPARE(cell(dialog, "I", Column::StatusColumn), secondRow);
        // Once the write stops at I, D is never tried.
        QCOMPARE(cell(dialog, "D", Column::StatusColumn), QStringLiteral("Not attempted"));
        summary = child<QLabel>(dialog, "labelCompareSummary")->text();
    });
    QVERIFY(run.compared);
    QVERIFY2(summary.contains(why), qPrintable(summary));
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QCOMPARE(fixture.drive().get(RegisterMap::PidP, 3), QList<int>({ 120, 30, 7 }));
    if (linkLost) {
        // Losing the link disconnects the window, so it is connected again for the tests that
        // follow.
        QTRY_VERIFY(!connected(fixture.window()));
        QVERIFY(fixture.connect());
        QVERIFY(fixture.waitForConnectReads());
    }
}

void TestConfigImport::backupBeforeUpdateIsRestoredAfter()
{
    // The export folder must be set before the update offers a backup there.
    QVERIFY(fixture.enterFolder());
    // The window's words of the PID block are the drive's: the backup holds P 120.
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), 0x0200, 16));
    QString offered;
    const int answered
        = answerDialogsDuring({ [&](QWidget *box) {
                                  offered = qobject_cast<FramelessMessageBox *>(box)->text();
                                  button(box, "btnYes")->click();
                              } },
                              [this] { button(fixture.window(), "btnFlashgateShow")->click(); });
    QCOMPARE(answered, 1);
    QCOMPARE(offered, QStringLiteral("Back up the drive's configuration before the update?"));
    // Exactly one backup file matching the pattern is expected in the folder.
    const QStringList backups = QDir(fixture.folderPath()).entryList({ "*-unit1-*.cfg" }, QDir::Files);
    QCOMPARE(backups.size(), 1);
    const QString backup = fixture.filePath(backups.first());
    // The status bar ends with the backup's path.
    QVERIFY(fixture.window()->statusBar()->currentMessage().endsWith(backup));

    // The new firmware came up with other values.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 300")));
    // The updater is found among the window's children.
    auto *updater = fixture.window()->findChild<Flashgate *>();
    QVERIFY(updater);
    QString restoreDetail;
    bool compared = false;
    // The restore question is answered Yes, and then the compare dialog shows only P and writes it
    // back.
    answerDialogsDuring({ [&](QWidget *box) {
                             restoreDetail = qobject_cast<FramelessMessageBox *>(box)->informativeText();
                             button(box, "btnYes")->click();
                         },
                          [&](QWidget *dialog) {
                              auto *compare = qobject_cast<ConfigCompareDialog *>(dialog);
                              QVERIFY(compare);
                              compared = true;
                              QCOMPARE(visibleKeys(compare), QStringList({ "P" }));
                              QCOMPARE(cell(compare, "P", Column::OtherColumn), QStringLiteral("300"));
                              QCOMPARE(cell(compare, "P", Column::FileColumn), QStringLiteral("120"));
                              QVERIFY(writeAndWait(compare));
                              QTest::mouseClick(child<QPushButton>(compare, "btnCompareClose"),
                                                Qt::LeftButton);
                          } },
                        [&] {
                            // Closing the updater leads to the restore question. waitFor keeps
                            // events running inside the action so both dialogs can be answered.
                            updater->close();
                            waitFor([&] { return compared; }, 20000);
                        });
    // The detail names the backup being restored.
    QVERIFY(restoreDetail.startsWith(QStringLiteral("Backup: ") + backup));
    QVERIFY(compared);
    // P is back at the backed-up 120.
    QCOMPARE(fixture.drive().get(0x0200).first(), 120);
    // The backup is removed so that a later run finds exactly one match again.
    QVERIFY(QFile::remove(backup));
}

QTEST_MAIN(TestConfigImport)
#include "tst_configimport.moc"
