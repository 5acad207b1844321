// The control window against the simulated drive: the status read of its tick
// timer, the disconnect when the window closes, and the read results' dispatch
// leaving the region records free while it updates widgets.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "connectparam.h"
#include "modbustcp.h"
#include "registermap.h"
#include "simdrive.h"
#include "threadsignalspy.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <vector>

// Whenever a widget the dispatch updates changes, looks from another thread
// whether the region's record can be locked. A record still locked by the
// dispatch would make a handler that reads the region again hang.
class RecordProbe : public QObject
{
    Q_OBJECT

public:
    RecordProbe(AXOProtocol *protocol, int region)
        : protocol(protocol)
        , region(region)
    {
    }

    int changes = 0;
    int lockedDuringChange = 0;

public slots:
    void changed()
    {
        ++changes;
        // Kept beyond this slot: a future waits for its task when destroyed.
        probes.push_back(
            std::async(std::launch::async, [this] { auto lock = protocol->lockRegion(region); }));
        if (probes.back().wait_for(std::chrono::seconds(1)) != std::future_status::ready)
            ++lockedDuringChange;
    }

private:
    AXOProtocol *protocol;
    int region;
    std::vector<std::future<void>> probes;
};

class TestWindowDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsStatusWhileConnectedAndDisconnectsOnClose();
    void dispatchLeavesRecordsUnlocked_data();
    void dispatchLeavesRecordsUnlocked();

private:
    AXOControlWindow *connectedWindow();

    ConnectedWindow fixture;
};

void TestWindowDrive::initTestCase()
{
    QVERIFY(fixture.start());
}

static int statusReads(const QStringList &requests)
{
    int count = 0;
    for (const QString &entry : requests) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() >= 3 && parts.at(0) == QLatin1String("03") && parts.at(1) == QLatin1String("0x0600"))
            count += parts.at(2) == QLatin1String("32") ? 1 : 1000;
    }
    return count;
}

AXOControlWindow *TestWindowDrive::connectedWindow()
{
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    fixture.aimThreadAtDrive();
    auto *window = new AXOControlWindow;
    window->show();
    ThreadSignalSpy connected(thread, &CommunicationThread::connectInterfaceResultSignal);
    thread->start();
    if (!QTest::qWaitForWindowExposed(window) || !connected.waitForSignal(5000)) {
        delete window;
        return nullptr;
    }
    return window;
}

void TestWindowDrive::readsStatusWhileConnectedAndDisconnectsOnClose()
{
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    fixture.aimThreadAtDrive();

    auto *window = new AXOControlWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    QCOMPARE(statusReads(fixture.drive().requests()), 0);

    ThreadSignalSpy connected(thread, &CommunicationThread::connectInterfaceResultSignal);
    thread->start();
    QVERIFY(connected.waitForSignal(5000));
    QTRY_VERIFY_WITH_TIMEOUT(statusReads(fixture.drive().requests()) >= 3, 5000);
    // Every request the idle window makes is the 32-register status read.
    QVERIFY(statusReads(fixture.drive().requests()) < 1000);

    // Texts that depend on the connection and on the drive's state follow
    // them through a language switch: the drive reads disabled, so the
    // button offers "Enable" (the status reads come after the connect reads).
    QCOMPARE(fixture.drive().get(0x0100), QList<int>({ 0 }));
    auto *languages = window->findChild<QComboBox *>(QStringLiteral("cBoxLanguage"));
    languages->setCurrentIndex(languages->findData(1));
    window->findChild<QAbstractButton *>(QStringLiteral("btnLanguageSet"))->click();
    QCOMPARE(window->findChild<QAbstractButton *>(QStringLiteral("btnConnect"))->text(),
             QStringLiteral("Disconnect"));
    QCOMPARE(window->findChild<QAbstractButton *>(QStringLiteral("btnEnable"))->text(),
             QStringLiteral("Enable"));

    window->close();
    QVERIFY(!thread->isRunning());
    QVERIFY(!thread->communicationStatus());
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    QTest::qWait(300);
    QCOMPARE(statusReads(fixture.drive().requests()), 0);
    delete window;
}

void TestWindowDrive::dispatchLeavesRecordsUnlocked_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("press"); // a button to press, or none
    QTest::addColumn<QString>("driveCommand"); // what makes the drive report a change

    QTest::newRow("status") << int(RegisterMap::Region::Status) << "dsBoxCurTemp"
                            << QByteArray(SIGNAL(valueChanged(double))) << QString() << "set temperature 321";
    QTest::newRow("motion") << int(RegisterMap::Region::Motion) << "statusBoxEnable"
                            << QByteArray(SIGNAL(toggled(bool))) << "btnEnable"
                            << "put 0x0100 0";
}

void TestWindowDrive::dispatchLeavesRecordsUnlocked()
{
    QFETCH(int, region);
    QFETCH(QString, widget);
    QFETCH(QByteArray, signal);
    QFETCH(QString, press);
    QFETCH(QString, driveCommand);

    AXOControlWindow *window = connectedWindow();
    QVERIFY(window);
    RecordProbe probe(CommunicationThread::getCommunicationThreadHandler()->getProtocol(), region);
    QWidget *watched = window->findChild<QWidget *>(widget);
    QVERIFY(watched);
    QVERIFY(QObject::connect(watched, signal.constData(), &probe, SLOT(changed())));
    // Only now: a change shown before the probe listens would go unseen.
    QVERIFY(fixture.drive().ok(driveCommand));

    if (!press.isEmpty()) {
        auto *button = window->findChild<QAbstractButton *>(press);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
        button->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(probe.changes > 0, 5000);
    QCOMPARE(probe.lockedDuringChange, 0);

    window->close();
    delete window;
    QVERIFY(fixture.drive().ok(QStringLiteral("set temperature auto")));
}

QTEST_MAIN(TestWindowDrive)
#include "tst_windowdrive.moc"
