// The value dialog of the double-click fields, the administrator lock of the
// digital I/O codes and the system commands, through the real window against
// the simulated drive as a real process.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "axotablemodel.h"
#include "axotableview.h"
#include "axovaluedialog.h"
#include "communicationthread.h"
#include "customdoubleclicklineedit.h"
#include "panelfixture.h"
#include "registermap.h"
#include "simdrive.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PanelFixture;

namespace {

// Runs action; whenever a top-level widget of type T shows, hands it to answer,
// which must close it. Returns how many were answered.
template<typename T>
int answerDuring(const std::function<void(T *)> &answer, const std::function<void()> &action)
{
    // Counts every visible T that is handed to `answer`. `answer` must close the dialog, or it is
    // counted again on the next tick.
    int answered = 0;
    // If `action` opens a modal dialog, `action` does not return until that dialog closes. The
    // timer still fires inside the dialog's own event loop, every 20 ms, and that is how the
    // dialog gets found and answered.
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<T *>(widget);
            // The visibility check keeps a dialog that was already closed, but not yet deleted,
            // from being counted twice.
            if (dialog && dialog->isVisible()) {
                ++answered;
                answer(dialog);
            }
        }
    });
    watcher.start();
    action();
    // Gives a dialog that `action` shows without blocking at least two more ticks to be found.
    QTest::qWait(50);
    return answered;
}

void chooseAndConfirm(AXOValueDialog *dialog, const QString &text)
{
    // findText returns -1 for a text the list does not hold, and that leaves no item selected.
    dialog->comboBox()->setCurrentIndex(dialog->comboBox()->findText(text));
    button(dialog, "btnOk")->click();
}

void enterPassword(FramelessMessageBox *box, const QString &password)
{
    child<QLineEdit>(box, "lEditPassword")->setText(password);
    button(box, "btnYes")->click();
}

} // namespace

// All tests share one window, connected over TCP to a simulated drive running as its own process,
// which initTestCase creates. init clears the drive's request log, so each test sees only its own
// traffic. Several tests build a fresh, unconnected window to start from the locked state. The
// shared window stays unlocked once unlock() has run.
class TestValueDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dialogOffersTheFieldsChoices_data();
    void dialogOffersTheFieldsChoices();
    void startAndEndDoNotPassEachOther_data();
    void startAndEndDoNotPassEachOther();
    void okWritesTheChoiceAndTheFieldFollowsTheReadBack_data();
    void okWritesTheChoiceAndTheFieldFollowsTheReadBack();
    void sequenceRunHidesTheCycleCount();
    void cancelTouchesNothing();
    void cycleNumAcceptsMinusOne();
    void hardwareVersionIsFiveWords_data();
    void hardwareVersionIsFiveWords();
    void lockedFieldsDoNotOpenTheDialog();
    void otherTabsNeverAsk();
    void wrongPasswordKeepsTheLock();
    void unlockOpensTheFieldsOnce();
    void restartWritesWithoutAsking();
    void pagesShowTheDriveAfterRestartAndRestore();
    void restoreAndCalibrateNeedThePassword_data();
    void restoreAndCalibrateNeedThePassword();
    void nothingIsWrittenWhileDisconnected();

private:
    // The drive's request log without the periodic status reads, in the same form as the entries
    // of connectReads.
    QStringList commands() { return withoutStatusReads(drive->requests()); }
    CustomDoubleClickLineEdit *field(const QString &name)
    {
        return window->findChild<CustomDoubleClickLineEdit *>(name);
    }
    void doubleClick(const QString &name) { QTest::mouseDClick(field(name), Qt::LeftButton); }
    void unlock();

    // Taken from the ADMIN_PASSWORD macro, the same one the settings check entries against.
    const QString password = QStringLiteral(ADMIN_PASSWORD);
    // The reads of a connect, which follow a restart, a restore and a calibration too.
    const QStringList connectReads
        = { "03:0x0800:48:1", "03:0x0100:125:1", "03:0x017D:25:1", "03:0x0200:16:1",
            "03:0x0300:32:1", "03:0x0400:48:1",  "03:0x0500:48:1", "03:0x0700:48:1" };
    // Becomes the working directory before the settings are first created.
    QTemporaryDir folder;
    std::unique_ptr<SimDrive> drive;
    std::unique_ptr<AXOControlWindow> window;
};

// The order of steps matters. The working directory is set before AppSettings is first created,
// and the password verifier is installed before any box can ask. The drive is started before the
// window connects to its port. The last check waits for DO1's function to read "PosReached", which
// shows that the first reads after the connect have reached the page.
void TestValueDialog::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    // As the program does at start-up: boxes check entries against the settings.
    FramelessMessageBox::setDefaultPasswordVerifier(
        [](const QString &entry) { return AppSettings::instance()->checkAdminPassword(entry); });
    drive = std::make_unique<SimDrive>();
    QVERIFY(drive->start());
    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), drive->tcpPort());
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(field(QStringLiteral("dclEditFuncDO1"))->text(), QStringLiteral("PosReached"),
                              5000);
}

void TestValueDialog::cleanupTestCase()
{
    // The window is closed and destroyed before checking that the communication thread has ended.
    window->close();
    window.reset();
    QVERIFY(threadEnded());
}

void TestValueDialog::init()
{
    // Clears the drive's request log so commands() starts empty for every test.
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
}

void TestValueDialog::unlock()
{
    // DI1 already clickable means an earlier test unlocked this shared window, so no password box
    // would appear.
    if (field(QStringLiteral("dclEditFuncDI1"))->isClickable())
        return;
    // Double-clicking the Digital I/O tab asks for the password once. The box is answered with the
    // right password.
    const int asked = answerDuring<FramelessMessageBox>(
        [this](FramelessMessageBox *box) { enterPassword(box, password); },
        [this] {
            QTabWidget *tabs = child<QTabWidget>(window.get(), "tabWidgetSettings");
            emit tabs->tabBar()->tabBarDoubleClicked(
                tabs->indexOf(child<QWidget>(window.get(), "tabDigitalIO")));
        });
    QCOMPARE(asked, 1);
    QVERIFY(field(QStringLiteral("dclEditFuncDI1"))->isClickable());
}

// Each row gives the dialog title and the exact list of choices, in order, for one field. The
// first two rows show fields whose lists leave out some of the values named in the row title.
void TestValueDialog::dialogOffersTheFieldsChoices_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("DIO mode without RTU and DIO")
        << "dclEditDIOMode"
        << "Update DIO Mode" << QStringList { "Only RTU", "Only DIO" };
    QTest::newRow("input logic without edges") << "dclEditLogicDI3"
                                               << "Update DI3 Logic" << QStringList { "Low", "High" };
    QTest::newRow("output function") << "dclEditFuncDO8"
                                     << "Update DO8 Func"
                                     << QStringList { "Undefine", "PosReached", "ForceReached", "MotorReady",
                                                      "AlarmFalling" };
    QTest::newRow("input function") << "dclEditFuncDI2"
                                    << "Update DI2 Func"
                                    << QStringList { "Undefine",       "Enable",         "Reset",
                                                     "MultiPosSelec1", "MultiPosSelec2", "MultiPosSelec3",
                                                     "MultiPosSelec4", "Half",           "MultiPosEnable",
                                                     "OriginSet",      "OriginEnable" };
    QTest::newRow("output logic") << "dclEditLogicDO5"
                                  << "Update DO5 Logic" << QStringList { "Low", "High" };
    QTest::newRow("update mode") << "dclEditUpdateMode"
                                 << "Update Mode" << QStringList { "Immediate", "Ignored", "Delayed" };
    QTest::newRow("resume mode") << "dclEditResumeMode"
                                 << "Resume Mode" << QStringList { "Continue", "Restart" };
}

void TestValueDialog::dialogOffersTheFieldsChoices()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, title);
    QFETCH(QStringList, choices);
    unlock();
    QString seenTitle;
    QStringList seen;
    QString preset;
    const int opened = answerDuring<AXOValueDialog>(
        [&](AXOValueDialog *dialog) {
            seenTitle = dialog->windowTitle();
            for (int i = 0; i < dialog->comboBox()->count(); ++i)
                seen << dialog->comboBox()->itemText(i);
            preset = dialog->comboBox()->currentText();
            button(dialog, "btnCancel")->click();
        },
        [&] { doubleClick(fieldName); });
    // Exactly one dialog opens for one double-click.
    QCOMPARE(opened, 1);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seen, choices);
    // The list opens on what the field shows, when it offers that.
    QCOMPARE(preset, choices.contains(field(fieldName)->text()) ? field(fieldName)->text() : QString());
}

// Both dialogs list 1 to 16, stored as item data. A value past the other field's value is
// disabled, not removed, so the list length stays 16. For example, an end of 5 leaves only 1 to 5
// open for the start, and a start of 14 leaves 14 to 16 for the end. An empty other field sets no
// limit.
void TestValueDialog::startAndEndDoNotPassEachOther_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("otherField");
    QTest::addColumn<QString>("otherShows");
    QTest::addColumn<QList<int>>("enabled");
    QTest::newRow("start up to the end") << "dclEditStartSelect"
                                         << "dclEditEndSelect"
                                         << "5" << QList<int> { 1, 2, 3, 4, 5 };
    QTest::newRow("end from the start") << "dclEditEndSelect"
                                        << "dclEditStartSelect"
                                        << "14" << QList<int> { 14, 15, 16 };
    QTest::newRow("other field empty")
        << "dclEditStartSelect"
        << "dclEditEndSelect"
        << "" << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
}

void TestValueDialog::startAndEndDoNotPassEachOther()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, otherField);
    QFETCH(QString, otherShows);
    QFETCH(QList<int>, enabled);
    // The dialog takes its limit from what the other field shows, so the text is set directly and
    // put back afterwards. This leaves the shared window as it was found.
    const QString before = field(otherField)->text();
    field(otherField)->setText(otherShows);
    QList<int> seen;
    int count = 0;
    answerDuring<AXOValueDialog>(
        [&](AXOValueDialog *dialog) {
            // Disabled entries are found through the item model behind the combo box, because the
            // combo box alone does not report them.
            auto *model = qobject_cast<QStandardItemModel *>(dialog->comboBox()->model());
            count = model->rowCount();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->item(row)->isEnabled())
                    seen << dialog->comboBox()->itemData(row).toInt();
            }
            button(dialog, "btnCancel")->click();
        },
        [&] { doubleClick(fieldName); });
    field(otherField)->setText(before);
    QCOMPARE(count, 16);
    QCOMPARE(seen, enabled);
}

// `address` is the register the choice is written to, and `value` is the number it is stored as.
// For example, "High" is 1 and AlarmFalling is 4.
void TestValueDialog::okWritesTheChoiceAndTheFieldFollowsTheReadBack_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("DI3 logic high") << "dclEditLogicDI3"
                                    << "High" << 0x0515 << 1;
    QTest::newRow("DO8 function AlarmFalling") << "dclEditFuncDO8"
                                               << "AlarmFalling" << 0x052E << 4;
    QTest::newRow("DIO mode only DIO") << "dclEditDIOMode"
                                       << "Only DIO" << 0x0500 << 1;
    QTest::newRow("run select 9") << "dclEditRunSelect"
                                  << "9" << 0x0116 << 9;
}

void TestValueDialog::okWritesTheChoiceAndTheFieldFollowsTheReadBack()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, choice);
    QFETCH(int, address);
    QFETCH(int, value);
    unlock();
    // The register is zeroed first so the write is a real change. The log is then cleared so only
    // the dialog's own requests remain.
    QVERIFY(drive->ok(QStringLiteral("put %1 0").arg(address)));
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
    answerDuring<AXOValueDialog>([&](AXOValueDialog *dialog) { chooseAndConfirm(dialog, choice); },
                                 [&] { doubleClick(fieldName); });
    // Builds the tail of the expected requests. For example, 0x052E gives "0x052E:1:1", so the
    // test expects a write of one register with function 0x10, followed by a read-back of that
    // register with 0x03.
    const QString one = QStringLiteral("0x")
        + QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(":1:1");
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + one, "03:" + one }), 3000);
    QCOMPARE(drive->get(address), QList<int>({ value }));
    // Region 1 fields are shown by the multi-position page.
    if (address >= 0x0500)
        QTRY_COMPARE_WITH_TIMEOUT(field(fieldName)->text(), choice, 3000);
}

// The page follows what the drive reads back, not what the dialog chose.
void TestValueDialog::sequenceRunHidesTheCycleCount()
{
    // Puts 1 in 0x0110 and forces a read of the motion region, so the page starts from a mode
    // where the cycle count field is visible.
    QVERIFY(drive->ok(QStringLiteral("put 0x0110 1")));
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), RegisterMap::MotionRead.address,
                       RegisterMap::MotionRead.count));
    auto *cycleCount = window->findChild<QWidget *>(QStringLiteral("dclEditRunCycleNum"));
    QTRY_VERIFY(!cycleCount->isHidden());
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
    answerDuring<AXOValueDialog>(
        [](AXOValueDialog *dialog) { chooseAndConfirm(dialog, QStringLiteral("Sequence")); },
        [this] { doubleClick(QStringLiteral("dclEditRunMode")); });
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0110:1:1", "03:0x0110:1:1" }), 3000);
    // The choice "Sequence" is stored as 0.
    QCOMPARE(drive->get(RegisterMap::MposRunMode), QList<int>({ 0 }));
    QTRY_VERIFY(cycleCount->isHidden());
    QCOMPARE(field(QStringLiteral("dclEditRunMode"))->text(), QStringLiteral("Sequence"));
}

void TestValueDialog::cancelTouchesNothing()
{
    unlock();
    const QString shown = field(QStringLiteral("dclEditFuncDO2"))->text();
    answerDuring<AXOValueDialog>(
        [](AXOValueDialog *dialog) {
            // Changes the selection before cancelling. If Cancel applied the choice, a write would
            // show up.
            dialog->comboBox()->setCurrentIndex(0);
            button(dialog, "btnCancel")->click();
        },
        [this] { doubleClick(QStringLiteral("dclEditFuncDO2")); });
    // No write is expected, so there is nothing to wait for. A fixed 200 ms wait gives a wrong
    // write time to arrive.
    QTest::qWait(200);
    QCOMPARE(commands(), QStringList());
    QCOMPARE(field(QStringLiteral("dclEditFuncDO2"))->text(), shown);
}

void TestValueDialog::cycleNumAcceptsMinusOne()
{
    int minimum = 0;
    int maximum = 0;
    answerDuring<AXOValueDialog>(
        [&](AXOValueDialog *dialog) {
            minimum = dialog->spinBox()->minimum();
            maximum = dialog->spinBox()->maximum();
            dialog->spinBox()->setValue(-1);
            button(dialog, "btnOk")->click();
        },
        [this] { doubleClick(QStringLiteral("dclEditRunCycleNum")); });
    // The spin box accepts -1 up to 32767.
    QCOMPARE(minimum, -1);
    QCOMPARE(maximum, 32767);
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0114:1:1", "03:0x0114:1:1" }), 3000);
    // -1 is written as the 16-bit two's complement value 0xFFFF.
    QCOMPARE(drive->get(0x0114), QList<int>({ 0xFFFF }));
}

// Five registers hold 10 bytes, two per word, with the first byte in the high half. For example,
// "V2.1" gives 'V' 'and '2' in the first word (0x5632) and '.' and '1' in the second (0x2E31), and
// the rest is zero. A 12-character entry keeps only its first 10 bytes. In the last row, each
// character takes three UTF-8 bytes, so only three characters fit and the tenth byte is zero
// padding.
void TestValueDialog::hardwareVersionIsFiveWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("four characters") << "V2.1" << QList<int> { 0x5632, 0x2E31, 0, 0, 0 };
    QTest::newRow("cut at ten bytes")
        << "HW-2024-ABCD" << QList<int> { 0x4857, 0x2D32, 0x3032, 0x342D, 0x4142 };
    QTest::newRow("never inside a character")
        << QStringLiteral("硬件版本") << QList<int> { 0xE7A1, 0xACE4, 0xBBB6, 0xE789, 0x8800 };
}

void TestValueDialog::hardwareVersionIsFiveWords()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, words);
    QString entry;
    answerDuring<AXOValueDialog>(
        [&](AXOValueDialog *dialog) {
            auto *edit = child<QLineEdit>(dialog, "lineEdit");
            edit->clear();
            edit->insert(typed);
            // Reads back what the edit actually kept. The last check shows the edit itself keeps
            // the entry within 10 UTF-8 bytes.
            entry = edit->text();
            button(dialog, "btnOk")->click();
        },
        [this] { doubleClick(QStringLiteral("dclEditHardwareVer")); });
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0820:5:1", "03:0x0820:5:1" }), 3000);
    QCOMPARE(drive->get(0x0820, 5), words);
    QCOMPARE(entry.toUtf8().size() <= 10, true);
}

// The fresh window is never connected, so only its lock decides whether a dialog opens. reject()
// closes any dialog that appears, so the count stays accurate.
void TestValueDialog::lockedFieldsDoNotOpenTheDialog()
{
    // A fresh window: its digital I/O codes start locked.
    AXOControlWindow fresh;
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    const int opened = answerDuring<AXOValueDialog>(
        [](AXOValueDialog *dialog) { dialog->reject(); },
        [&] {
            QTest::mouseDClick(fresh.findChild<QWidget *>(QStringLiteral("dclEditFuncDI1")), Qt::LeftButton);
            QTest::mouseDClick(fresh.findChild<QWidget *>(QStringLiteral("dclEditLogicDO8")), Qt::LeftButton);
        });
    // Both DI and DO fields are locked: neither double-click opened a dialog.
    QCOMPARE(opened, 0);
    // The mode field outside the two groups stays open.
    const int modeOpened = answerDuring<AXOValueDialog>(
        [](AXOValueDialog *dialog) { dialog->reject(); },
        [&] {
            QTest::mouseDClick(fresh.findChild<QWidget *>(QStringLiteral("dclEditDIOMode")), Qt::LeftButton);
        });
    QCOMPARE(modeOpened, 1);
}

// Every tab except Digital I/O is double-clicked. None of them may show a password box, and the
// lock must stay on.
void TestValueDialog::otherTabsNeverAsk()
{
    AXOControlWindow fresh;
    QTabWidget *tabs = child<QTabWidget>(&fresh, "tabWidgetSettings");
    const int digitalIo = tabs->indexOf(child<QWidget>(&fresh, "tabDigitalIO"));
    int asked = 0;
    for (int index = 0; index < tabs->count(); ++index) {
        if (index == digitalIo)
            continue;
        asked += answerDuring<FramelessMessageBox>([](FramelessMessageBox *box) { box->reject(); },
                                                   [&] { emit tabs->tabBar()->tabBarDoubleClicked(index); });
    }
    QCOMPARE(asked, 0);
    QVERIFY(!child<CustomDoubleClickLineEdit>(&fresh, "dclEditFuncDI1")->isClickable());
}

void TestValueDialog::wrongPasswordKeepsTheLock()
{
    AXOControlWindow fresh;
    QTabWidget *tabs = child<QTabWidget>(&fresh, "tabWidgetSettings");
    QStringList texts;
    answerDuring<FramelessMessageBox>(
        [&](FramelessMessageBox *box) {
            texts << box->text();
            // A wrong password is followed by a second box, "Password Error", which is rejected to
            // end the exchange.
            if (box->text() == QLatin1String("Password Error"))
                box->reject();
            else
                enterPassword(box, password + QLatin1Char('x'));
        },
        [&] {
            emit tabs->tabBar()->tabBarDoubleClicked(tabs->indexOf(child<QWidget>(&fresh, "tabDigitalIO")));
        });
    QCOMPARE(texts, QStringList({ "Administrator privileges required", "Password Error" }));
    QVERIFY(!child<CustomDoubleClickLineEdit>(&fresh, "dclEditFuncDI1")->isClickable());
    // Nothing reached the drive: the fresh window is not connected, and the shared one was not
    // touched.
    QCOMPARE(commands(), QStringList());
}

void TestValueDialog::unlockOpensTheFieldsOnce()
{
    // The unlock box checks against the settings' record itself, with no
    // verifier installed.
    FramelessMessageBox::setDefaultPasswordVerifier(nullptr);
    // The scope guard puts the verifier back when the test returns or fails, so later tests in
    // this run still have it.
    const auto restoreVerifier = qScopeGuard([] {
        FramelessMessageBox::setDefaultPasswordVerifier(
            [](const QString &entry) { return AppSettings::instance()->checkAdminPassword(entry); });
    });
    AXOControlWindow fresh;
    QTabWidget *tabs = child<QTabWidget>(&fresh, "tabWidgetSettings");
    const int digitalIo = tabs->indexOf(child<QWidget>(&fresh, "tabDigitalIO"));
    // Cancelling the box leaves the lock and shows no error.
    int asked
        = answerDuring<FramelessMessageBox>([](FramelessMessageBox *box) { box->reject(); },
                                            [&] { emit tabs->tabBar()->tabBarDoubleClicked(digitalIo); });
    // One box was shown, and cancelling it left DO8's logic locked.
    QCOMPARE(asked, 1);
    QVERIFY(!child<CustomDoubleClickLineEdit>(&fresh, "dclEditLogicDO8")->isClickable());

    asked = answerDuring<FramelessMessageBox>(
        [this](FramelessMessageBox *box) { enterPassword(box, password); },
        [&] { emit tabs->tabBar()->tabBarDoubleClicked(digitalIo); });
    QCOMPARE(asked, 1);
    // The right password unlocks every line edit in both the DI group and the DO group.
    for (CustomDoubleClickLineEdit *edit :
         child<QWidget>(&fresh, "groupBoxDI")->findChildren<CustomDoubleClickLineEdit *>())
        QVERIFY2(edit->isClickable(), qPrintable(edit->objectName()));
    for (CustomDoubleClickLineEdit *edit :
         child<QWidget>(&fresh, "groupBoxDO")->findChildren<CustomDoubleClickLineEdit *>())
        QVERIFY2(edit->isClickable(), qPrintable(edit->objectName()));

    // A third double-click on the tab shows no box, because the window is already unlocked.
    asked = answerDuring<FramelessMessageBox>([](FramelessMessageBox *box) { box->reject(); },
                                              [&] { emit tabs->tabBar()->tabBarDoubleClicked(digitalIo); });
    QCOMPARE(asked, 0);
}

void TestValueDialog::restartWritesWithoutAsking()
{
    // Restart asks for no password. Any box that did appear would be rejected and counted.
    const int asked
        = answerDuring<FramelessMessageBox>([](FramelessMessageBox *box) { box->reject(); },
                                            [this] { button(window.get(), "btnRestart")->click(); });
    QCOMPARE(asked, 0);
    // Then, once the drive is back, every region again, as after a connect.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x2001:1:1" }) + connectReads, 5000);
}

// The drive drops what was not stored on a restart and loads its factory
// values on a restore; the pages, the enable state and the point table must
// show that, not what they showed before.
void TestValueDialog::pagesShowTheDriveAfterRestartAndRestore()
{
    // P, the enable state and the speed of the first point are changed without storing them. A
    // restart must bring all three back to what the drive had stored. A restore must then show the
    // drive's factory P.
    auto *p = child<QSpinBox>(window.get(), "sBoxPID_P");
    auto *enable = button(window.get(), "btnEnable");
    auto *enabled = child<QAbstractButton>(window.get(), "statusBoxEnable");
    const auto pointSpeed = [this] {
        return window->findChild<AXOTableView *>(QStringLiteral("pointTableView"))
            ->tableModel()
            ->item(0, 1)
            ->data(Qt::DisplayRole)
            .toInt();
    };
    // value(0) returns 0 when the drive returns no words.
    const int storedP = drive->get(0x0200).value(0);
    const int storedPointSpeed = drive->get(0x011B).value(0);

    // Unsaved changes the page shows: P, the enable state, a point's speed.
    p->setValue(storedP == 77 ? 78 : 77);
    button(window.get(), "btnPIDSet")->click();
    QTRY_COMPARE_WITH_TIMEOUT(drive->get(0x0200).value(0), p->value(), 3000);
    const int unsavedP = p->value();
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Enable"), 3000);
    enable->click();
    QTRY_VERIFY_WITH_TIMEOUT(enabled->isChecked(), 3000);
    QCOMPARE(enable->text(), QStringLiteral("Disable"));
    // Changes the point speed on the drive directly, then reads that one register so the table
    // shows the change.
    QVERIFY(drive->ok(QStringLiteral("put 0x011B %1").arg(storedPointSpeed == 12 ? 13 : 12)));
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), 0x011B, 1));
    QVERIFY(pointSpeed() != storedPointSpeed);

    QVERIFY(drive->ok(QStringLiteral("requests clear")));
    button(window.get(), "btnRestart")->click();
    // The status bar says "restarting" right after the click, before any reply from the drive.
    QVERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("restarting")));
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x2001:1:1" }) + connectReads, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(p->value(), storedP, 3000);
    QVERIFY(p->value() != unsavedP);
    QVERIFY(!enabled->isChecked());
    QCOMPARE(enable->text(), QStringLiteral("Enable"));
    QCOMPARE(pointSpeed(), storedPointSpeed);
    QCOMPARE(drive->get(0x0200).value(0), storedP);
    QTRY_VERIFY_WITH_TIMEOUT(
        window->statusBar()->currentMessage().contains(QStringLiteral("after the restart")), 3000);

    // Restore: the factory value comes back onto the page.
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
    p->setValue(storedP == 77 ? 78 : 77);
    button(window.get(), "btnPIDSet")->click();
    // Waits for the read-back of the 7 PID registers, which shows the set has finished, before
    // clearing the log.
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("03:0x0200:7:1")), 3000);
    QCOMPARE(drive->get(0x0200).value(0), p->value());
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
    // Restore asks for the password, which is answered with the right one.
    answerDuring<FramelessMessageBox>([this](FramelessMessageBox *box) { enterPassword(box, password); },
                                      [this] { button(window.get(), "btnRestore")->click(); });
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "06:0x2005:1:1" }) + connectReads, 5000);
    // After the restore, P must match whatever the drive now holds at 0x0200, not the unsaved
    // value.
    QTRY_COMPARE_WITH_TIMEOUT(p->value(), drive->get(0x0200).value(0), 3000);
    QVERIFY(p->value() != unsavedP);
}

// Each row gives the text of the password box and the single write that follows the right
// password.
void TestValueDialog::restoreAndCalibrateNeedThePassword_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request");
    QTest::newRow("restore") << "btnRestore"
                             << "Restore factory settings"
                             << "06:0x2005:1:1";
    QTest::newRow("calibrate") << "btnCalibrate"
                               << "Product software calibration"
                               << "06:0x2003:1:1";
}

void TestValueDialog::restoreAndCalibrateNeedThePassword()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, text);
    QFETCH(QString, request);
    QStringList texts;
    // Presses the button and answers every box. A "Password Error" box is rejected, and any other
    // box gets `entry`. `texts` records the boxes in the order they appeared.
    const auto pressWith = [&](const QString &entry) {
        texts.clear();
        answerDuring<FramelessMessageBox>(
            [&](FramelessMessageBox *box) {
                texts << box->text();
                if (box->text() == QLatin1String("Password Error"))
                    box->reject();
                else
                    enterPassword(box, entry);
            },
            [&] { button(window.get(), buttonName.toLatin1().constData())->click(); });
    };

    pressWith(QStringLiteral("guess"));
    QCOMPARE(texts, QStringList({ text, "Password Error" }));
    // After the wrong guess nothing is expected, so a fixed wait gives a wrong request time to
    // arrive.
    QTest::qWait(200);
    QCOMPARE(commands(), QStringList());

    pressWith(password);
    // With the right password, only the first box appears. The command follows, then the reads of
    // a reconnect.
    QCOMPARE(texts, QStringList({ text }));
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ request }) + connectReads, 3000);
}

void TestValueDialog::nothingIsWrittenWhileDisconnected()
{
    // Clicking Connect while connected disconnects.
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 3000);
    QVERIFY(threadEnded());
    QVERIFY(drive->ok(QStringLiteral("requests clear")));

    // Restart is pressed while disconnected. The loop then answers Restore and Calibrate with the
    // right password.
    button(window.get(), "btnRestart")->click();
    for (const char *name : { "btnRestore", "btnCalibrate" }) {
        const int asked = answerDuring<FramelessMessageBox>(
            [this](FramelessMessageBox *box) { enterPassword(box, password); },
            [&] { button(window.get(), name)->click(); });
        // The box closes after the right password and nothing follows it.
        QCOMPARE(asked, 1);
    }
    // The dialog still opens; "Ok" writes nothing.
    const int opened
        = answerDuring<AXOValueDialog>([](AXOValueDialog *dialog) { chooseAndConfirm(dialog, "High"); },
                                       [this] { doubleClick(QStringLiteral("dclEditLogicDO1")); });
    QCOMPARE(opened, 1);
    QTest::qWait(200);
    // The full request log is checked, including status reads, so the drive must have received
    // nothing at all.
    QCOMPARE(drive->requests(), QStringList());
}

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(TestValueDialog)
#include "tst_valuedialog.moc"
