// The "Multi Position" tab against the simulated drive as a real process: the
// point table's edits, "Teach" and "Go", the program settings and page, the
// run data, "Run" and "Stop", and the Function column kept over the table.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "axopointteachdialog.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "axotablemodel.h"
#include "axotableview.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace PanelFixture;

namespace {

// Stroke 1.50 .. 42.50 mm.
constexpr int StrokeMin = 150;
constexpr int StrokeMax = 4250;

// An address as the drive's request log writes it.
QString logged(int address)
{
    // Pads to four hex digits and uppercases them while the "0x" prefix stays lowercase, so 0x10F
    // becomes "0x010F", matching the drive's log.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

QString pointAddress(int row)
{
    // Each point occupies seven words starting at 0x0119: a zero word and the position, then
    // speed, force, acc, dec and wait, as the writes in the tests lay them out. Row 3, for
    // example, is 0x0119 + 21 = 0x012E.
    return logged(0x0119 + 7 * row);
}

} // namespace

class TestMultiPos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs these slots in the order they are declared, so the two tests that need the
    // window as built, before any connect or language change, must stay first; init() skips its
    // connect for exactly these two names.
    void functionHeaderPaddedUntilLanguageChange();
    void positionEditorFollowsTheStroke();
    void numberEditorRanges_data();
    void numberEditorRanges();
    void editedPositionWrittenAndEveryRowReread();
    void typedPastTheRangeWritesTheLimit_data();
    void typedPastTheRangeWritesTheLimit();
    void commentStaysLocalAndSurvivesDisconnect();
    void goMovesToTheRowWithoutItsWait();
    void teachShowsTheMotionCommandClamped();
    void teachCancelledWritesNothing();
    void teachTakesTypedValuesPastTheLimits();
    void settingsShowNamesAndNumbers_data();
    void settingsShowNamesAndNumbers();
    void runModeChoosesThePage_data();
    void runModeChoosesThePage();
    void runDataFollowTheStatusRead();
    void runAndStopDriveTheProgram();
    void runAndStopDoNothingWhileDisconnected();
    void keyboardKeepsTheCellLeftOfTheFunctionColumn();
    void functionColumnLinesUpWhenScrolled();

private:
    // Every check compares the drive's request log against an exact list, so the log passes
    // through withoutStatusReads before it is compared.
    QStringList commands() { return withoutStatusReads(fixture.drive().requests()); }
    AXOTableView *table() { return child<AXOTableView>(fixture.window(), "pointTableView"); }
    QTableView *frozen() { return child<QTableView>(table(), "frozenView"); }
    // The text the operator sees in a cell.
    QString cellText(int row, int column)
    {
        // Text is taken through the column's own delegate and the table's locale, so numbers are
        // formatted the way the cell paints them, for example a position of 1234 shown as "12.34".
        const auto *delegate = qobject_cast<QStyledItemDelegate *>(table()->itemDelegateForColumn(column));
        return delegate->displayText(table()->model()->index(row, column).data(), table()->locale());
    }
    void connectWindow();
    void disconnectWindow();
    // A region-1 read of these registers, as a read-back would bring them.
    void readRegion1(int address, int count);
    QWidget *openEditor(int row, int column);
    QAbstractButton *rowButton(int row, AXOTableView::FUNCTION type);
    // Runs action; answer gets the teach dialog it opened.
    void withTeachDialog(const std::function<void()> &action,
                         const std::function<void(AXOPointTeachDialog *)> &answer);

    // The fixture is started once in initTestCase and holds the simulated drive and the open
    // window across all tests, so each test inherits the drive registers and window state the
    // previous one left.
    ConnectedWindow fixture;
};

void TestMultiPos::initTestCase()
{
    QVERIFY(fixture.start());
    // Writes four words from 0x0404: a zero word before each of StrokeMin and StrokeMax, the same
    // two-word form a point position uses. The position editor reads its range from these values
    // once connected.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0404 0 %1 0 %2").arg(StrokeMin).arg(StrokeMax)));
    QVERIFY(fixture.open([](AXOControlWindow *window) {
        // Later tests that resize the window restore this 1280x800 size so the tests after them
        // see the same layout.
        window->resize(1280, 800);
        child<QTabWidget>(window, "tabWidgetMain")->setCurrentIndex(1);
        child<QTabWidget>(window, "tabWidgetControl")
            ->setCurrentWidget(child<QWidget>(window, "tabMultiPos"));
    }));
}

void TestMultiPos::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestMultiPos::init()
{
    // Both named tests depend on running before the first connect, so they return before init()
    // connects the window or clears the log.
    if (QByteArray(QTest::currentTestFunction()) == "functionHeaderPaddedUntilLanguageChange"
        || QByteArray(QTest::currentTestFunction()) == "positionEditorFollowsTheStroke")
        return; // these start from the window as built
    if (!connected(fixture.window()))
        connectWindow();
    // Clearing the log here means each test's command lists hold only the requests that test
    // caused.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
}

void TestMultiPos::connectWindow()
{
    QVERIFY(fixture.connect());
    // The connect reads end with region 7; by then region 1 has been shown.
    QVERIFY(fixture.waitForConnectReads());
    // The extra 50 ms lets the queued signals that carry the last results reach the widgets before
    // the test looks at them.
    QTest::qWait(50);
}

void TestMultiPos::disconnectWindow()
{
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 3000);
    // threadEnded() must also hold, so a disconnect counts only once the communication thread has
    // stopped, not merely when the button state flips.
    QVERIFY(threadEnded());
}

void TestMultiPos::readRegion1(int address, int count)
{
    // Builds the log entry this read will produce. For example, address 0x010F with count 8
    // becomes "03:0x010F:8:1".
    const QString read = QStringLiteral("03:%1:%2:1").arg(logged(address)).arg(count);
    CommunicationThread::getCommunicationThreadHandler()->enqueueCommandInfoRead(nullptr, address, count);
    // The wait ends when the drive has seen the read; the result still has to travel back to the
    // window, hence the pause that follows.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.drive().requests().contains(read), 3000);
    QTest::qWait(50); // the result's queued signal
}

QWidget *TestMultiPos::openEditor(int row, int column)
{
    const QModelIndex index = table()->model()->index(row, column);
    table()->setCurrentIndex(index);
    table()->edit(index);
    // indexWidget returns the editor that edit() just opened. The result is null if the cell
    // opened no editor, which the callers catch with QVERIFY after their cast.
    return table()->indexWidget(index);
}

QAbstractButton *TestMultiPos::rowButton(int row, AXOTableView::FUNCTION type)
{
    // The row buttons sit as index widgets in the frozen overlay's Function column, not in the
    // main table. Each is recognised by its "type" and "index" properties rather than by its text,
    // which changes with the language.
    QWidget *cell = frozen()->indexWidget(frozen()->model()->index(row, AXOTableView::COLUMN_FUNCTION));
    for (QAbstractButton *candidate : cell->findChildren<QAbstractButton *>()) {
        if (candidate->property("type").toInt() == type && candidate->property("index").toInt() == row)
            return candidate;
    }
    return nullptr;
}

void TestMultiPos::withTeachDialog(const std::function<void()> &action,
                                   const std::function<void(AXOPointTeachDialog *)> &answer)
{
    // The timer polls every 20 ms and answers the dialog once it is visible. The seen flag stops a
    // second answer if the timer fires again before the dialog closes.
    bool seen = false;
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, [&] {
        auto *dialog = table()->findChild<AXOPointTeachDialog *>();
        if (seen || !dialog || !dialog->isVisible())
            return;
        seen = true;
        answer(dialog);
    });
    watcher.start();
    action();
    // This passes only if the dialog was found and answered before action() returned. The design
    // therefore relies on the click not returning while the dialog is open.
    QVERIFY(seen);
}

void TestMultiPos::functionHeaderPaddedUntilLanguageChange()
{
    QHeaderView *header = table()->horizontalHeader();
    // Before any language change the header holds "Function" padded with 12 spaces on each side.
    // After a language is applied, the plain text remains and the row buttons are retitled.
    const QString padding(12, QLatin1Char(' '));
    QCOMPARE(header->model()->headerData(7, Qt::Horizontal).toString(),
             padding + QStringLiteral("Function") + padding);

    auto *languages = child<QComboBox>(fixture.window(), "cBoxLanguage");
    // Picks the language entry whose item data is 1. Clicking the set button then rebuilds the
    // header and button texts checked below.
    languages->setCurrentIndex(languages->findData(1));
    button(fixture.window(), "btnLanguageSet")->click();
    QCOMPARE(header->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Function"));
    QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Position(mm)"));
    QCOMPARE(rowButton(0, AXOTableView::FUNCTION_TEACH)->text(), QStringLiteral("Teach"));
    QCOMPARE(rowButton(15, AXOTableView::FUNCTION_RUN)->text(), QStringLiteral("Go"));
}

void TestMultiPos::positionEditorFollowsTheStroke()
{
    auto *before = qobject_cast<QDoubleSpinBox *>(openEditor(0, 0));
    QVERIFY(before);
    // While disconnected, the position editor falls back to a 0 to 100 range with two decimals.
    QCOMPARE(before->minimum(), 0.0);
    QCOMPARE(before->maximum(), 100.0);
    QCOMPARE(before->decimals(), 2);
    QTest::keyClick(before, Qt::Key_Escape);

    connectWindow();
    auto *after = qobject_cast<QDoubleSpinBox *>(openEditor(0, 0));
    QVERIFY(after);
    // After connecting, the range comes from the stroke words written in initTestCase: 150/100 =
    // 1.50 mm to 4250/100 = 42.50 mm.
    QCOMPARE(after->minimum(), StrokeMin / 100.0);
    QCOMPARE(after->maximum(), StrokeMax / 100.0);
    QTest::keyClick(after, Qt::Key_Escape);
}

void TestMultiPos::numberEditorRanges_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("maximum");
    QTest::newRow("speed") << 1 << 100;
    QTest::newRow("force") << 2 << 100;
    QTest::newRow("acc") << 3 << 100;
    QTest::newRow("dec") << 4 << 100;
    QTest::newRow("wait") << 5 << 65535;
}

void TestMultiPos::numberEditorRanges()
{
    QFETCH(int, column);
    QFETCH(int, maximum);
    auto *editor = qobject_cast<QSpinBox *>(openEditor(1, column));
    QVERIFY(editor);
    QCOMPARE(editor->minimum(), 0);
    QCOMPARE(editor->maximum(), maximum);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(50);
    // Escape cancels the edit, so opening and closing an editor must send nothing to the drive.
    QCOMPARE(commands(), QStringList());
}

void TestMultiPos::editedPositionWrittenAndEveryRowReread()
{
    // A cell changed behind the drive's back shows the drive's value again
    // after any region-1 read, even one of two words elsewhere.
    const QString speedOfPoint6 = cellText(5, 1);
    // Changes only the local model, with no write, so the cell now differs from the drive until
    // something re-reads it.
    table()->tableModel()->item(5, 1)->setData(77, Qt::DisplayRole);

    auto *editor = qobject_cast<QDoubleSpinBox *>(openEditor(2, 0));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12.34"));
    QTest::keyClick(editor, Qt::Key_Return);

    // Row 2's position lies at 0x0119 + 14 = 0x0127. The edit is a two-word write followed by a
    // read-back of the same two words, and 12.34 mm is stored as 1234.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0127:2:1", "03:0x0127:2:1" }), 3000);
    QCOMPARE(fixture.drive().get(0x0127, 2), QList<int>({ 0, 1234 }));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(5, 1), speedOfPoint6, 3000);
    QCOMPARE(cellText(2, 0), QStringLiteral("12.34"));
}

void TestMultiPos::typedPastTheRangeWritesTheLimit_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QString>("shown");
    // Each row types a value beyond the editor's range. The expected words are the clamped value,
    // for example 55 mm becoming StrokeMax (4250) with its zero word in front.
    QTest::newRow("position past the stroke end") << 0 << "55" << QList<int> { 0, StrokeMax } << "42.50";
    QTest::newRow("position below the stroke start") << 0 << "1" << QList<int> { 0, StrokeMin } << "1.50";
    QTest::newRow("speed past 100") << 1 << "250" << QList<int> { 100 } << "100";
    QTest::newRow("wait past 65535") << 5 << "70000" << QList<int> { 65535 } << "65535";
}

// A keystroke past the range is not dropped: the cell takes the limit.
void TestMultiPos::typedPastTheRangeWritesTheLimit()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QList<int>, words);
    QFETCH(QString, shown);
    const int row = 3;
    // A position starts at the point's base address, while the other columns sit one word further
    // along. Speed (column 1) of row 3 is therefore at 0x012E + 2 = 0x0130, and wait (column 5) is
    // at 0x012E + 6.
    const int address = 0x0119 + 7 * row + (column == 0 ? 0 : column + 1);
    auto *editor = qobject_cast<QAbstractSpinBox *>(openEditor(row, column));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    // The typed text must reach the editor unchanged, which shows the keystrokes were not
    // rejected; the clamping happens only on commit.
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);

    // For a one-word column the entry reads, for example, "0x0130:1:1"; a position uses a count of
    // 2.
    const QString written = QStringLiteral("%1:%2:1").arg(logged(address)).arg(words.size());
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + written, "03:" + written }), 3000);
    QCOMPARE(fixture.drive().get(address, words.size()), words);
    // The group separator is removed so that 65535 compares equal however the locale groups its
    // digits.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(row, column).remove(QLocale().groupSeparator()), shown, 3000);
}

void TestMultiPos::commentStaysLocalAndSurvivesDisconnect()
{
    auto *editor = qobject_cast<QLineEdit *>(openEditor(0, AXOTableView::COLUMN_COMMENT));
    QVERIFY(editor);
    // The comment editor offers a clear button, and committing it must send no request to the
    // drive.
    QVERIFY(editor->isClearButtonEnabled());
    QTest::keyClicks(editor, QStringLiteral("pick up"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(200);
    QCOMPARE(commands(), QStringList());
    QCOMPARE(cellText(0, AXOTableView::COLUMN_COMMENT), QStringLiteral("pick up"));
    // The position must differ from 0.00 while connected, so the all-zero table after the
    // disconnect proves that a reset happened.
    QVERIFY(cellText(0, 0) != QLatin1String("0.00"));

    disconnectWindow();
    // After the disconnect, all 16 rows show 0.00 for position and 0 for the five number columns,
    // while the local comment text is kept.
    for (int row = 0; row < 16; ++row) {
        QCOMPARE(cellText(row, 0), QStringLiteral("0.00"));
        for (int column = 1; column < 6; ++column)
            QCOMPARE(cellText(row, column), QStringLiteral("0"));
    }
    QCOMPARE(cellText(0, AXOTableView::COLUMN_COMMENT), QStringLiteral("pick up"));
}

void TestMultiPos::goMovesToTheRowWithoutItsWait()
{
    // Point 4: 20.00 mm, 40 %, 50 %, 60 %, 70 %, wait 900 ms.
    QVERIFY(fixture.drive().ok(QStringLiteral("put %1 0 2000 40 50 60 70 900").arg(pointAddress(3))));
    // Reads back point 4's seven words so the table holds 20.00 mm before Go is pressed.
    readRegion1(0x0119 + 7 * 3, 7);
    QCOMPARE(cellText(3, 0), QStringLiteral("20.00"));
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    rowButton(3, AXOTableView::FUNCTION_RUN)->click();
    // Go writes seven words at 0x0102, then reads them back.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0102:7:1", "03:0x0102:7:1" }), 3000);
    // The six words checked match the row's position (2000), speed 40, force 50, acc 60 and dec
    // 70; the row's 900 ms wait is not among them.
    QCOMPARE(fixture.drive().get(0x0102, 6), QList<int>({ 0, 2000, 40, 50, 60, 70 }));
}

void TestMultiPos::teachShowsTheMotionCommandClamped()
{
    // The drive's motion command: 60.00 mm (beyond the stroke), all percentages 0.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0102 0 6000 0 0 0 0")));
    // Loads the 60.00 mm motion command into the window, which the teach dialog then starts from.
    readRegion1(0x0102, 6);
    // Point 6 (0x0119 + 35 = 0x013C) gets a wait of 333. Since teach writes only six words, the
    // 333 must survive.
    QVERIFY(fixture.drive().ok(QStringLiteral("put %1 0 0 0 0 0 0 333").arg(pointAddress(5))));
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    withTeachDialog([this] { rowButton(5, AXOTableView::FUNCTION_TEACH)->click(); },
                    [](AXOPointTeachDialog *dialog) {
                        QCOMPARE(dialog->windowTitle(), QStringLiteral("Point Teach"));
                        // The 60.00 mm position is shown clamped to 42.50 mm, and the zero
                        // percentages are shown as 1.
                        QCOMPARE(child<QDoubleSpinBox>(dialog, "dsBoxPosition")->value(), StrokeMax / 100.0);
                        for (const char *name : { "sBoxSpeed", "sBoxForce", "sBoxAcc", "sBoxDec" })
                            QCOMPARE(child<QSpinBox>(dialog, name)->value(), 1);
                        child<QAbstractButton>(dialog, "btnOk")->click();
                    });
    const QString at = pointAddress(5);
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + at + ":6:1", "03:" + at + ":6:1" }), 3000);
    // The seventh word, the wait, is still 333, confirming that teach never touches it.
    QCOMPARE(fixture.drive().get(0x0119 + 7 * 5, 7), QList<int>({ 0, StrokeMax, 1, 1, 1, 1, 333 }));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(5, 0), QStringLiteral("42.50"), 3000);
}

void TestMultiPos::teachCancelledWritesNothing()
{
    const QString before = cellText(6, 0);
    withTeachDialog(
        [this] { rowButton(6, AXOTableView::FUNCTION_TEACH)->click(); },
        [](AXOPointTeachDialog *dialog) { child<QAbstractButton>(dialog, "btnCancel")->click(); });
    // The 200 ms pause gives any request time to appear before the test asserts that the log stays
    // empty.
    QTest::qWait(200);
    QCOMPARE(commands(), QStringList());
    QCOMPARE(cellText(6, 0), before);
}

void TestMultiPos::teachTakesTypedValuesPastTheLimits()
{
    // The motion command starts at 10.00 mm with every percentage at 50. acc and dec are left
    // untouched in the dialog, so they arrive as 50.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0102 0 1000 50 50 50 50")));
    readRegion1(0x0102, 6);
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    withTeachDialog([this] { rowButton(7, AXOTableView::FUNCTION_TEACH)->click(); },
                    [](AXOPointTeachDialog *dialog) {
                        const auto type = [dialog](const char *name, const QString &text) {
                            auto *box = child<QAbstractSpinBox>(dialog, name);
                            box->selectAll();
                            QTest::keyClicks(box, text);
                            QCOMPARE(box->text(), text);
                        };
                        type("dsBoxPosition", QStringLiteral("55"));
                        type("sBoxSpeed", QStringLiteral("250"));
                        type("sBoxForce", QStringLiteral("35"));
                        child<QAbstractButton>(dialog, "btnOk")->click();
                    });
    const QString at = pointAddress(7);
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + at + ":6:1", "03:" + at + ":6:1" }), 3000);
    // Row 7 is at 0x0119 + 49 = 0x014A. Typed 55 mm becomes StrokeMax, 250 becomes 100, and the
    // typed force of 35 is kept.
    QCOMPARE(fixture.drive().get(0x0119 + 7 * 7, 6), QList<int>({ 0, StrokeMax, 100, 35, 50, 50 }));
}

void TestMultiPos::settingsShowNamesAndNumbers_data()
{
    QTest::addColumn<QList<int>>("words"); // 0x010F .. 0x0116
    QTest::addColumn<QStringList>("shown"); // update, run, start, end, resume, cycles, movement, select
    // Update, run, resume and movement show a name for known values and empty text otherwise. The
    // other four fields show the plain number.
    QTest::newRow("named values") << QList<int> { 2, 1, 3, 9, 1, 5, 1, 12 }
                                  << QStringList { "Delayed", "Cycle", "3",        "9",
                                                   "Restart", "5",     "Relative", "12" };
    // 0xFFFF in the cycle word is shown as -1, so that word is read as a signed 16-bit value.
    QTest::newRow("first names, cycles -1")
        << QList<int> { 0, 0, 1, 16, 0, 0xFFFF, 0, 1 }
        << QStringList { "Immediate", "Sequence", "1", "16", "Continue", "-1", "Absolute", "1" };
    QTest::newRow("values without a name")
        << QList<int> { 3, 7, 2, 4, 2, 0, 5, 2 } << QStringList { "", "", "2", "4", "", "0", "", "2" };
}

void TestMultiPos::settingsShowNamesAndNumbers()
{
    QFETCH(QList<int>, words);
    QFETCH(QStringList, shown);
    QStringList values;
    for (int word : words)
        values << QString::number(word);
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x010F ") + values.join(QLatin1Char(' '))));
    readRegion1(0x010F, 8);
    const char *fields[]
        = { "dclEditUpdateMode", "dclEditRunMode",     "dclEditStartSelect",  "dclEditEndSelect",
            "dclEditResumeMode", "dclEditRunCycleNum", "dclEditMovementMode", "dclEditRunSelect" };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(child<QLineEdit>(fixture.window(), fields[i])->text(), shown.at(i));
}

void TestMultiPos::runModeChoosesThePage_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("cycleShown");
    // Each row writes a run mode, then another. A mode the window has no page for must leave the
    // page and the cycle widgets as the earlier mode set them.
    QTest::newRow("cycle") << 0 << 1 << "pageMultiPos" << true;
    QTest::newRow("cycle to sequence") << 1 << 0 << "pageMultiPos" << false;
    QTest::newRow("selection") << 0 << 2 << "pageSelection" << false;
    QTest::newRow("unknown after selection") << 2 << 3 << "pageSelection" << false;
    QTest::newRow("unknown after cycle") << 1 << 3 << "pageMultiPos" << true;
    QTest::newRow("negative after sequence") << 0 << -1 << "pageMultiPos" << false;
}

void TestMultiPos::runModeChoosesThePage()
{
    QFETCH(int, before);
    QFETCH(int, mode);
    QFETCH(QString, page);
    QFETCH(bool, cycleShown);
    for (int value : { before, mode }) {
        // Masking with 0xFFFF turns -1 into 65535, the 16-bit word the drive stores.
        QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0110 %1").arg(value & 0xFFFF)));
        readRegion1(0x0110, 1);
    }
    QCOMPARE(child<QStackedWidget>(fixture.window(), "MultiPosStackedWidget")->currentWidget()->objectName(),
             page);
    for (const char *name : { "sBoxCurrentCycleNum", "labelRunCycleNum", "dclEditRunCycleNum" })
        QVERIFY2(child<QWidget>(fixture.window(), name)->isHidden() != cycleShown, name);
    // An out-of-range mode also leaves the run-mode text empty, as in the settings test.
    if (mode > 2 || mode < 0)
        QCOMPARE(child<QLineEdit>(fixture.window(), "dclEditRunMode")->text(), QString());
}

void TestMultiPos::runDataFollowTheStatusRead()
{
    // No explicit read follows. The cycle count at 0x0606 and the point at 0x0607 must reach the
    // boxes through the window's own periodic status read, hence the QTRY waits.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0606 7 0")));
    auto *cycles = child<QSpinBox>(fixture.window(), "sBoxCurrentCycleNum");
    auto *point = child<QSpinBox>(fixture.window(), "sBoxCurrentSelectNum");
    QTRY_COMPARE_WITH_TIMEOUT(cycles->text(), QStringLiteral("7"), 3000);
    QCOMPARE(point->text(), QStringLiteral("1")); // point 0 does not exist; the box shows 1
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0607 12")));
    QTRY_COMPARE_WITH_TIMEOUT(point->text(), QStringLiteral("12"), 3000);
}

void TestMultiPos::runAndStopDriveTheProgram()
{
    // Cycle mode over points 1 to 3 until stopped, on an enabled drive.
    QVERIFY(fixture.drive().ok(
        QStringLiteral("put 0x0119 0 200 100 50 100 100 50 0 600 100 50 100 100 50 0 1000 100 "
                       "50 100 100 50")));
    // From 0x0110: run mode 1 (Cycle), start 1, end 3, resume 1 (Restart), cycles 0, movement 0
    // (Absolute) and select 1, following the field order of the settings test.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0110 1 1 3 1 0 0 1")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 1")));
    readRegion1(0x0110, 7);
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    button(fixture.window(), "btnMultiPosRun")->click();
    // Run is a one-word write to 0x0117 followed by its read-back; Stop uses 0x0118 in the same
    // way.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0117:1:1", "03:0x0117:1:1" }), 3000);

    // The operator sees the points and then the cycles advance.
    auto *cycles = child<QSpinBox>(fixture.window(), "sBoxCurrentCycleNum");
    auto *point = child<QSpinBox>(fixture.window(), "sBoxCurrentSelectNum");
    QTRY_COMPARE_WITH_TIMEOUT(point->value(), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(point->value(), 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(cycles->value() >= 1, 5000);

    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    button(fixture.window(), "btnMultiPosStop")->click();
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0118:1:1", "03:0x0118:1:1" }), 3000);
    // The cycle count at the moment of stopping must stay the same through the next 800 ms, which
    // shows the program really stopped.
    const int stoppedAt = fixture.drive().get(0x0606, 2).value(0);
    QTest::qWait(800);
    QCOMPARE(fixture.drive().get(0x0606).value(0), stoppedAt);
    // Clears the word set at the start of the test, so later tests do not run on an enabled drive.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 0")));
}

void TestMultiPos::runAndStopDoNothingWhileDisconnected()
{
    disconnectWindow();
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    SeenBox seen;
    // While disconnected, neither button may send a request or raise a message box.
    dismissBoxesDuring(&seen, [this] {
        button(fixture.window(), "btnMultiPosRun")->click();
        button(fixture.window(), "btnMultiPosStop")->click();
    });
    QTest::qWait(200);
    QCOMPARE(fixture.drive().requests(), QStringList());
    QCOMPARE(seen.count, 0);
}

void TestMultiPos::keyboardKeepsTheCellLeftOfTheFunctionColumn()
{
    // Narrower than the columns, wide enough for the comment beside the Function column.
    fixture.window()->resize(1100, 800);
    QTest::qWait(50);
    AXOTableView *view = table();
    // The table must be able to scroll sideways, otherwise the check below could not fail.
    QVERIFY(view->horizontalScrollBar()->maximum() > 0); // narrow enough to scroll
    view->horizontalScrollBar()->setValue(0);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(4, 0));
    for (int column = 1; column <= AXOTableView::COLUMN_COMMENT; ++column) {
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentIndex().column(), column);
        const QRect cell = view->visualRect(view->currentIndex());
        // The cell's right edge is mapped into the table's coordinates, where the frozen overlay's
        // geometry lives. That way each column reached by Right, up to the comment column, can be
        // compared against the overlay's left edge.
        const int right = view->viewport()->mapTo(view, cell.topRight()).x();
        QVERIFY2(right < frozen()->geometry().left(),
                 qPrintable(QStringLiteral("column %1 ends at %2, the Function column starts at %3")
                                .arg(column)
                                .arg(right)
                                .arg(frozen()->geometry().left())));
    }
    // Restores the size set in initTestCase for the tests that follow.
    fixture.window()->resize(1280, 800);
}

void TestMultiPos::functionColumnLinesUpWhenScrolled()
{
    fixture.window()->resize(fixture.window()->minimumSize());
    QTest::qWait(50);
    AXOTableView *view = table();
    QTableView *overlay = frozen();
    const QRect viewport(view->viewport()->mapTo(view, QPoint(0, 0)), view->viewport()->size());
    // At the window's minimum size, the overlay's right edge must meet the viewport's right edge,
    // and its Function column must be as wide as the main table's.
    QCOMPARE(overlay->geometry().right(), viewport.right());
    QCOMPARE(overlay->columnWidth(7), view->columnWidth(7));

    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    // Scrolls partway down; the overlay's scroll bar and the positions of the first, middle and
    // last rows must follow exactly.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2 + 3);
    QCOMPARE(overlay->verticalScrollBar()->value(), view->verticalScrollBar()->value());
    for (int row : { 0, 7, 15 })
        QCOMPARE(overlay->rowViewportPosition(row), view->rowViewportPosition(row));

    // Scrolling fully to the right must leave the overlay pinned to the viewport's right edge.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCOMPARE(overlay->geometry().right(), viewport.right());
    fixture.window()->resize(1280, 800);
}

QTEST_MAIN(TestMultiPos)
#include "tst_multipos.moc"
