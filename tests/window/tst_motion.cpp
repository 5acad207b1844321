// Motion control and the status display of the control window, connected by
// Modbus TCP to the simulated drive as a real process: what the buttons write,
// and what the window shows of what the drive reports.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "controlpanellogic.h"
#include "customled.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PanelFixture;

// The drive is started once for the whole class and stays connected between tests; init empties
// its request log so each test sees only its own requests.
class TestMotion : public QObject
{
    Q_OBJECT

private slots:
    void moveBlockWords_data();
    void moveBlockWords();

    void initTestCase();
    void cleanupTestCase();
    void init();

    void goWritesTheMoveBlockThenReadsItBack();
    void typedValuesAreSentAsTyped_data();
    void typedValuesAreSentAsTyped();
    void jogWritesTheStrokeEnds_data();
    void jogWritesTheStrokeEnds();
    void enableChangesOnlyOnReadBack();
    void enableTextFollowsTheDriveAcrossLanguages();
    void alarmIndicatorsFollowTheBits_data();
    void alarmIndicatorsFollowTheBits();
    void alarmResetClearsTheAlarms();
    void temperatureShownInDegrees_data();
    void temperatureShownInDegrees();
    void storageAndHoming();
    void motionReadBackClampsToSliders();
    void pausedMonitoringShowsNoLiveState();
    void commandsDoNothingWhileDisconnected();

private:
    // Requests logged since the last clear, apart from the status reads.
    QStringList commands() { return withoutStatusReads(fixture.drive().requests()); }

    ConnectedWindow fixture;
};

void TestMotion::moveBlockWords_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("words");
    // The position takes two words, high word first, then speed, force, acc and dec, and a last
    // word of 1. 12.35 mm is 1235 in hundredths.
    QTest::newRow("12.35 mm") << 1235 << QList<int> { 0, 1235, 40, 50, 60, 70, 1 };
    // Negative positions go as 32-bit two's complement: -1 fills both words with 0xFFFF.
    QTest::newRow("-0.01 mm") << -1 << QList<int> { 0xFFFF, 0xFFFF, 40, 50, 60, 70, 1 };
    // 0x12345 does not fit one word: 0x0001 goes high and 0x2345 low.
    QTest::newRow("above 16 bits") << 0x12345 << QList<int> { 0x0001, 0x2345, 40, 50, 60, 70, 1 };
}

void TestMotion::moveBlockWords()
{
    QFETCH(int, position);
    QFETCH(QList<int>, words);
    QCOMPARE(ControlPanelLogic::moveBlock(position, 40, 50, 60, 70), words);
}

void TestMotion::initTestCase()
{
    QVERIFY(fixture.start());
    // Stroke mapped to 0..2000 (0.01 mm), drive disabled, speed above the slider range.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0404 0 0 0 2000")));
    // The drive starts disabled.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 0")));
    QVERIFY(fixture.open());
    QVERIFY(fixture.connect());
    // Waits for at least eight requests other than status reads, so the reads done on connect are
    // over before the first test clears the log.
    QTRY_VERIFY_WITH_TIMEOUT(commands().size() >= 8, 5000);
}

void TestMotion::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestMotion::init()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
}

void TestMotion::goWritesTheMoveBlockThenReadsItBack()
{
    // Enabled, the drive moves when the block is written; it is disabled again at the end so later
    // tests start the same way.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 1")));
    child<QDoubleSpinBox>(fixture.window(), "dSBoxPosition")->setValue(12.35);
    // Millimetres in the box, hundredths on the slider: 12.35 becomes 1235.
    QCOMPARE(child<QSlider>(fixture.window(), "hSliderPosition")->value(), 1235);
    child<QSpinBox>(fixture.window(), "sBoxSpeed")->setValue(40);
    child<QSpinBox>(fixture.window(), "sBoxForce")->setValue(50);
    child<QSpinBox>(fixture.window(), "sBoxAcc")->setValue(60);
    child<QSpinBox>(fixture.window(), "sBoxDec")->setValue(70);

    // Two words at 0x060D, taken before Go, so a change afterwards shows the drive moving.
    const QList<int> strokeBefore = fixture.drive().get(0x060D, 2);
    button(fixture.window(), "btnGo")->click();
    // One write of the seven-word block at 0x0102 and one read of the same seven words, nothing
    // else.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0102:7:1", "03:0x0102:7:1" }), 3000);
    QCOMPARE(fixture.drive().get(0x0102, 6), QList<int>({ 0, 1235, 40, 50, 60, 70 }));
    // The trigger was written as 1: the enabled drive sets off towards the target.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.drive().get(0x060D, 2) != strokeBefore, 3000);
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0100 0")));
}

void TestMotion::typedValuesAreSentAsTyped_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");
    // Typed text becomes hundredths of a millimetre: 7.5 gives 750 and 0.05 gives 5, with 0 in the
    // high word.
    QTest::newRow("position 12.35") << "dSBoxPosition"
                                    << "12.35" << 0x0102 << QList<int> { 0, 1235 };
    QTest::newRow("position 7.5") << "dSBoxPosition"
                                  << "7.5" << 0x0102 << QList<int> { 0, 750 };
    QTest::newRow("position 0.05") << "dSBoxPosition"
                                   << "0.05" << 0x0102 << QList<int> { 0, 5 };
    QTest::newRow("position 19.99") << "dSBoxPosition"
                                    << "19.99" << 0x0102 << QList<int> { 0, 1999 };
    // 25 mm lies past the 20.00 mm stroke end, so 2000 is sent.
    QTest::newRow("position past the stroke end") << "dSBoxPosition"
                                                  << "25" << 0x0102 << QList<int> { 0, 2000 };
    QTest::newRow("speed 55") << "sBoxSpeed"
                              << "55" << 0x0104 << QList<int> { 55 };
    QTest::newRow("force 7") << "sBoxForce"
                             << "7" << 0x0105 << QList<int> { 7 };
    QTest::newRow("acc 100") << "sBoxAcc"
                             << "100" << 0x0106 << QList<int> { 100 };
    // 150 is above the limit of 100, so 100 is sent.
    QTest::newRow("dec past 100") << "sBoxDec"
                                  << "150" << 0x0107 << QList<int> { 100 };
}

// As an operator does it: select the box's text, type, Tab away, press Go.
void TestMotion::typedValuesAreSentAsTyped()
{
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(int, address);
    QFETCH(QList<int>, words);
    fixture.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window()));
    auto *box = child<QAbstractSpinBox>(fixture.window(), boxName.toLatin1().constData());
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Ctrl+A selects the whole text so the typed value replaces it; Tab then moves focus away,
    // which the check after it confirms, before Go is pressed.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!box->hasFocus());

    button(fixture.window(), "btnGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0102:7:1", "03:0x0102:7:1" }), 3000);
    // Only the words of the box typed in are compared.
    QCOMPARE(fixture.drive().get(address, words.size()), words);
}

void TestMotion::jogWritesTheStrokeEnds_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("position");
    QTest::newRow("forward") << "btnJogForward" << 2000;
    QTest::newRow("back") << "btnJogBack" << 0;
}

void TestMotion::jogWritesTheStrokeEnds()
{
    QFETCH(QString, buttonName);
    QFETCH(int, position);
    // The speed set here is not what jog writes: the block below carries 100 for speed, force, acc
    // and dec.
    child<QSpinBox>(fixture.window(), "sBoxSpeed")->setValue(10);
    // Jog forward writes the slider maximum, 2000, and jog back writes 0.
    QCOMPARE(child<QSlider>(fixture.window(), "hSliderPosition")->maximum(), 2000);

    button(fixture.window(), buttonName.toLatin1().constData())->click();
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:0x0102:7:1", "03:0x0102:7:1" }), 3000);
    QCOMPARE(fixture.drive().get(0x0102, 6), QList<int>({ 0, position, 100, 100, 100, 100 }));
    // The read-back brings the sliders to the block written.
    QTRY_COMPARE_WITH_TIMEOUT(child<QSpinBox>(fixture.window(), "sBoxSpeed")->value(), 100, 3000);
    QCOMPARE(child<QSlider>(fixture.window(), "hSliderPosition")->value(), position);
}

void TestMotion::enableChangesOnlyOnReadBack()
{
    QAbstractButton *enable = button(fixture.window(), "btnEnable");
    auto *indicator = child<QAbstractButton>(fixture.window(), "statusBoxEnable");
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Enable"), 3000);

    // However slow the drive, the text waits for its read-back.
    QVERIFY(fixture.drive().ok(QStringLiteral("fault delay 300")));
    enable->click();
    QCOMPARE(enable->text(), QStringLiteral("Enable"));
    QTest::qWait(150);
    QCOMPARE(enable->text(), QStringLiteral("Enable"));
    QVERIFY(!indicator->isChecked());
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Disable"), 3000);
    QVERIFY(indicator->isChecked());
    QCOMPARE(fixture.drive().get(0x0100), QList<int>({ 1 }));
    // Enable is one write to 0x0100 followed by a read of it, and the text changes only on that
    // read.
    QCOMPARE(commands().mid(0, 2), QStringList({ "10:0x0100:1:1", "03:0x0100:1:1" }));

    enable->click();
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Enable"), 3000);
    QVERIFY(!indicator->isChecked());
    QCOMPARE(fixture.drive().get(0x0100), QList<int>({ 0 }));
}

void TestMotion::enableTextFollowsTheDriveAcrossLanguages()
{
    QAbstractButton *enable = button(fixture.window(), "btnEnable");
    auto *languages = child<QComboBox>(fixture.window(), "cBoxLanguage");
    // Picks a language by its item data and applies it with the set button; 0 gives Chinese texts
    // and 1 English.
    const auto switchTo = [&](int language) {
        languages->setCurrentIndex(languages->findData(language));
        button(fixture.window(), "btnLanguageSet")->click();
    };
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Enable"), 3000);
    switchTo(0);
    // The text follows the language while the drive stays disabled, and after enabling it does the
    // same with the other word.
    QCOMPARE(enable->text(), QStringLiteral("使能"));
    switchTo(1);
    QCOMPARE(enable->text(), QStringLiteral("Enable"));

    enable->click();
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Disable"), 3000);
    switchTo(0);
    QCOMPARE(enable->text(), QStringLiteral("失能"));
    switchTo(1);
    QCOMPARE(enable->text(), QStringLiteral("Disable"));
    enable->click();
    QTRY_COMPARE_WITH_TIMEOUT(enable->text(), QStringLiteral("Enable"), 3000);
}

void TestMotion::alarmIndicatorsFollowTheBits_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("lit");
    // 0x0021 has bits 0 and 5 set.
    QTest::newRow("over temperature and falling")
        << 0x0021 << QStringList { "statusBoxOverTemp", "statusBoxFalling" };
    // 0x001E has bits 1 to 4 set.
    QTest::newRow("locked, over speed, init failure, over limit")
        << 0x001E
        << QStringList { "statusBoxLocked", "statusBoxOverSpeed", "statusBoxInitFailure",
                         "statusBoxOverLimit" };
    // Bit 6 has no lamp: all six stay off.
    QTest::newRow("bit 6 only") << 0x0040 << QStringList {};
}

void TestMotion::alarmIndicatorsFollowTheBits()
{
    QFETCH(int, bits);
    QFETCH(QStringList, lit);
    const QStringList all = { "statusBoxOverTemp",    "statusBoxLocked",    "statusBoxOverSpeed",
                              "statusBoxInitFailure", "statusBoxOverLimit", "statusBoxFalling" };
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm %1").arg(bits)));
    // Emptied after the alarm is set, so only status reads sent afterwards are counted.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    // Two status results after the change have surely reached the window.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.drive().requests().count(QStringLiteral("03:0x0600:32:1")) >= 2, 3000);
    // Gives the window a moment to handle the last reply before the lamps are checked.
    QTest::qWait(20);
    for (const QString &name : all)
        QVERIFY2(fixture.window()->findChild<QAbstractButton *>(name)->isChecked() == lit.contains(name),
                 qPrintable(name));

    button(fixture.window(), "btnAlarmReset")->click();
    // The read-back of 0x0403 comes after the reset write; the lamps then go off within the
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("03:0x0403:1:1")), 3000);
    for (const QString &name : all)
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->findChild<QAbstractButton *>(name)->isChecked(), 3000);
}

void TestMotion::alarmResetClearsTheAlarms()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm 0x21")));
    auto *falling = child<QAbstractButton>(fixture.window(), "statusBoxFalling");
    QTRY_VERIFY_WITH_TIMEOUT(falling->isChecked(), 3000);
    button(fixture.window(), "btnAlarmReset")->click();
    QTRY_VERIFY_WITH_TIMEOUT(commands().size() >= 2, 3000);
    // Reset is a write to 0x0403 followed by a read of it.
    QCOMPARE(commands().mid(0, 2), QStringList({ "10:0x0403:1:1", "03:0x0403:1:1" }));
    QTRY_VERIFY_WITH_TIMEOUT(!falling->isChecked(), 3000);
    // Both bits of 0x21 go off together.
    QVERIFY(!child<QAbstractButton>(fixture.window(), "statusBoxOverTemp")->isChecked());
}

void TestMotion::temperatureShownInDegrees_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("shown");
    // The drive reports tenths of a degree: 253 shows as 25.3.
    QTest::newRow("25.3") << 253 << 25.3;
    QTest::newRow("below zero") << -5 << -0.5;
    // 2000 would be 200.0 degrees; the display stops at 150.0.
    QTest::newRow("clamped at 150") << 2000 << 150.0;
}

void TestMotion::temperatureShownInDegrees()
{
    QFETCH(int, raw);
    QFETCH(double, shown);
    QVERIFY(fixture.drive().ok(QStringLiteral("set temperature %1").arg(raw)));
    auto *box = child<QDoubleSpinBox>(fixture.window(), "dsBoxCurTemp");
    QTRY_COMPARE_WITH_TIMEOUT(box->value(), shown, 3000);
    // The text shows exactly one decimal.
    QCOMPARE(box->text(), QString::number(shown, 'f', 1));
    // Back to the drive's own temperature for later tests.
    QVERIFY(fixture.drive().ok(QStringLiteral("set temperature auto")));
}

void TestMotion::storageAndHoming()
{
    // Word 0x0614 set to 0 gives LED style 0; after the button the LED shows style 2.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0614 0")));
    auto *led = child<CustomLED>(fixture.window(), "LEDPowerOffStorage");
    QTRY_COMPARE_WITH_TIMEOUT(led->ledStatusStyle(), 0, 3000);
    button(fixture.window(), "btnPowerOffStorage")->click();
    QTRY_COMPARE_WITH_TIMEOUT(led->ledStatusStyle(), 2, 3000);

    button(fixture.window(), "btnReturnZero")->click();
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("06:0x0402:1:1")), 3000);
    // Homing is two single-register writes, 0x0401 first and then 0x0402, with no read-back.
    QCOMPARE(commands(), QStringList({ "06:0x0401:1:1", "06:0x0402:1:1" }));
}

void TestMotion::motionReadBackClampsToSliders()
{
    // The connect reads bring the whole motion block.
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 3000);
    // The reading thread must be over before the drive's block is changed and the window connects
    // again.
    QVERIFY(threadEnded());
    // Out-of-range values: position 5000 is above the 2000 end, speed 150 is above 100 and force 0
    // is below 1, while acc 30 is in range.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0102 0 5000 150 0 30 30")));
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(connected(fixture.window()), 5000);
    // Acc has a value that needs no clamping, so seeing 30 in its box tells that the block has
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(child<QSpinBox>(fixture.window(), "sBoxAcc")->value(), 30, 3000);
    QCOMPARE(child<QSpinBox>(fixture.window(), "sBoxSpeed")->value(), 100);
    QCOMPARE(child<QSlider>(fixture.window(), "hSliderSpeed")->value(), 100);
    QCOMPARE(child<QSpinBox>(fixture.window(), "sBoxForce")->value(), 1);
    QCOMPARE(child<QSlider>(fixture.window(), "hSliderPosition")->value(), 2000);
    // 2000 hundredths is 20.0 mm.
    QCOMPARE(child<QDoubleSpinBox>(fixture.window(), "dSBoxPosition")->value(), 20.0);
}

// While reading is stopped the alarm lamps must not pass an old state off as live.
void TestMotion::pausedMonitoringShowsNoLiveState()
{
    auto *overTemp = child<QAbstractButton>(fixture.window(), "statusBoxOverTemp");
    auto *falling = child<QAbstractButton>(fixture.window(), "statusBoxFalling");
    auto *note = child<QLabel>(fixture.window(), "labelMonitorPaused");
    QVERIFY(note->isHidden());
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm 0x01")));
    QTRY_VERIFY_WITH_TIMEOUT(overTemp->isChecked(), 3000);

    // The chart read button pauses status reading: the note shows, the lamps are cleared and
    // disabled, and the temperature text is empty.
    button(fixture.window(), "btnChartRead")->click();
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(QStringLiteral("Monitoring paused")));
    QVERIFY(!overTemp->isChecked());
    QVERIFY(!overTemp->isEnabled());
    QVERIFY(child<QAbstractSpinBox>(fixture.window(), "dsBoxCurTemp")->text().isEmpty());

    // A new alarm while paused: even a status result that reaches the window shows nothing.
    QVERIFY(fixture.drive().ok(QStringLiteral("set alarm 0x21")));
    // Forces one status read of 32 words at 0x0600, so a result with the new bits does reach the
    // window.
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), 0x0600, 32));
    QVERIFY(!falling->isChecked());
    QVERIFY(!overTemp->isChecked());
    QVERIFY(note->isVisible());

    // Resuming hides the note and enables the lamps again; the next status read lights both bits
    // of 0x21.
    button(fixture.window(), "btnChartRead")->click();
    QVERIFY(note->isHidden());
    QVERIFY(falling->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(falling->isChecked() && overTemp->isChecked(), 3000);
    // Clears the alarm so later tests start without one.
    button(fixture.window(), "btnAlarmReset")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!falling->isChecked(), 3000);
}

void TestMotion::commandsDoNothingWhileDisconnected()
{
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 3000);
    QVERIFY(threadEnded());
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    for (const char *name : { "btnAlarmReset", "btnPowerOffStorage" }) {
        // The buttons stay enabled while disconnected; the check is that pressing them sends
        // nothing.
        QVERIFY(button(fixture.window(), name)->isEnabled());
        button(fixture.window(), name)->click();
    }
    // 200 ms for any request that a click might have sent to show up in the log.
    QTest::qWait(200);
    QCOMPARE(fixture.drive().requests(), QStringList());
}

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
