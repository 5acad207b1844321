// The connection panel of the control window against the simulated drive as a
// real process: each connect mode, the reads that follow a connect, the warnings
// before connecting, failures to connect and a drive that goes away.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "controlpanellogic.h"
#include "customled.h"
#include "panelfixture.h"
#include "simdrive.h"
#include "stalledlistener.h"
#include "threadsignalspy.h"
#include "wirehub.h"

#include <QAbstractSpinBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace PanelFixture;

namespace {
// Arguments for the simulated drive process. The test never fixes the endpoints here: it reads
// them back through tcpPort(), gatewayPort() and rtuPath() when it fills the panel.
const QStringList driveArguments
    = { QStringLiteral("--tcp"), QStringLiteral("0"),     QStringLiteral("--gateway"),
        QStringLiteral("0"),     QStringLiteral("--rtu"), QStringLiteral("pty") };
}

namespace {

// What a lost drive resets, written out from the panel's reset rules rather
// than taken from the window's own tables, so a name missing from both shows.
const QStringList resetChoiceIndicators = {
    QStringLiteral("statusBoxMotorZeroManual"),
    QStringLiteral("statusBoxMotorZeroAuto"),
    QStringLiteral("statusBoxMotorDirection1"),
    QStringLiteral("statusBoxMotorDirection2"),
    QStringLiteral("statusBoxMovementAbsolute"),
    QStringLiteral("statusBoxMovementIncremental"),
    QStringLiteral("statusBoxLRH1"),
    QStringLiteral("statusBoxLRH2"),
    QStringLiteral("statusBoxLRH3"),
    QStringLiteral("statusBoxMotorZeroModeForce"),
    QStringLiteral("statusBoxMotorZeroModeCondition"),
};
// Indicators that the drive's state sets while connected. The reset must uncheck them. Unlike the
// choice indicators, the test never checks these by hand, so at least statusBoxConnect,
// statusBoxEnable and statusBoxFalling are known to be checked before the loss.
const QStringList resetStateIndicators = {
    QStringLiteral("statusBoxConnect"),      QStringLiteral("statusBoxEnable"),
    QStringLiteral("statusBoxForceReached"), QStringLiteral("statusBoxPositionReached"),
    QStringLiteral("statusBoxSpeedReached"), QStringLiteral("statusBoxGripperReady"),
    QStringLiteral("statusBoxOverTemp"),     QStringLiteral("statusBoxLocked"),
    QStringLiteral("statusBoxOverSpeed"),    QStringLiteral("statusBoxInitFailure"),
    QStringLiteral("statusBoxOverLimit"),    QStringLiteral("statusBoxFalling"),
};
// Spin boxes whose shown text, read through QAbstractSpinBox::text(), must be empty after the
// reset. The test checks the displayed text, not the value, since a spin box always holds some
// value.
const QStringList resetSpinBoxTexts = {
    QStringLiteral("sBoxRunCount"),
    QStringLiteral("sBoxCurrentCycleNum"),
    QStringLiteral("sBoxCurrentSelectNum"),
};

// Returns the 13 fixed line-edit names plus 8 numbered names for each of the four kinds, 45 names
// in all. The list is built afresh on each call, and the lost-drive test uses it twice: once to
// fill the fields and once to check that they were emptied.
QStringList resetLineEdits()
{
    QStringList names = {
        QStringLiteral("lEditDriverVer"),      QStringLiteral("dclEditHardwareVer"),
        QStringLiteral("lEditProductModel"),   QStringLiteral("lEditProductID"),
        QStringLiteral("dclEditUpdateMode"),   QStringLiteral("dclEditRunMode"),
        QStringLiteral("dclEditMovementMode"), QStringLiteral("dclEditResumeMode"),
        QStringLiteral("dclEditStartSelect"),  QStringLiteral("dclEditEndSelect"),
        QStringLiteral("dclEditRunCycleNum"),  QStringLiteral("dclEditRunSelect"),
        QStringLiteral("dclEditDIOMode"),
    };
    // Each kind and index give one name: kind "FuncDI" with k = 3 yields "dclEditFuncDI3".
    for (const char *kind : { "FuncDI", "LogicDI", "FuncDO", "LogicDO" }) {
        for (int k = 1; k <= 8; ++k)
            names.append(QStringLiteral("dclEdit%1%2").arg(QLatin1String(kind)).arg(k));
    }
    return names;
}

// Works like findChild by object name, but logs the missing name when nothing is found and then
// returns null. Every caller wraps the result in QVERIFY2 with the name, so a renamed widget fails
// with that name instead of crashing.
template<typename T> T *named(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qWarning("no widget %s", qPrintable(name));
    return widget;
}

} // namespace

// Each test gets a new window from init(), while the communication thread is fetched once in
// initTestCase() and every test reuses it. cleanup() must therefore stop that thread and see it
// end, or one test's connection would carry into the next.
class TestConnectionPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectReadsGoOutInOrder_data();
    void connectReadsGoOutInOrder();
    void connectionObjectReusedOnlyForTheSameMode();
    void warningsBeforeConnecting_data();
    void warningsBeforeConnecting();
    void unitsOutOfReachRefusedAtConnect_data();
    void unitsOutOfReachRefusedAtConnect();
    void canModeDoesNothing();
    void secondPressWhileConnectingIsHarmless();
    void pressBeforeThePanelShowsTheConnection();
    void pressDuringSlowConnectKeepsConnection();
    void failedConnectSaysWhy_data();
    void failedConnectSaysWhy();
    void silentDriveSaysSo();
    void lostDriveResetsThePanel_data();
    void lostDriveResetsThePanel();
    void closingWhileConnectedDisconnects();

private:
    // Fills the panel for the given mode from the running drive's real endpoints, then presses
    // Connect. CAN fills nothing, so the press goes out with whatever the panel already holds.
    void connectTo(Mode mode, SimDrive &drive);

    // Made the working directory before the settings object is first touched. Anything written
    // relative to the current directory therefore lands in this throwaway folder.
    QTemporaryDir folder;
    std::unique_ptr<AXOControlWindow> window;
    // Not owned by the test; it comes from getCommunicationThreadHandler() and is never deleted
    // here.
    CommunicationThread *thread = nullptr;
};

void TestConnectionPanel::initTestCase()
{
    QVERIFY(folder.isValid());
    // The change of directory must come before AppSettings::instance() below, so that the settings
    // object is first created inside the temporary folder.
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    thread = CommunicationThread::getCommunicationThreadHandler();
}

void TestConnectionPanel::init()
{
    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestConnectionPanel::cleanup()
{
    // The window goes first. A test may still leave the worker running, for instance after a
    // connect or an early QVERIFY failure, so the thread is stopped explicitly, and threadEnded()
    // must hold before the next init().
    window.reset();
    if (thread->isRunning())
        thread->stopThread();
    QVERIFY(threadEnded());
}

void TestConnectionPanel::connectTo(Mode mode, SimDrive &drive)
{
    switch (mode) {
    case RTU:
        fillSettings(window.get(), RTU, drive.rtuPath());
        break;
    case TCP:
        fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
        break;
    case PassThrough:
        fillSettings(window.get(), PassThrough, QStringLiteral("127.0.0.1"), drive.gatewayPort());
        break;
    case CAN:
        break;
    }
    button(window.get(), "btnConnect")->click();
}

void TestConnectionPanel::connectReadsGoOutInOrder_data()
{
    // Modes travel as int and are cast back with Mode(mode), so the data column needs no extra
    // metatype.
    QTest::addColumn<int>("mode");
    QTest::newRow("Modbus RTU on a pseudo-terminal") << int(RTU);
    QTest::newRow("Modbus TCP") << int(TCP);
    QTest::newRow("pass-through to the gateway") << int(PassThrough);
}

void TestConnectionPanel::connectReadsGoOutInOrder()
{
    QFETCH(int, mode);
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());

    // Motion buttons start disabled. Seeing them enabled later therefore proves the connect
    // enabled them.
    QVERIFY(!button(window.get(), "btnGo")->isEnabled());
    connectTo(Mode(mode), drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QVERIFY(child<QAbstractButton>(window.get(), "statusBoxConnect")->isChecked());
    for (const char *name :
         { "btnGo", "btnJogBack", "btnJogForward", "btnEnable", "btnReturnZero", "btnDemoRun" })
        QVERIFY2(button(window.get(), name)->isEnabled(), name);
    // While connected, the mode box and every combo and spin box on both settings pages are
    // locked, so the endpoint cannot change under a live connection.
    QVERIFY(!child<QComboBox>(window.get(), "cBoxConnectMode")->isEnabled());
    for (QFrame *frame : { rtuFrame(window.get()), tcpFrame(window.get()) }) {
        for (QWidget *field : frame->findChildren<QComboBox *>())
            QVERIFY(!field->isEnabled());
        for (QWidget *field : frame->findChildren<QSpinBox *>())
            QVERIFY(!field->isEnabled());
    }

    // The 150 registers from 0x0100 go out as 125 + 25.
    const QStringList expected = { QStringLiteral("03:0x0800:48:1"), QStringLiteral("03:0x0100:125:1"),
                                   QStringLiteral("03:0x017d:25:1"), QStringLiteral("03:0x0200:16:1"),
                                   QStringLiteral("03:0x0300:32:1"), QStringLiteral("03:0x0400:48:1"),
                                   QStringLiteral("03:0x0500:48:1"), QStringLiteral("03:0x0700:48:1") };
    QStringList seen;
    // Status polls are filtered out so that they cannot interleave with the connect reads. Only
    // the first eight requests are compared, and in lowercase so hex digit case does not matter.
    // The 125 + 25 split matches the Modbus limit of 125 registers per read: 0x0100 + 125 = 256 +
    // 125 = 381 = 0x017d.
    QTRY_VERIFY_WITH_TIMEOUT((seen = withoutStatusReads(drive.requests())).size() >= expected.size(), 5000);
    QCOMPARE(seen.mid(0, expected.size()).join(' ').toLower(), expected.join(' ').toLower());
    // The status read follows at its cadence.
    QTRY_VERIFY_WITH_TIMEOUT(drive.requests().size() > seen.size(), 3000);

    // A second press of the same button while connected is the operator's disconnect.
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 3000);
    QVERIFY(threadEnded());
    QVERIFY(!button(window.get(), "btnGo")->isEnabled());
    // After the disconnect, the motion buttons are locked again and the mode box is unlocked
    // again.
    QVERIFY(child<QComboBox>(window.get(), "cBoxConnectMode")->isEnabled());
    // An operator's disconnect is no failure.
    QVERIFY(window->statusBar()->currentMessage().isEmpty()
            || window->statusBar()->currentMessage().startsWith(QLatin1String("Connected")));
}

// The same mode twice must hand back the very same Wirehub pointer. A different mode must yield a
// connection of that mode's type.
void TestConnectionPanel::connectionObjectReusedOnlyForTheSameMode()
{
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    // The helper pointer is taken once; the test relies on it staying the same object across
    // connects.
    CommunicationInterface *helper = thread->getCommunicationHelper();

    connectTo(TCP, drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    Wirehub *first = helper->getCommunication();
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 3000);
    QVERIFY(threadEnded());

    connectTo(TCP, drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    // Pointer equality shows that the second TCP connect reused the first object instead of
    // building a new one.
    QCOMPARE(helper->getCommunication(), first);
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 3000);
    QVERIFY(threadEnded());

    connectTo(PassThrough, drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    // After switching to pass-through, the test checks only the type, not the pointer, since a new
    // object is expected here.
    QCOMPARE(helper->getCommunication()->getCommunicationType(), TYPE_PASS_THROUGH_TCP);
}

void TestConnectionPanel::warningsBeforeConnecting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informativeText");
    const QString portText = QStringLiteral("The device port cannot be empty");
    const QString portInfo = QStringLiteral("Please choice the device port!");
    const QString ipText = QStringLiteral("IP address error");
    const QString ipInfo = QStringLiteral("Please confirm IP address correctly!");
    // RTU rows use an empty or whitespace-only port. The IP rows use a leading zero in one part, a
    // part above 255, or only three parts. Texts are compared exactly as the window shows them.
    QTest::newRow("empty port") << int(RTU) << QString() << portText << portInfo;
    QTest::newRow("blank port") << int(RTU) << QStringLiteral("  ") << portText << portInfo;
    QTest::newRow("leading zero, TCP") << int(TCP) << QStringLiteral("192.168.000.1") << ipText << ipInfo;
    QTest::newRow("256, TCP") << int(TCP) << QStringLiteral("256.1.1.1") << ipText << ipInfo;
    QTest::newRow("256, pass-through") << int(PassThrough) << QStringLiteral("256.1.1.1") << ipText << ipInfo;
    QTest::newRow("three parts") << int(TCP) << QStringLiteral("127.0.1") << ipText << ipInfo;
}

void TestConnectionPanel::warningsBeforeConnecting()
{
    QFETCH(int, mode);
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(QString, informativeText);

    // One target argument serves as the port path for RTU rows and as the IP address for the
    // others; 502 is passed for every row.
    fillSettings(window.get(), Mode(mode), target, 502);
    SeenBox seen;
    // The click runs while message boxes are dismissed and recorded into seen. Exactly one warning
    // must appear, with the row's text and informative text.
    dismissBoxesDuring(&seen, [this] { button(window.get(), "btnConnect")->click(); });
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("Warning"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.informativeText, informativeText);
    // A refused connect starts no worker and leaves the button reading "Connect".
    QVERIFY(!thread->isRunning());
    QCOMPARE(button(window.get(), "btnConnect")->text(), QStringLiteral("Connect"));
}

void TestConnectionPanel::unitsOutOfReachRefusedAtConnect_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("deviceNum");
    // Worked rows: RTU reaches 0 to 247, so 240 with 10 units covers 240 to 249 and 248 is the
    // first unit out of reach. TCP also accepts 255, so a single unit 255 gives -1. Pass-through
    // 246 with 3 units covers 246 to 248 and fails at 248.
    QTest::addColumn<int>("unit"); // the first unit out of reach, -1 for none

    QTest::newRow("RTU, unit 250") << int(RTU) << 250 << 1 << 250;
    QTest::newRow("RTU, units 240 to 249") << int(RTU) << 240 << 10 << 248;
    QTest::newRow("RTU, unit 255") << int(RTU) << 255 << 1 << 255;
    QTest::newRow("RTU, units 1 to 247") << int(RTU) << 1 << 247 << -1;
    QTest::newRow("RTU, broadcast") << int(RTU) << 0 << 1 << -1;
    QTest::newRow("TCP, unit 250") << int(TCP) << 250 << 1 << 250;
    QTest::newRow("TCP, unit 255") << int(TCP) << 255 << 1 << -1;
    QTest::newRow("pass-through, units 246 to 248") << int(PassThrough) << 246 << 3 << 248;
}

void TestConnectionPanel::unitsOutOfReachRefusedAtConnect()
{
    QFETCH(int, mode);
    QFETCH(int, deviceId);
    QFETCH(int, deviceNum);
    QFETCH(int, unit);

    // The pure rule is checked first so that the dialog and the rule are known to agree. Rows with
    // -1 stop here and never press Connect.
    QCOMPARE(ControlPanelLogic::firstUnaddressableUnit(deviceId, deviceNum, mode == RTU), unit);
    if (unit < 0)
        return;

    // RTU rows get a non-empty port path, so the empty-port warning tested above cannot come
    // before the unit warning.
    fillSettings(window.get(), Mode(mode),
                 mode == RTU ? QStringLiteral("/dev/null") : QStringLiteral("127.0.0.1"), 502);
    // ID and count are set on the page that belongs to the row's mode, because each page has its
    // own sBoxDeviceID and sBoxDeviceNum.
    QFrame *frame = mode == RTU ? rtuFrame(window.get()) : tcpFrame(window.get());
    child<QSpinBox>(frame, "sBoxDeviceID")->setValue(deviceId);
    child<QSpinBox>(frame, "sBoxDeviceNum")->setValue(deviceNum);
    SeenBox seen;
    dismissBoxesDuring(&seen, [this] { button(window.get(), "btnConnect")->click(); });
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("Warning"));
    QCOMPARE(seen.text,
             QStringLiteral("Device ID %1 with Device Num %2 reaches unit %3, which this connection "
                            "cannot address")
                 .arg(deviceId)
                 .arg(deviceNum)
                 .arg(unit));
    QVERIFY(seen.informativeText.contains(mode == RTU ? QStringLiteral("0 to 247.")
                                                      : QStringLiteral("0 to 247 and 255.")));
    QVERIFY(!thread->isRunning());
    QCOMPARE(button(window.get(), "btnConnect")->text(), QStringLiteral("Connect"));
}

void TestConnectionPanel::canModeDoesNothing()
{
    // The starting page is recorded to prove that choosing TCP really switches pages. Choosing CAN
    // afterwards must leave the TCP page in place.
    QWidget *page = child<QStackedWidget>(window.get(), "sWidgetConnectSettings")->currentWidget();
    chooseMode(window.get(), TCP);
    QWidget *tcpPage = child<QStackedWidget>(window.get(), "sWidgetConnectSettings")->currentWidget();
    QCOMPARE(tcpPage, tcpFrame(window.get()));
    QVERIFY(page != tcpPage);
    chooseMode(window.get(), CAN);
    QCOMPARE(child<QStackedWidget>(window.get(), "sWidgetConnectSettings")->currentWidget(), tcpPage);

    SeenBox seen;
    dismissBoxesDuring(&seen, [this] { button(window.get(), "btnConnect")->click(); });
    // For CAN, the press raises no box and starts no worker; the only reply is the status-bar
    // message checked below.
    QCOMPARE(seen.count, 0);
    QVERIFY(!thread->isRunning());
    QCOMPARE(button(window.get(), "btnConnect")->text(), QStringLiteral("Connect"));
    // Nothing happens, and the operator is told why.
    QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("not supported")),
             qPrintable(window->statusBar()->currentMessage()));
}

void TestConnectionPanel::secondPressWhileConnectingIsHarmless()
{
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    // Counts connect results, so a second connect started by the second press would show up as
    // two.
    ThreadSignalSpy connects(thread, &CommunicationThread::connectInterfaceResultSignal);

    fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    QAbstractButton *connect = button(window.get(), "btnConnect");
    connect->click();
    Wirehub *inUse = thread->getCommunicationHelper()->getCommunication();
    // The worker is still connecting; switching the mode would make a new press
    // build a different connection object.
    chooseMode(window.get(), PassThrough);
    connect->click();
    // Checked right after the second press, while the worker may still be connecting: the object
    // must be the TCP one, not a pass-through one built by that press.
    QCOMPARE(thread->getCommunicationHelper()->getCommunication(), inUse);

    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QCOMPARE(connects.count(), 1);
    QCOMPARE(thread->getCommunicationHelper()->getCommunication()->getCommunicationType(), TYPE_MODBUS_TCP);
    // Eight is the number of connect reads in connectReadsGoOutInOrder, so the ignored press did
    // not disturb the read sequence.
    QTRY_VERIFY_WITH_TIMEOUT(withoutStatusReads(drive.requests()).size() >= 8, 5000);
}

// The worker has connected, but the panel has not heard of it yet (no event
// has been processed since): the button still reads "Connect", and pressing it
// again must not end the connection.
void TestConnectionPanel::pressBeforeThePanelShowsTheConnection()
{
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    ThreadSignalSpy connects(thread, &CommunicationThread::connectInterfaceResultSignal);
    fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    QAbstractButton *connect = button(window.get(), "btnConnect");
    connect->click();
    // The wait is a busy-wait with msleep, not QTest::qWait. qWait would process events and let
    // the panel learn of the connection, which would destroy the very state this test needs.
    QDeadlineTimer deadline(5000);
    while (!thread->communicationStatus() && !deadline.hasExpired())
        QThread::msleep(1);
    QVERIFY(thread->communicationStatus());
    // The button still reads "Connect", which proves the panel has not caught up before the second
    // click.
    QCOMPARE(connect->text(), QStringLiteral("Connect"));
    connect->click();

    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    // The 300 ms wait processes events, so a disconnect queued by the second click would show by
    // now. One connect result means the press neither disconnected nor reconnected.
    QTest::qWait(300);
    QVERIFY(connected(window.get()));
    QVERIFY(thread->isRunning());
    QCOMPARE(connects.count(), 1);
}

// A listener whose accept queue is full keeps the worker connecting for its
// whole 0.5 s bound, so the second press surely lands while it connects.
void TestConnectionPanel::pressDuringSlowConnectKeepsConnection()
{
    StalledListener stalled;
    fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), stalled.port);
    ThreadSignalSpy errors(thread, &CommunicationThread::communicationErrorSiganl);
    QAbstractButton *connect = button(window.get(), "btnConnect");
    connect->click();
    // The worker is running right after click() returns, so the press starts it before any event
    // is processed.
    QVERIFY(thread->isRunning());
    Wirehub *inUse = thread->getCommunicationHelper()->getCommunication();

    chooseMode(window.get(), PassThrough);
    connect->click();
    // The refused press raises no error signal and changes no object; it only leaves the busy
    // message.
    QVERIFY(errors.isEmpty());
    QCOMPARE(thread->getCommunicationHelper()->getCommunication(), inUse);
    QVERIFY(
        window->statusBar()->currentMessage().contains(QLatin1String("Busy with the previous connection")));

    // The stalled connect ends in an error within the bound. The object is still the TCP one even
    // then, so the refused press was not acted on later.
    QVERIFY(errors.waitForSignal(5000));
    QVERIFY(threadEnded());
    QCOMPARE(thread->getCommunicationHelper()->getCommunication(), inUse);
}

void TestConnectionPanel::failedConnectSaysWhy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such serial port") << int(RTU) << QStringLiteral("there is no such serial port");
    QTest::newRow("nothing listens, TCP") << int(TCP) << QStringLiteral("nothing listens on that port");
    QTest::newRow("nothing listens, pass-through")
        << int(PassThrough) << QStringLiteral("nothing listens on that port");
}

void TestConnectionPanel::failedConnectSaysWhy()
{
    QFETCH(int, mode);
    QFETCH(QString, message);

    // A port is taken by listening on port 0, then closed, to get a local port with nothing behind
    // it.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    // For RTU, the path points inside the temporary folder and is never created.
    if (mode == RTU)
        fillSettings(window.get(), RTU, folder.filePath(QStringLiteral("no-such-tty")));
    else
        fillSettings(window.get(), Mode(mode), QStringLiteral("127.0.0.1"), port);
    ThreadSignalSpy errors(thread, &CommunicationThread::communicationErrorSiganl);
    button(window.get(), "btnConnect")->click();
    // The error signal comes from the worker. The status bar is then polled with QTRY, whose loop
    // processes the events that carry the message to the panel.
    QVERIFY(errors.waitForSignal(5000));
    QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains(message), 3000);
    QVERIFY(threadEnded());
    QCOMPARE(button(window.get(), "btnConnect")->text(), QStringLiteral("Connect"));
    QVERIFY(child<QComboBox>(window.get(), "cBoxConnectMode")->isEnabled());
}

void TestConnectionPanel::silentDriveSaysSo()
{
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    // The connect itself succeeds; the panel must then notice that no reply comes, disconnect, and
    // name the address and port in its message.
    QVERIFY(drive.ok(QStringLiteral("fault noreply")));
    connectTo(TCP, drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 5000);
    QVERIFY(window->statusBar()->currentMessage().contains(QLatin1String("did not answer")));
    QVERIFY(
        window->statusBar()->currentMessage().contains(QStringLiteral("127.0.0.1:%1").arg(drive.tcpPort())));
}

void TestConnectionPanel::lostDriveResetsThePanel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("killDrive");
    QTest::newRow("TCP drive closes the connection") << int(TCP) << false;
    QTest::newRow("gateway closes the connection") << int(PassThrough) << false;
    QTest::newRow("pseudo-terminal pulled") << int(RTU) << true;
}

void TestConnectionPanel::lostDriveResetsThePanel()
{
    QFETCH(int, mode);
    QFETCH(bool, killDrive);
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    // These three commands set up a drive state that the panel shows: statusBoxFalling checked,
    // LEDPowerOffStorage at style 2 and statusBoxEnable checked. The waits below confirm all three
    // before the drive goes away, so the reset is seen to clear real state.
    QVERIFY(drive.ok(QStringLiteral("put 0x0100 1")));
    QVERIFY(drive.ok(QStringLiteral("set alarm 0x3f")));
    QVERIFY(drive.ok(QStringLiteral("put 0x0614 1")));

    connectTo(Mode(mode), drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(window.get(), "statusBoxFalling")->isChecked(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(child<CustomLED>(window.get(), "LEDPowerOffStorage")->ledStatusStyle(), 2,
                              3000);
    QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(window.get(), "statusBoxEnable")->isChecked(), 3000);
    // Fields other pages fill; the reset must empty them whoever filled them.
    for (const QString &name : resetLineEdits()) {
        auto *edit = named<QLineEdit>(window.get(), name);
        QVERIFY2(edit, qPrintable(name));
        edit->setText(QStringLiteral("x"));
    }
    // Choice indicators are checked by hand, so each one has something to reset.
    for (const QString &name : resetChoiceIndicators) {
        auto *box = named<QAbstractButton>(window.get(), name);
        QVERIFY2(box, qPrintable(name));
        box->setChecked(true);
    }

    // For RTU, stopping the drive process pulls the pseudo-terminal. For TCP and pass-through, the
    // running drive is told to close the connection, as the row names say.
    if (killDrive)
        drive.stop();
    else
        QVERIFY(drive.ok(QStringLiteral("fault close-after 1")));
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 5000);
    QVERIFY(threadEnded());

    // After a loss, the button texts return to their idle wording and the motion buttons lock,
    // while the settings on both pages unlock for a new connect.
    QCOMPARE(button(window.get(), "btnConnect")->text(), QStringLiteral("Connect"));
    QCOMPARE(button(window.get(), "btnEnable")->text(), QStringLiteral("Enable"));
    QCOMPARE(button(window.get(), "btnDemoRun")->text(), QStringLiteral("Run"));
    for (const char *name :
         { "btnGo", "btnJogBack", "btnJogForward", "btnEnable", "btnReturnZero", "btnDemoRun" })
        QVERIFY2(!button(window.get(), name)->isEnabled(), name);
    QVERIFY(child<QComboBox>(window.get(), "cBoxConnectMode")->isEnabled());
    for (QWidget *field : tcpFrame(window.get())->findChildren<QSpinBox *>())
        QVERIFY(field->isEnabled());
    for (QWidget *field : rtuFrame(window.get())->findChildren<QComboBox *>())
        QVERIFY(field->isEnabled());
    // Each name in both lists must exist and be unchecked.
    for (const QString &name : resetStateIndicators + resetChoiceIndicators) {
        auto *box = named<QAbstractButton>(window.get(), name);
        QVERIFY2(box && !box->isChecked(), qPrintable(name));
    }
    // Style 0 is the LED's look before the drive set it to 2.
    QCOMPARE(child<CustomLED>(window.get(), "LEDPowerOffStorage")->ledStatusStyle(), 0);
    for (const QString &name : resetLineEdits()) {
        auto *edit = named<QLineEdit>(window.get(), name);
        QVERIFY2(edit && edit->text().isEmpty(), qPrintable(name));
    }
    for (const QString &name : resetSpinBoxTexts) {
        auto *box = named<QAbstractSpinBox>(window.get(), name);
        QVERIFY2(box && box->text().isEmpty(), qPrintable(name));
    }
    // The message must speak of a loss, which the disconnect test above shows an operator's own
    // disconnect does not report.
    QVERIFY(window->statusBar()->currentMessage().contains(QLatin1String("lost")));
}

void TestConnectionPanel::closingWhileConnectedDisconnects()
{
    SimDrive drive(driveArguments);
    QVERIFY(drive.start());
    connectTo(TCP, drive);
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    window->close();
    // Checked right after close() with no event processing, so closing itself has stopped the
    // worker and the connection.
    QVERIFY(!thread->isRunning());
    QVERIFY(!thread->communicationStatus());
    // The drive's request log is cleared, then 300 ms pass; an empty log shows that no poll
    // reached the drive after the close.
    QVERIFY(drive.ok(QStringLiteral("requests clear")));
    QTest::qWait(300);
    QCOMPARE(drive.requests(), QStringList());
}

QTEST_MAIN(TestConnectionPanel)
#include "tst_connectionpanel.moc"
