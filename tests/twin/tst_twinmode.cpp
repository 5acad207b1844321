// Twin mode in the control window: the mode switch, the twin view's place in
// the side panel, and the datagrams that keep the twin in step with the
// simulated drive, caught where the twin would listen.
#include "appsettings.h"
#include "axochart.h"
#include "axochartview.h"
#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "modbustcp.h"
#include "panelfixture.h"
#include "registermap.h"
#include "simdrive.h"
#include "threadsignalspy.h"
#include "twinreceiver.h"
#include "unityinfo.h"
#include "unitywindow.h"

#include <QDir>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace UnityInfo;

// QFETCH and QTest::addColumn need these two types registered; qint32 is int, so the first line
// also covers the std::optional<int> column of positionFollowsStatus_data.
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(std::shared_ptr<UnityInfo::NIMBData>)

class TestTwinMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void messageText_data();
    void messageText();
    void movePosition_data();
    void movePosition();

    void normalModeSendsNothing();
    void twinModeSetUp();
    void positionFollowsStatus_data();
    void positionFollowsStatus();
    void productModel_data();
    void productModel();
    void disconnectSendsEmptyOnce_data();
    void disconnectSendsEmptyOnce();
    void declinedSwitchKeepsRunning();
    void confirmedSwitchRestarts();
    void restartKeepsSizeAndConnection();

private:
    void openWindow(int runtimeMode, bool connect);
    bool readMotorLimits();
    QAbstractButton *button(const char *name) const { return PanelFixture::button(window.get(), name); }

    QTemporaryDir folder;
    // Started once in initTestCase and shared by every test; openWindow takes the drive's port
    // from tcpPort() rather than from these arguments.
    SimDrive drive { { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"),
                       QStringLiteral("0") } };
    // Listens where the twin would, so each datagram the window sends to the twin lands in its
    // received list; cleanup empties that list between tests.
    TwinReceiver twin;
    std::unique_ptr<AXOControlWindow> window;
    // One thread handler shared by every test: each openWindow hands it a fresh connection, and
    // cleanup checks that it has ended before the next test does so.
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
};

void TestTwinMode::initTestCase()
{
    // declinedSwitchKeepsRunning opens Settings.ini by a bare name, so moving into the temporary
    // folder keeps each run's settings inside that folder.
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance()->setBootMode(false);
    // Both must succeed before any test runs: openWindow connects to this drive, and every
    // datagram check reads from the twin receiver.
    QVERIFY(drive.start());
    QVERIFY2(twin.listen(), "127.0.0.1:6666 is taken");
}

void TestTwinMode::cleanup()
{
    // The window is closed and destroyed first so the communication thread it drives can be
    // checked as ended; the mode goes back to 0 so the next window opens in normal mode unless a
    // test asks otherwise.
    if (window)
        window->close();
    window.reset();
    QVERIFY(PanelFixture::threadEnded());
    AppSettings::instance()->setRuntimeMode(0);
    twin.clear();
}

void TestTwinMode::openWindow(int runtimeMode, bool connect)
{
    // The mode is set before the window is built, since the window's layout follows it:
    // twinModeSetUp finds the side panel and the view only in mode 1.
    AppSettings::instance()->setRuntimeMode(unsigned(runtimeMode));
    // Each call points a fresh ModbusTCP at the simulated drive's local port.
    auto *connection = new ModbusTCP;
    connection->getConnectParam()->ip = QStringLiteral("127.0.0.1");
    connection->getConnectParam()->port = drive.tcpPort();
    thread->getCommunicationHelper()->setCommunication(connection);

    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Tests that only look at the panel or send datagrams by hand stop here, with the thread never
    // started.
    if (!connect)
        return;
    // In twin mode the panel lets the operator connect once the twin is up.
    QTRY_VERIFY_WITH_TIMEOUT(button("btnConnect")->isEnabled(), 5000);
    // The spy exists before thread->start, so a connection result that comes at once is still
    // recorded and waitForSignal returns straight away.
    ThreadSignalSpy connected(thread, &CommunicationThread::connectInterfaceResultSignal);
    thread->start();
    QVERIFY(connected.waitForSignal(5000));
    // The signal comes from the worker; the panel catches up later through the event loop, hence
    // the retry.
    QTRY_VERIFY(PanelFixture::connected(window.get()));
}

bool TestTwinMode::readMotorLimits()
{
    // Reads the motor region so the window holds the min and max it scales positions by; callers
    // put the limits into the drive first.
    return PanelFixture::readRegion(thread, RegisterMap::MotorRead.address, RegisterMap::MotorRead.count);
}

void TestTwinMode::messageText_data()
{
    // The rows use type 0 for a synchronous move, 1 for an asynchronous one, 2 for the active
    // model, and 3 as an unknown type.
    QTest::addColumn<int>("type");
    QTest::addColumn<std::shared_ptr<NIMBData>>("data");
    QTest::addColumn<QString>("text");

    const auto move = [](qint32 v) {
        return std::shared_ptr<NIMBData>(new NIMBDataMoveSync(v));
    };
    const auto active = [](qint32 v) {
        return std::shared_ptr<NIMBData>(new NIMBDataSetActive(v));
    };
    QTest::newRow("position") << 0 << move(25) << "MoveSync,25";
    QTest::newRow("negative position") << 0 << move(-3) << "MoveSync,-3";
    QTest::newRow("zero position") << 0 << move(0) << "MoveSync,0";
    // The model index becomes its name: 3 gives MA-3, 0 gives Empty, and 6, past the table, gives
    // no text at all.
    QTest::newRow("model") << 2 << active(3) << "SetActive,MA-3";
    QTest::newRow("no model") << 2 << active(0) << "SetActive,Empty";
    QTest::newRow("model outside the table") << 2 << active(6) << "";
    QTest::newRow("asynchronous move has no text")
        << 1 << std::shared_ptr<NIMBData>(new NIMBDataMoveAsync) << "";
    QTest::newRow("unknown type") << 3 << move(25) << "";
    // The type and the data's class must agree: type 0 with a SetActive payload gives empty text,
    // as does a null pointer.
    QTest::newRow("data of another type") << 0 << active(2) << "";
    QTest::newRow("no data") << 2 << std::shared_ptr<NIMBData>() << "";
}

void TestTwinMode::messageText()
{
    QFETCH(int, type);
    QFETCH(std::shared_ptr<NIMBData>, data);
    QFETCH(QString, text);
    QCOMPARE(UnityInfo::messageText(type, data.get()), text);
}

void TestTwinMode::movePosition_data()
{
    // movePosition gives position·100/(max−min), not offset by min, truncated toward zero:
    // 11000·100/20000 = 55, and −1·100/20000 = −0.005 becomes 0; an empty range gives no value.
    QTest::addColumn<qint32>("position");
    QTest::addColumn<qint32>("min");
    QTest::addColumn<qint32>("max");
    QTest::addColumn<std::optional<qint32>>("value");

    const qint32 highest = std::numeric_limits<qint32>::max();
    QTest::newRow("quarter") << 5000 << 0 << 20000 << std::optional<qint32>(25);
    QTest::newRow("from the position itself, not from min")
        << 11000 << 1000 << 21000 << std::optional<qint32>(55);
    QTest::newRow("truncated toward zero") << -1 << 0 << 20000 << std::optional<qint32>(0);
    QTest::newRow("below zero") << -5000 << 0 << 20000 << std::optional<qint32>(-25);
    QTest::newRow("empty range") << 500 << 1000 << 1000 << std::optional<qint32>();
    // Both last rows pass 32 bits on the way, since (2^31−1)·100 overflows: the first still gives
    // 100, and the second, 2^31−1 over a range of 1, is held at the largest qint32.
    QTest::newRow("no overflow") << highest << 0 << highest << std::optional<qint32>(100);
    QTest::newRow("held within 32 bits") << highest << 0 << 1 << std::optional<qint32>(highest);
}

void TestTwinMode::movePosition()
{
    QFETCH(qint32, position);
    QFETCH(qint32, min);
    QFETCH(qint32, max);
    QFETCH(std::optional<qint32>, value);
    QCOMPARE(UnityInfo::movePosition(position, min, max), value);
}

void TestTwinMode::normalModeSendsNothing()
{
    openWindow(0, true);
    QCOMPARE(button("btnVisualization")->text(), QStringLiteral("Open"));
    QVERIFY(window->findChild<QStackedWidget *>(QStringLiteral("sideStackedWidget"))->isHidden());
    QVERIFY(!window->findChild<UnityWindow *>());

    // Limits are set and read so a twin would have positions to receive; the log is then cleared
    // and, after 600 ms, must hold status reads, proving the drive was polled while nothing was
    // sent.
    QVERIFY(drive.ok(QStringLiteral("put 0x0301 0 0 0 20000")));
    QVERIFY(readMotorLimits());
    QVERIFY(drive.ok(QStringLiteral("requests clear")));
    QTest::qWait(600);
    QVERIFY(PanelFixture::withoutStatusReads(drive.requests()).size() < drive.requests().size());
    // In twin mode both the product model and the disconnect send datagrams; here the receiver
    // must stay empty.
    window->sendTwinProductModel(QStringLiteral("MA-2"));
    button("btnConnect")->click();
    QVERIFY(PanelFixture::threadEnded());
    QTest::qWait(200);
    QCOMPARE(twin.received(), QByteArrayList());
}

void TestTwinMode::twinModeSetUp()
{
    openWindow(1, false);
    // In twin mode the switch offers to close the view, and the view is the side panel's current
    // page.
    QCOMPARE(button("btnVisualization")->text(), QStringLiteral("Close"));
    auto *side = window->findChild<QStackedWidget *>(QStringLiteral("sideStackedWidget"));
    QVERIFY(side->isVisible());
    auto *view = qobject_cast<UnityWindow *>(side->currentWidget());
    QVERIFY(view);
    QVERIFY(view->isVisible());
    // The pages and charts keep the width they need; the twin has 480
    // pixels, or what this platform's 800-pixel screen leaves it.
    auto *control = window->findChild<QWidget *>(QStringLiteral("layoutWidget"));
    QVERIFY(control->width() >= control->minimumSizeHint().width());
    QVERIFY(view->width() >= 160);

    // Connect stays disabled and reads Loading... until the twin is up, then becomes Connect
    // within five seconds.
    QVERIFY(!button("btnConnect")->isEnabled());
    QCOMPARE(button("btnConnect")->text(), QStringLiteral("Loading..."));
    QTRY_VERIFY_WITH_TIMEOUT(button("btnConnect")->isEnabled(), 5000);
    QCOMPARE(button("btnConnect")->text(), QStringLiteral("Connect"));
}

void TestTwinMode::positionFollowsStatus_data()
{
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<std::optional<int>>("plotted");

    // Limits: min and max as two words each, high word first.
    QTest::newRow("range from zero") << "0 0 0 20000"
                                     << "0 5000" << QByteArray("MoveSync,25") << std::optional<int>(25);
    // With min 1000 and max 21000 the twin gets 11000·100/20000 = 55, while the chart plots
    // (11000−1000)·100/20000 = 50: the two are scaled from different bases.
    QTest::newRow("offset range") << "0 1000 0 21000"
                                  << "0 11000" << QByteArray("MoveSync,55") << std::optional<int>(50);
    // With min equal to max, nothing is sent and nothing is plotted.
    QTest::newRow("empty range") << "0 1000 0 1000"
                                 << "0 500" << QByteArray() << std::optional<int>();
}

void TestTwinMode::positionFollowsStatus()
{
    QFETCH(QString, limits);
    QFETCH(QString, position);
    QFETCH(QByteArray, datagram);
    QFETCH(std::optional<int>, plotted);

    openWindow(1, true);
    QVERIFY(drive.ok(QStringLiteral("put 0x0301 ") + limits));
    QVERIFY(drive.ok(QStringLiteral("put 0x0609 ") + position));
    // The limits go in before this read and the list is cleared after it, so only datagrams sent
    // with the new limits are checked.
    QVERIFY(readMotorLimits());
    twin.clear();
    auto *chart = qobject_cast<AXOChart *>(
        window->findChild<AXOChartView *>(QStringLiteral("widgetChartPosition"))->chart());

    // With an empty range the check is that status reads went on for 600 ms, yet no MoveSync
    // followed.
    if (datagram.isEmpty()) {
        QVERIFY(drive.ok(QStringLiteral("requests clear")));
        QTest::qWait(600);
        QVERIFY(PanelFixture::withoutStatusReads(drive.requests()).size() < drive.requests().size());
        QCOMPARE(twin.startingWith("MoveSync"), QByteArrayList());
        return;
    }
    // Waiting for two shows that each status read sends again, and every one must match, so none
    // came from an earlier position.
    QTRY_VERIFY_WITH_TIMEOUT(twin.startingWith("MoveSync").size() >= 2, 5000);
    for (const QByteArray &received : twin.startingWith("MoveSync"))
        QCOMPARE(received, datagram);
    QTRY_COMPARE(chart->lastY(), double(*plotted));
}

void TestTwinMode::productModel_data()
{
    QTest::addColumn<QString>("modelText");
    QTest::addColumn<QByteArray>("datagram");

    QTest::newRow("listed model") << "MA-2" << QByteArray("SetActive,MA-2");
    QTest::newRow("last listed model") << "MA-5" << QByteArray("SetActive,MA-5");
    // Only an exact, case-sensitive match with a listed name is sent as itself; anything else,
    // empty text included, is sent as Empty.
    QTest::newRow("unlisted model") << "MA-9" << QByteArray("SetActive,Empty");
    QTest::newRow("other case") << "ma-2" << QByteArray("SetActive,Empty");
    QTest::newRow("empty text") << "" << QByteArray("SetActive,Empty");
}

void TestTwinMode::productModel()
{
    QFETCH(QString, modelText);
    QFETCH(QByteArray, datagram);

    // No connection is needed: the datagram comes from sendTwinProductModel alone, and the
    // receiver must hold exactly that one.
    openWindow(1, false);
    window->sendTwinProductModel(modelText);
    QTRY_COMPARE(twin.received(), QByteArrayList { datagram });
}

void TestTwinMode::disconnectSendsEmptyOnce_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::newRow("operator disconnects") << true;
    // Every failed read after the loss is reported again; only the first one sends.
    QTest::newRow("drive stops answering") << false;
}

void TestTwinMode::disconnectSendsEmptyOnce()
{
    QFETCH(bool, pressed);
    openWindow(1, true);
    // The identity read after connecting shows the drive's model in the twin.
    QTRY_COMPARE(twin.startingWith("SetActive"), QByteArrayList { "SetActive,MA-2" });
    // Cleared after the identity datagram so only what the disconnect sends is counted.
    twin.clear();
    if (pressed) {
        button("btnConnect")->click();
        QVERIFY(PanelFixture::threadEnded());
    } else {
        // The drive stops answering, so the loss is found through failed reads rather than through
        // the button.
        QVERIFY(drive.ok(QStringLiteral("fault noreply")));
        QTRY_VERIFY_WITH_TIMEOUT(!PanelFixture::connected(window.get()), 10000);
    }
    // 1.5 s leaves time for repeated failures to send again; the fault is lifted before the check
    // so a failed check still leaves the shared drive answering for later tests.
    QTest::qWait(1500);
    QVERIFY(drive.ok(QStringLiteral("fault none")));
    QCOMPARE(twin.startingWith("SetActive"), QByteArrayList { "SetActive,Empty" });
}

void TestTwinMode::declinedSwitchKeepsRunning()
{
    openWindow(0, false);
    // seen keeps counting across both calls below, so its count goes from 1 to 2.
    PanelFixture::SeenBox seen;
    PanelFixture::dismissBoxesDuring(&seen, [&] { button("btnVisualization")->click(); });
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("Tip"));
    QCOMPARE(seen.text, QStringLiteral("Restart and apply the changes"));
    QCOMPARE(seen.informativeText, QStringLiteral("Are you sure to restart now?"));

    // Stored at once, applied at the next start.
    QVERIFY(window->isVisible());
    QCOMPARE(button("btnVisualization")->text(), QStringLiteral("Close"));
    QCOMPARE(QSettings(QStringLiteral("Settings.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("AppSettings/RuntimeMode"))
                 .toInt(),
             1);
    QVERIFY(!window->findChild<UnityWindow *>());
    // The new mode is only stored, so this model is not sent; the receiver is checked as empty at
    // the end.
    window->sendTwinProductModel(QStringLiteral("MA-1"));

    // Switching back asks again and, declined, resets both the button text and the stored mode to
    // 0.
    PanelFixture::dismissBoxesDuring(&seen, [&] { button("btnVisualization")->click(); });
    QCOMPARE(seen.count, 2);
    QCOMPARE(button("btnVisualization")->text(), QStringLiteral("Open"));
    QCOMPARE(AppSettings::instance()->runtimeMode(), 0);
    QCOMPARE(twin.received(), QByteArrayList());
}

void TestTwinMode::confirmedSwitchRestarts()
{
    openWindow(0, false);
    QTimer answer;
    // Every 20 ms any visible message box gets its Yes button clicked, so the box never waits on
    // an operator.
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<FramelessMessageBox *>(widget);
            if (box && box->isVisible())
                box->findChild<QAbstractButton *>(QStringLiteral("btnYes"))->click();
        }
    });
    answer.start();
    // The click is queued so it runs inside QApplication::exec below: the confirmed restart ends
    // that loop with exit code 666, and QCoreApplication::exit does nothing while no loop is
    // running.
    QTimer::singleShot(0, button("btnVisualization"), &QAbstractButton::click);
    QCOMPARE(QApplication::exec(), 666);
    // After the restart's exit the window is hidden and mode 1 stays stored.
    QVERIFY(!window->isVisible());
    QCOMPARE(AppSettings::instance()->runtimeMode(), 1);
}

// The copy the restart starts opens where the old one closed: same size (or
// wider, for the twin) and the same connection settings.
void TestTwinMode::restartKeepsSizeAndConnection()
{
    openWindow(0, false);
    // The restarted window is checked against this size and these TCP settings.
    window->resize(1100, 760);
    PanelFixture::fillSettings(window.get(), PanelFixture::TCP, QStringLiteral("192.168.7.21"), 1502);
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<FramelessMessageBox *>(widget);
            if (box && box->isVisible())
                box->findChild<QAbstractButton *>(QStringLiteral("btnYes"))->click();
        }
    });
    answer.start();
    QTimer::singleShot(0, button("btnVisualization"), &QAbstractButton::click);
    QCOMPARE(QApplication::exec(), 666);
    // Stopped so it clicks no box the new window might show.
    answer.stop();

    // Built fresh from the settings the old window left, as the restarted program would be; with
    // mode 1 stored it now holds a UnityWindow.
    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->findChild<UnityWindow *>());
    QCOMPARE(window->height(), 760);
    // The height is kept exactly; the width may grow past 1100 to make room for the twin.
    QVERIFY2(window->width() >= 1100, qPrintable(QString::number(window->width())));
    QFrame *tcp = PanelFixture::tcpFrame(window.get());
    QCOMPARE(PanelFixture::child<QComboBox>(window.get(), "cBoxConnectMode")->currentData().toInt(),
             int(PanelFixture::TCP));
    QCOMPARE(PanelFixture::child<QComboBox>(tcp, "cBoxServerIP")->currentText(),
             QStringLiteral("192.168.7.21"));
    QCOMPARE(PanelFixture::child<QSpinBox>(tcp, "sBoxPort")->value(), 1502);
}

QTEST_MAIN(TestTwinMode)
#include "tst_twinmode.moc"
