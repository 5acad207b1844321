// The parameter pages of the control window against the simulated drive as a
// real process: what each "Set" and mode button writes, what a "Refresh"
// shows, and the ranges the motor and stroke results give the live controls.
#include "appsettings.h"
#include "axochart.h"
#include "axocontrolwindow.h"
#include "connectedwindow.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <memory>

using namespace PanelFixture;
using Settings = QList<QPair<QString, int>>;

namespace {
// A request of the drive's log without its function code: "0x0404:4:1".
QString block(int address, int count)
{
    // Pads the address to four upper-case hex digits and appends the count and a fixed 1, so
    // block(0x030F, 1) gives "0x030F:1:1". The cases put "10:" or "03:" in front to match a write
    // or a read in the drive's log.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper()
        + QStringLiteral(":%1:1").arg(count);
}
} // namespace
// Registered so that QTest::addColumn<Settings> and QFETCH can carry a data row's widget-name and
// value pairs inside a QVariant.
Q_DECLARE_METATYPE(Settings)

class TestParameterPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Slots run in the order declared. nothingIsSentWhileDisconnected disconnects and nothing
    // reconnects afterwards, so it has to stay last.
    void setWritesTheGroupAndReadsItBack_data();
    void setWritesTheGroupAndReadsItBack();
    void negativeLongReadsBack();
    void modeButtonsWriteAndIndicatorsFollowTheReadBack_data();
    void modeButtonsWriteAndIndicatorsFollowTheReadBack();
    void refreshShowsWhatTheDriveHolds_data();
    void refreshShowsWhatTheDriveHolds();
    void unknownBaudCodeIsNotWritten();
    void zeroMaximaLeaveTheChartAxes();
    void strokeMappingSetsTheLiveRanges();
    void wheelScrollsThePageNotAnUnfocusedBox();
    void nothingIsSentWhileDisconnected();

private:
    // Read after the drive's log has been cleared, so the exact-list comparisons below see only
    // what one button caused, in the order the drive served it.
    QStringList commands() { return withoutStatusReads(fixture.drive().requests()); }
    void setWidget(const QString &name, int value);
    // Looks the button up by object name in the window. button() takes a C string, hence the
    // Latin-1 conversion.
    void click(const QString &name) { button(fixture.window(), name.toLatin1().constData())->click(); }

    // One window and one simulated drive serve every case: they start in initTestCase and close in
    // cleanupTestCase. Registers that a case changes stay changed for the next one, which is why
    // some cases write the old values back before they end.
    ConnectedWindow fixture;
};

void TestParameterPages::initTestCase()
{
    // Starts the simulated drive, opens the window and connects; every case needs this link.
    QVERIFY(fixture.startOpenAndConnect());
    QVERIFY(fixture.waitForConnectReads());
    // A speed maximum of 1000 in the box shows the connect reads have filled the motor page. The
    // short wait after it lets late answers arrive before the first case clears the log.
    QTRY_COMPARE_WITH_TIMEOUT(child<QSpinBox>(fixture.window(), "sBoxMotorSpeedMax")->value(), 1000, 5000);
    QTest::qWait(200);
}

void TestParameterPages::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestParameterPages::init()
{
    // Runs before every case and every data row, so each one starts with an empty request log.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
}

// Sets a widget the way its type takes a value: a spin box gets the value, a combo box selects the
// item whose data equals it (findData gives -1, so no selection, when none matches), and a radio
// button is checked for any non-zero value. A missing widget or one of another type fails the
// case; QVERIFY2 and QFAIL return from this helper only.
void TestParameterPages::setWidget(const QString &name, int value)
{
    QWidget *widget = fixture.window()->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    if (auto *box = qobject_cast<QSpinBox *>(widget))
        box->setValue(value);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentIndex(combo->findData(value));
    else if (auto *radio = qobject_cast<QRadioButton *>(widget))
        radio->setChecked(value != 0);
    else
        QFAIL(qPrintable(name));
}

// Each row gives the Set button, the widgets to fill, the first register written and the words the
// drive must then hold. Longs go out as two words, high word first, with negatives in two's
// complement: 150000 is 0x0002 0x49F0 (2 × 65536 + 18928), -1 is 0xFFFF 0xFFFF and -300 is 0xFFFF
// 0xFED4.
void TestParameterPages::setWritesTheGroupAndReadsItBack_data()
{
    QTest::addColumn<QString>("setButton");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("words");

    QTest::newRow("stroke maximum 150000")
        << "btnStrokeMappingSet"
        << Settings { { "sBoxStrokeMappingMin", 0 }, { "sBoxStrokeMappingMax", 150000 } } << 0x0404
        << QList<int> { 0, 0, 0x0002, 0x49F0 };
    // Position minimum and maximum take two words each, then speed, current, acceleration and
    // deceleration take one word each: eight words from 0x0301, with 70000 as 0x0001 0x1170.
    QTest::newRow("motor limits")
        << "btnMotorParamSet" << Settings { { "sBoxMotorPositionMin", -1 }, { "sBoxMotorPositionMax", 70000 },
                                            { "sBoxMotorSpeedMax", 1200 },  { "sBoxMotorCurrentMax", 1500 },
                                            { "sBoxMotorAccMax", 3000 },    { "sBoxMotorDecMax", 3500 } }
        << 0x0301 << QList<int> { 0xFFFF, 0xFFFF, 0x0001, 0x1170, 1200, 1500, 3000, 3500 };
    QTest::newRow("homing") << "btnZeroParamSet"
                            << Settings { { "sBoxMotorZeroDistance", -300 },
                                          { "sBoxMotorZeroSpeed", 250 },
                                          { "sBoxMotorZeroCurrent", 350 },
                                          { "sBoxMotorZeroAcc", 2500 },
                                          { "sBoxMotorZeroDec", 2600 } }
                            << 0x0309 << QList<int> { 0xFFFF, 0xFED4, 250, 350, 2500, 2600 };
    QTest::newRow("PID") << "btnUiSet"
                         << Settings { { "sBoxPID_P", 300 },
                                       { "sBoxPID_I", 20 },
                                       { "sBoxPID_D", 4 },
                                       { "sBoxPID_Uimax", 12000 },
                                       { "sBoxPID_Uimin", -12000 } }
                         << 0x0200 << QList<int> { 300, 20, 4, 1000, 800, 12000, 0xD120 };
    QTest::newRow("error precision") << "btnErrorPrecisionSet"
                                     << Settings { { "sBoxPositionBias", 7 }, { "sBoxForceBias", 9 } }
                                     << 0x0409 << QList<int> { 7, 9 };
    // The zero offset is a signed long, so -150 is 0xFFFF 0xFF6A, while the timeout is one
    // unsigned word, so 65535 goes out as 0xFFFF.
    QTest::newRow("offset compensation")
        << "btnOffsetCompensationSet"
        << Settings { { "sBoxZeroOffset", -150 }, { "sBoxOffsetTimeout", 65535 } } << 0x040D
        << QList<int> { 0xFFFF, 0xFF6A, 0xFFFF };
    QTest::newRow("temperature threshold")
        << "btnDeviceParamSet" << Settings { { "sBoxTempThreshold", 95 } } << 0x0411 << QList<int> { 95 };
    QTest::newRow("built-in demo on")
        << "btnBuildInDemoSet" << Settings { { "radioBtnAutoRunEnable", 1 } } << 0x0420 << QList<int> { 1 };
    QTest::newRow("built-in demo off")
        << "btnBuildInDemoSet" << Settings { { "radioBtnAutoRunDisable", 1 } } << 0x0420 << QList<int> { 0 };
    // Three words from 0x0422 carry two fields. 0x0423 sits between them and must be written as 0,
    // which the case proves by putting 7 there first.
    QTest::newRow("other parameters: 0 between the times")
        << "btnOtherParamSet"
        << Settings { { "sBoxPosReachedDelay", 100 }, { "sBoxZeroReachedTimeout", 2000 } } << 0x0422
        << QList<int> { 100, 0, 2000 };
    QTest::newRow("digital I/O times")
        << "btnDIOParamSet" << Settings { { "sBoxDIWinTime", 20 }, { "sBoxDOWinTime", 60 } } << 0x0501
        << QList<int> { 20, 60 };
    // Data format and response cycle are the drive's; only id and baud go out.
    QTest::newRow("modbus config: slave id and baud only") << "btnModbusConfigSet"
                                                           << Settings { { "sBoxConfigSlaveID", 1 },
                                                                         { "cBoxConfigBaud", 3 },
                                                                         { "cBoxConfigDataFormat", 2 },
                                                                         { "sBoxConfigReponseCycle", 99 } }
                                                           << 0x0701 << QList<int> { 1, 3 };
}

void TestParameterPages::setWritesTheGroupAndReadsItBack()
{
    QFETCH(QString, setButton);
    QFETCH(Settings, settings);
    QFETCH(int, address);
    QFETCH(QList<int>, words);
    // Whatever sat in the padding register is overwritten with 0.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0423 7")));
    for (const auto &setting : settings)
        setWidget(setting.first, setting.second);

    click(setButton);
    // The click must produce exactly a write of the group followed by a read-back of the same
    // block, with nothing between. The count is the length of the expected word list, e.g.
    // "10:0x0301:8:1" for the motor row.
    const QString written = block(address, words.size());
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + written, "03:" + written }), 3000);
    // The drive's registers, not the widgets, prove the encoding was right.
    QCOMPARE(fixture.drive().get(address, words.size()), words);
}

// A position minimum of -1 must go out as 0xFFFF 0xFFFF, and a Refresh must join those two words
// back into -1.
void TestParameterPages::negativeLongReadsBack()
{
    auto *minimum = child<QSpinBox>(fixture.window(), "sBoxMotorPositionMin");
    minimum->setValue(-1);
    click(QStringLiteral("btnMotorParamSet"));
    // Two requests are expected: the write and its read-back.
    QTRY_COMPARE_WITH_TIMEOUT(commands().size(), 2, 3000);
    QCOMPARE(fixture.drive().get(0x0301, 2), QList<int>({ 0xFFFF, 0xFFFF }));
    // Let the read-back land before the field is spoilt.
    QTest::qWait(300);

    // Changes the box locally so that only the refresh can bring -1 back. The refresh reads the
    // whole motor page, 32 words from 0x0300, as the third request.
    minimum->setValue(5);
    click(QStringLiteral("btnMotorParamRefresh"));
    QTRY_COMPARE_WITH_TIMEOUT(commands().size(), 3, 3000);
    QCOMPARE(commands().last(), QStringLiteral("03:0x0300:32:1"));
    QTRY_COMPARE_WITH_TIMEOUT(minimum->value(), -1, 3000);
}

// Each mode button writes one value to one register. The two lock rotor buttons share 0x0314 with
// 2 and 1; the return-zero and movement pairs share their registers with 1 and 0.
void TestParameterPages::modeButtonsWriteAndIndicatorsFollowTheReadBack_data()
{
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("indicator");
    QTest::newRow("lock rotor mode 3") << "btnLRH3" << 0x0314 << 2 << "statusBoxLRH3";
    QTest::newRow("lock rotor mode 2") << "btnLRH2" << 0x0314 << 1 << "statusBoxLRH2";
    QTest::newRow("zero mode condition")
        << "btnMotorZeroModeCondition" << 0x030F << 1 << "statusBoxMotorZeroModeCondition";
    QTest::newRow("auto return zero") << "btnMotorZeroAuto" << 0x0310 << 1 << "statusBoxMotorZeroAuto";
    QTest::newRow("manual return zero") << "btnMotorZeroManual" << 0x0310 << 0 << "statusBoxMotorZeroManual";
    QTest::newRow("direction 2") << "btnMotorDirection2" << 0x0311 << 1 << "statusBoxMotorDirection2";
    QTest::newRow("incremental") << "btnMovementIncremental" << 0x0313 << 1 << "statusBoxMovementIncremental";
    QTest::newRow("absolute") << "btnMovementAbsolute" << 0x0313 << 0 << "statusBoxMovementAbsolute";
}

void TestParameterPages::modeButtonsWriteAndIndicatorsFollowTheReadBack()
{
    QFETCH(QString, modeButton);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, indicator);
    auto *shown = child<QAbstractButton>(fixture.window(), indicator.toLatin1().constData());
    // Start from the other value, shown.
    QVERIFY(fixture.drive().ok(QStringLiteral("put %1 %2").arg(address).arg(value == 0 ? 1 : 0)));
    click(QStringLiteral("btnMotorParamRefresh"));
    // The indicator check passes as soon as the box is unchecked, so the refresh request is
    // awaited first to know it was served.
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("03:0x0300:32:1")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isChecked(), 3000);
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    click(modeButton);
    // The click alone changes nothing on screen.
    QVERIFY(!shown->isChecked());
    const QString written = block(address, 1);
    // A write and then a read-back of the single register, after which the indicator must follow
    // the value the drive returned.
    QTRY_COMPARE_WITH_TIMEOUT(commands(), QStringList({ "10:" + written, "03:" + written }), 3000);
    QCOMPARE(fixture.drive().get(address), QList<int>({ value }));
    QTRY_VERIFY_WITH_TIMEOUT(shown->isChecked(), 3000);
}

// Each row puts raw register values on the drive (several values after one address fill
// consecutive registers), presses a Refresh and names the widget and what it must show. That is
// text for line edits, the value for spin boxes and the checked state for buttons; for combo boxes
// it is the index when the expected value is an int, otherwise the item text.
void TestParameterPages::refreshShowsWhatTheDriveHolds_data()
{
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("refreshButton");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("input function") << "put 0x0514 28"
                                    << "btnDIOParamRefresh"
                                    << "dclEditFuncDI3" << QVariant(QStringLiteral("MultiPosEnable"));
    QTest::newRow("input edge the editor does not offer")
        << "put 0x0511 3"
        << "btnDIOParamRefresh"
        << "dclEditLogicDI1" << QVariant(QStringLiteral("DescendingEdge"));
    QTest::newRow("unknown input function shows nothing") << "put 0x0510 5"
                                                          << "btnDIOParamRefresh"
                                                          << "dclEditFuncDI1" << QVariant(QString());
    QTest::newRow("unknown output logic shows nothing") << "put 0x052F 2"
                                                        << "btnDIOParamRefresh"
                                                        << "dclEditLogicDO8" << QVariant(QString());
    QTest::newRow("DIO mode RTU and DIO") << "put 0x0500 2"
                                          << "btnDIOParamRefresh"
                                          << "dclEditDIOMode" << QVariant(QStringLiteral("RTU And DIO"));
    // Puts 30 and 70 into two registers from 0x0501; the DO window box must take the second.
    QTest::newRow("DO window time from 0x0502") << "put 0x0501 30 70"
                                                << "btnDIOParamRefresh"
                                                << "sBoxDOWinTime" << QVariant(70);
    QTest::newRow("baud code") << "put 0x0702 2"
                               << "btnModbusConfigRefresh"
                               << "cBoxConfigBaud" << QVariant(QStringLiteral("9600"));
    QTest::newRow("unknown baud code selects nothing") << "put 0x0702 9"
                                                       << "btnModbusConfigRefresh"
                                                       << "cBoxConfigBaud" << QVariant(-1);
    QTest::newRow("data format") << "put 0x0703 3"
                                 << "btnModbusConfigRefresh"
                                 << "cBoxConfigDataFormat"
                                 << QVariant(QStringLiteral("Even Parity, 8 Data bits, 1 Stop Bit"));
    QTest::newRow("response cycle") << "put 0x0704 500"
                                    << "btnModbusConfigRefresh"
                                    << "sBoxConfigReponseCycle" << QVariant(500);
    QTest::newRow("LPF shown") << "put 0x0203 1234"
                               << "btnLPFRefresh"
                               << "sBoxPID_LPF1" << QVariant(1234);
    // 0x8001 is 32769; read as a signed word, 32769 - 65536 = -32767.
    QTest::newRow("Uimin negative") << "put 0x0206 0x8001"
                                    << "btnPIDRefresh"
                                    << "sBoxPID_Uimin" << QVariant(-32767);
    // Here 65535 stays 65535, because this field is unsigned.
    QTest::newRow("offset timeout unsigned") << "put 0x040F 65535"
                                             << "btnOffsetCompensationRefresh"
                                             << "sBoxOffsetTimeout" << QVariant(65535);
    QTest::newRow("demo flag any non-zero") << "put 0x0420 9"
                                            << "btnBuildInDemoRefresh"
                                            << "radioBtnAutoRunEnable" << QVariant(true);
    QTest::newRow("demo flag clear") << "put 0x0420 0"
                                     << "btnBuildInDemoRefresh"
                                     << "radioBtnAutoRunDisable" << QVariant(true);
    // High word 1 and low word 0 give 1 × 65536 + 0 = 65536.
    QTest::newRow("zero distance long") << "put 0x0309 0x0001 0x0000"
                                        << "btnZeroParamRefresh"
                                        << "sBoxMotorZeroDistance" << QVariant(65536);
    QTest::newRow("direction any non-zero") << "put 0x0311 3"
                                            << "btnZeroParamRefresh"
                                            << "statusBoxMotorDirection2" << QVariant(true);
}

void TestParameterPages::refreshShowsWhatTheDriveHolds()
{
    QFETCH(QString, put);
    QFETCH(QString, refreshButton);
    QFETCH(QString, widget);
    QFETCH(QVariant, shown);
    QVERIFY(fixture.drive().ok(put));
    click(refreshButton);
    QWidget *target = fixture.window()->findChild<QWidget *>(widget);
    QVERIFY(target);
    // Reads the widget according to how the row's expected value is typed.
    // QTRY_COMPARE_WITH_TIMEOUT calls it again until it matches or 3000 ms pass, since the refresh
    // answer arrives asynchronously.
    const auto current = [target, &shown]() -> QVariant {
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            return edit->text();
        if (auto *box = qobject_cast<QSpinBox *>(target))
            return box->value();
        if (auto *combo = qobject_cast<QComboBox *>(target))
            return shown.type() == QVariant::Int ? QVariant(combo->currentIndex())
                                                 : QVariant(combo->currentText());
        return qobject_cast<QAbstractButton *>(target)->isChecked();
    };
    QTRY_COMPARE_WITH_TIMEOUT(current(), shown, 3000);
}

// A baud box showing no item has no code to send; writing 0 would set the
// drive to 2400 baud and leave it deaf to the line.
void TestParameterPages::unknownBaudCodeIsNotWritten()
{
    // Saves the id and baud words so they can be written back at the end, because the fixture's
    // drive outlives this case.
    const QList<int> before = fixture.drive().get(0x0701, 2);
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0702 9")));
    click(QStringLiteral("btnModbusConfigRefresh"));
    auto *baud = child<QComboBox>(fixture.window(), "cBoxConfigBaud");
    // The refresh reads 16 words from 0x0700. Once it is served, the baud box must show no item
    // for code 9.
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("03:0x0700:16:1")), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(baud->currentIndex(), -1, 3000);
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));

    click(QStringLiteral("btnModbusConfigSet"));
    // The status bar is read right after the click, so the refusal must be shown during the click
    // itself and must name the field.
    const QString message = fixture.window()->statusBar()->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("Nothing was written")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Baud Rate")), qPrintable(message));
    // The queue runs in order: had Set queued a write, it would come before this read.
    QVERIFY(readRegion(CommunicationThread::getCommunicationThreadHandler(), 0x0701, 2));
    QCOMPARE(commands(), QStringList({ "03:0x0701:2:1" }));
    // The drive still holds 9 in 0x0702, so nothing reached the register either.
    QCOMPARE(fixture.drive().get(0x0702), QList<int>({ 9 }));

    // Once a baud rate is chosen, Set writes it.
    setWidget(QStringLiteral("cBoxConfigBaud"), 3);
    click(QStringLiteral("btnModbusConfigSet"));
    QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("10:0x0701:2:1")), 3000);
    QCOMPARE(fixture.drive().get(0x0702), QList<int>({ 3 }));
    // Restores id and baud from the copy taken at the start; value() yields 0 for a missing entry.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0701 %1 %2").arg(before.value(0)).arg(before.value(1))));
}

// Speed and current maxima at 0x0305 and 0x0306 set the Y axes of the two charts. They also set
// the maxima of the live boxes, 200 above each: 1500 gives 1700 and 1800 gives 2000.
void TestParameterPages::zeroMaximaLeaveTheChartAxes()
{
    auto *speedChart
        = static_cast<AXOChart *>(child<QtCharts::QChartView>(fixture.window(), "widgetChartSpeed")->chart());
    auto *currentChart = static_cast<AXOChart *>(
        child<QtCharts::QChartView>(fixture.window(), "widgetChartCurrent")->chart());
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0305 1500 1800")));
    click(QStringLiteral("btnMotorParamRefresh"));
    QTRY_COMPARE_WITH_TIMEOUT(speedChart->axisYValues()->max(), 1500.0, 3000);
    QCOMPARE(currentChart->axisYValues()->max(), 1800.0);
    QCOMPARE(child<QSpinBox>(fixture.window(), "sBoxCurrentSpeed")->maximum(), 1700);
    QCOMPARE(child<QSpinBox>(fixture.window(), "sBoxCurrentCurrent")->maximum(), 2000);

    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0305 0 0")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0301 0xFFFF 0xFF38 0 9000")));
    click(QStringLiteral("btnMotorParamRefresh"));
    // After zero maxima the speed maximum box shows 1, and the wait uses that as the sign that the
    // second refresh landed. Both axes must still read 1500 and 1800.
    QTRY_COMPARE_WITH_TIMEOUT(child<QSpinBox>(fixture.window(), "sBoxMotorSpeedMax")->value(), 1, 3000);
    QCOMPARE(speedChart->axisYValues()->max(), 1500.0);
    QCOMPARE(currentChart->axisYValues()->max(), 1800.0);
    auto *position = child<QSpinBox>(fixture.window(), "sBoxCurrentPosition");
    // Position minimum -200 (0xFFFF 0xFF38, since 65536 - 200 = 65336) and maximum 9000 give a
    // position box 200 wider on each side, from -400 to 9200.
    QCOMPARE(position->minimum(), -400);
    QCOMPARE(position->maximum(), 9200);
    // Puts back minimum 0, maximum 4000 and speed and current maxima of 1000 for the later cases.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0301 0 0 0 4000 1000 1000")));
}

void TestParameterPages::strokeMappingSetsTheLiveRanges()
{
    // Sets a stroke minimum of -1000 (0xFFFF 0xFC18) and a maximum of 5000, two words each. The
    // slider takes the raw values, the set-point box takes them divided by 100 (-10.0 to 50.0),
    // and the stroke display spans 2.0 more on each side (-12.0 to 52.0).
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0404 0xFFFF 0xFC18 0 5000")));
    click(QStringLiteral("btnStrokeMappingRefresh"));
    auto *slider = child<QSlider>(fixture.window(), "hSliderPosition");
    QTRY_COMPARE_WITH_TIMEOUT(slider->minimum(), -1000, 3000);
    QCOMPARE(slider->maximum(), 5000);
    auto *setPoint = child<QDoubleSpinBox>(fixture.window(), "dSBoxPosition");
    QCOMPARE(setPoint->minimum(), -10.0);
    QCOMPARE(setPoint->maximum(), 50.0);
    auto *stroke = child<QDoubleSpinBox>(fixture.window(), "dSBoxCurrentStroke");
    QCOMPARE(stroke->minimum(), -12.0);
    QCOMPARE(stroke->maximum(), 52.0);
    QCOMPARE(child<QSpinBox>(fixture.window(), "sBoxStrokeMappingMin")->value(), -1000);
}

void TestParameterPages::wheelScrollsThePageNotAnUnfocusedBox()
{
    // The box must be on a visible page so that the wheel position maps to the screen and setFocus
    // can take effect.
    child<QTabWidget>(fixture.window(), "tabWidgetMain")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabSettings"));
    child<QTabWidget>(fixture.window(), "tabWidgetSettings")
        ->setCurrentWidget(child<QWidget>(fixture.window(), "tabBase"));
    auto *box = child<QSpinBox>(fixture.window(), "sBoxMotorZeroSpeed");
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 3000);
    box->setValue(300);
    // Whether the box took the turn; an event it leaves goes on to the page.
    const auto turn = [box](int delta) {
        const QPoint centre = box->rect().center();
        // 120 is one standard wheel notch; a negative delta turns down and a positive one turns
        // up.
        QWheelEvent wheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        return wheel.isAccepted();
    };
    fixture.window()->setFocus();
    QVERIFY(!box->hasFocus());
    // Unfocused, the box must leave the event unaccepted and its value at 300. It must also keep
    // StrongFocus, which takes focus from tab and click but not from the wheel.
    QVERIFY(!turn(-120));
    QCOMPARE(box->value(), 300);
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);

    // Clicked into, the box takes the wheel.
    box->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 3000);
    // Focused, one notch up is one step, so 300 becomes 301.
    QVERIFY(turn(120));
    QCOMPARE(box->value(), 301);
}

void TestParameterPages::nothingIsSentWhileDisconnected()
{
    // btnConnect toggles the link, so here it disconnects. The worker thread must have ended
    // before the log is cleared.
    button(fixture.window(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 3000);
    QVERIFY(threadEnded());
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    // Clicks a mix of Set, Refresh and mode buttons across pages. The raw log is checked rather
    // than commands(), so even a status read would fail the case, and the 200 ms wait gives any
    // queued request time to reach the drive.
    for (const char *name : { "btnStrokeMappingSet", "btnPIDSet", "btnModbusConfigRefresh", "btnLRH2",
                              "btnOtherParamSet", "btnMotorDirection1" })
        button(fixture.window(), name)->click();
    QTest::qWait(200);
    QCOMPARE(fixture.drive().requests(), QStringList());
}

QTEST_MAIN(TestParameterPages)
#include "tst_parameterpages.moc"
