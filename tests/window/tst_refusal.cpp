// Requests the simulated drive refuses with a Modbus exception, through the
// real window: the connection stays, the status bar names the registers and
// the reason until the operator's next command, and the page shows what the
// drive holds. A drive that stops answering still ends the connection.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "axovaluedialog.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "customdoubleclicklineedit.h"
#include "panelfixture.h"
#include "refusalnotice.h"
#include "registermap.h"
#include "simdrive.h"

#include <QDir>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PanelFixture;

// Each case drives the one shared window connected to the simulated drive; init resets the drive's
// fault and clears its request log, so every case sees only the requests it causes.
class TestRefusal : public QObject
{
    Q_OBJECT

private slots:
    // Starts the simulated drive and opens the window once for all cases. Language 1 gives the
    // English texts the cases compare against; messageInChinese leaves it only inside its own
    // scope.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void refusedSetShowsWhatTheDriveHolds();
    void messageStaysUntilTheNextCommand();
    void refusedValueDialogWrite();
    void refusedMove();
    void refusedStatusReadKeepsPolling();
    void messageInChinese();
    void messageTexts_data();
    void messageTexts();
    void realLossStillDisconnects_data();
    void realLossStillDisconnects();

private:
    // Drops the periodic status reads from the drive's request log, so a case can compare the
    // exact commands it caused however many polls fell in between.
    QStringList commands() { return withoutStatusReads(fixture.drive().requests()); }
    QString message() const { return fixture.window()->statusBar()->currentMessage(); }
    // Counts the log entries of the periodic status read; cases compare the count before and after
    // to show that polling goes on.
    int statusReads() { return fixture.drive().requests().count(QStringLiteral("03:0x0600:32:1")); }
    QSpinBox *pidP() const { return child<QSpinBox>(fixture.window(), "sBoxPID_P"); }
    void showPidPage();
    // The settings pages scroll by touch: their scroller takes a quick mouse
    // press for the start of a swipe, so these buttons are pressed as a touch
    // screen's tap ends, with click().
    void clickInScrollArea(const char *name) { button(fixture.window(), name)->click(); }
    // Select-all makes the typed digits replace the old value instead of adding to it. Tab moves
    // the focus on so the spin box commits the text, and the final comparison fails the case if
    // the value was not accepted.
    void typeInto(QSpinBox *box, int value);

    // Shared by all cases: the simulated drive and the connected window outlive each case.
    ConnectedWindow fixture;
};

void TestRefusal::initTestCase()
{
    QVERIFY(fixture.start());
    AppSettings::instance()->setLanguage(1);
    AppTranslator::instance()->load(1);
    QVERIFY(fixture.open());
}

void TestRefusal::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

// Every case starts connected, with a drive that answers everything and the
// pages filled by the connect reads.
void TestRefusal::init()
{
    // The fault is reset before any reconnect so the connect reads are answered.
    // realLossStillDisconnects leaves the window disconnected, and the next case reconnects here
    // once the old communication thread has ended.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    if (!connected(fixture.window())) {
        QVERIFY(threadEnded());
        QVERIFY(fixture.connect());
        QVERIFY(fixture.waitForConnectReads());
        // Gives the window time to fill its pages from the connect reads before the log is
        // cleared.
        QTest::qWait(300);
    }
    // Clearing the log and the status bar last means commands() and message() see only what this
    // case causes.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    fixture.window()->statusBar()->clearMessage();
}

void TestRefusal::showPidPage()
{
    child<QTabWidget>(fixture.window(), "tabWidgetMain")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabSettings"));
    child<QTabWidget>(fixture.window(), "tabWidgetSettings")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabPID"));
}

void TestRefusal::typeInto(QSpinBox *box, int value)
{
    // The focus and selection must come first, or the typed digits go to whichever widget had the
    // focus.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->value(), value);
}

void TestRefusal::refusedSetShowsWhatTheDriveHolds()
{
    showPidPage();
    // The drive changed behind the window's back: only a read shows it.
    const int held = pidP()->value() == 300 ? 310 : 300;
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0200 %1").arg(held)));
    // Exception code 3 on writes to 0x0200–0x0206 refuses the whole PID block that Set writes; the
    // status text reports it as an illegal data value.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 3 0x0200 0x0206 writes")));
    typeInto(pidP(), 555);

    clickInScrollArea("btnPIDSet");
    QTRY_COMPARE_WITH_TIMEOUT(
        message(), QStringLiteral("The drive refused the values at 0x0200–0x0206 (illegal data value)"),
        5000);
    // The window reads the block back after the refusal, so the spin box returns to the drive's
    // value instead of keeping 555.
    QTRY_COMPARE_WITH_TIMEOUT(pidP()->value(), held, 3000);
    // Exactly one write of the seven registers and one read-back of the same seven, nothing more.
    QCOMPARE(commands(), QStringList({ "10:0x0200:7:1", "03:0x0200:7:1" }));
    QCOMPARE(fixture.drive().get(0x0200), QList<int> { held });
    QVERIFY(connected(fixture.window()));
    // A refusal is an answer from the drive, so both the window and the communication thread still
    // count as connected.
    QVERIFY(CommunicationThread::getCommunicationThreadHandler()->communicationStatus());
}

void TestRefusal::messageStaysUntilTheNextCommand()
{
    showPidPage();
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0200 0x0206 writes")));
    clickInScrollArea("btnPIDSet");
    const QString refused
        = QStringLiteral("The drive refused the values at 0x0200–0x0206 (illegal data address)");
    QTRY_COMPARE_WITH_TIMEOUT(message(), refused, 5000);

    // The periodic status reads and a look at another page are no commands.
    const int reads = statusReads();
    QTRY_VERIFY_WITH_TIMEOUT(statusReads() >= reads + 3, 5000);
    auto *settings = child<QTabWidget>(fixture.window(), "tabWidgetSettings");
    // Clicks the tab of the base page at its centre, a change of page the message must outlast.
    QTest::mouseClick(
        settings->tabBar(), Qt::LeftButton, {},
        settings->tabBar()->tabRect(settings->indexOf(child<QWidget>(fixture.window(), "tabBase"))).center());
    QTest::qWait(100);
    QCOMPARE(message(), refused);

    // The next command to the drive is the next action.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    clickInScrollArea("btnMotorParamRefresh");
    // The message is already empty right after the click, before the drive answers: sending a
    // command clears it, not the reply.
    QCOMPARE(message(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList { "03:0x0300:32:1" }, 3000);
    // The extra wait shows that the refresh's answer does not bring the refusal text back.
    QTest::qWait(200);
    QCOMPARE(message(), QString());
}

void TestRefusal::refusedValueDialogWrite()
{
    auto *field = fixture.window()->findChild<CustomDoubleClickLineEdit *>(QStringLiteral("dclEditRunMode"));
    // Reads the motion block once so the run-mode field has text; the drive is then given 2 at
    // 0x0110 and told to refuse writes there with code 2.
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), RegisterMap::MotionRead.address,
                       RegisterMap::MotionRead.count));
    QTRY_VERIFY(!field->text().isEmpty());
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0110 2")));
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0110 0x0110 writes")));
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    // The handler answers the value dialog the double click opens: it picks Cycle and confirms,
    // which makes the window write 0x0110.
    answerDialogsDuring({ [](QWidget *modal) {
                            auto *dialog = qobject_cast<AXOValueDialog *>(modal);
                            QVERIFY(dialog);
                            dialog->comboBox()->setCurrentIndex(
                                dialog->comboBox()->findText(QStringLiteral("Cycle")));
                            button(dialog, "btnOk")->click();
                        } },
                        [&] { QTest::mouseDClick(field, Qt::LeftButton); });

    QTRY_COMPARE_WITH_TIMEOUT(
        message(), QStringLiteral("The drive refused the value at 0x0110 (illegal data address)"), 5000);
    // After the read-back the field shows the drive's 2, displayed as Selection, not the chosen
    // Cycle.
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("Selection"), 3000);
    // A single-register block, so the message says "the value" rather than "the values".
    QCOMPARE(commands(), QStringList({ "10:0x0110:1:1", "03:0x0110:1:1" }));
    QCOMPARE(fixture.drive().get(0x0110), QList<int> { 2 });
    QVERIFY(connected(fixture.window()));
}

void TestRefusal::refusedMove()
{
    // The move block as the drive holds it before the refused Go; the refused write must leave it
    // unchanged.
    const QList<int> targets = fixture.drive().get(RegisterMap::MoveBlock, RegisterMap::MoveBlockWords);
    // Code 4 on writes to 0x0102–0x0108 refuses the seven-word move block Go writes: 0x0102 + 7 −
    // 1 = 0x0108.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 4 0x0102 0x0108 writes")));
    child<QTabWidget>(fixture.window(), "tabWidgetMain")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabControl"));
    child<QTabWidget>(fixture.window(), "tabWidgetControl")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabMotion"));
    QTest::mouseClick(button(fixture.window(), "btnGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(
        message(), QStringLiteral("The drive refused the values at 0x0102–0x0108 (device failure)"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0102:7:1", "03:0x0102:7:1" }), 3000);
    QCOMPARE(fixture.drive().get(RegisterMap::MoveBlock, RegisterMap::MoveBlockWords), targets);
    QVERIFY(connected(fixture.window()));
    // Polling still goes on after the refused move.
    const int reads = statusReads();
    QTRY_VERIFY_WITH_TIMEOUT(statusReads() > reads, 3000);
}

// A refused status read has no result; the next one must still go out.
void TestRefusal::refusedStatusReadKeepsPolling()
{
    // Without "writes" the fault hits reads of 0x0600–0x061F, the 32 registers the status read
    // asks for: 0x0600 + 32 − 1 = 0x061F.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0600 0x061F")));
    QTRY_COMPARE_WITH_TIMEOUT(
        message(), QStringLiteral("The drive refused to read 0x0600–0x061F (illegal data address)"), 5000);
    const int reads = statusReads();
    QTRY_VERIFY_WITH_TIMEOUT(statusReads() >= reads + 3, 5000);
    QVERIFY(connected(fixture.window()));
}

void TestRefusal::messageInChinese()
{
    // Language 0 gives the Chinese texts. The scope guard reloads language 1 even when a check
    // below fails and returns early, so later cases still compare English.
    AppTranslator::instance()->load(0);
    const auto english = qScopeGuard([] { AppTranslator::instance()->load(1); });
    showPidPage();
    // Only 0x0201 is refused, yet the message names the whole written block 0x0200–0x0206, because
    // the refusal is reported for the request that contained it.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x0201 0x0201 writes")));
    clickInScrollArea("btnPIDSet");
    QTRY_COMPARE_WITH_TIMEOUT(message(),
                              QStringLiteral("驱动器拒绝了 0x0200–0x0206 处的数值（非法数据地址）"), 5000);
    QVERIFY(connected(fixture.window()));
}

void TestRefusal::messageTexts_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("withUnit");
    QTest::addColumn<QString>("text");

    // Rows cover singular and plural wording, the last address taken as address + count − 1 in
    // upper-case hex (0x040D + 3 − 1 = 0x040F), reads against writes, and exception codes 1 to 8.
    QTest::newRow("one register") << 0x06 << 0x0200 << 1 << 2 << false
                                  << "The drive refused the value at 0x0200 (illegal data address)";
    QTest::newRow("a block of one") << 0x10 << 0x0411 << 1 << 3 << false
                                    << "The drive refused the value at 0x0411 (illegal data value)";
    QTest::newRow("hex digits upper case")
        << 0x10 << 0x040D << 3 << 1 << false
        << "The drive refused the values at 0x040D–0x040F (illegal function)";
    QTest::newRow("write and read") << 0x17 << 0x0102 << 7 << 6 << false
                                    << "The drive refused the values at 0x0102–0x0108 (busy)";
    QTest::newRow("read") << 0x03 << 0x0820 << 5 << 4 << false
                          << "The drive refused to read 0x0820–0x0824 (device failure)";
    QTest::newRow("one of several drives") << 0x06 << 0x0100 << 1 << 5 << true
                                           << "The drive with unit id 4 refused the value at 0x0100 "
                                              "(acknowledge: the drive is still carrying out a long command)";
    QTest::newRow("negative acknowledge") << 0x06 << 0x0100 << 1 << 7 << false
                                          << "The drive refused the value at 0x0100 (negative acknowledge)";
    QTest::newRow("memory parity") << 0x06 << 0x0100 << 1 << 8 << false
                                   << "The drive refused the value at 0x0100 (memory parity error)";
}

void TestRefusal::messageTexts()
{
    QFETCH(int, function);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, code);
    QFETCH(bool, withUnit);
    QFETCH(QString, text);
    // unit is always 4; only the row with withUnit true expects it in the text.
    RequestRefusal refusal;
    refusal.unit = 4;
    refusal.function = function;
    refusal.address = address;
    refusal.count = count;
    refusal.exceptionCode = code;
    QCOMPARE(RefusalNotice::message(refusal, withUnit), text);
}

void TestRefusal::realLossStillDisconnects_data()
{
    QTest::addColumn<QString>("fault");
    // Both faults take the drive away altogether, unlike an exception reply, so the window must
    // disconnect.
    QTest::newRow("no reply") << QStringLiteral("noreply");
    QTest::newRow("connection closed") << QStringLiteral("close-after 1");
}

void TestRefusal::realLossStillDisconnects()
{
    QFETCH(QString, fault);
    QVERIFY(fixture.drive().ok(QStringLiteral("fault ") + fault));
    showPidPage();
    clickInScrollArea("btnPIDSet");
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 5000);
    // The lost-connection text replaces any refusal text, and the next case's init reconnects.
    QCOMPARE(message(), QStringLiteral("The connection to the drive was lost; reconnect when it is back."));
}

QTEST_MAIN(TestRefusal)
#include "tst_refusal.moc"
