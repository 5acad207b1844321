// The demo run: the pacing of AXODemoThread, and the window's demo against the
// simulated drive with the strokes counted into a real product database.
#include "appdatabase.h"
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "axodemothread.h"
#include "communicationthread.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMutex>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace PanelFixture;

namespace {

// Records the signals and pacing steps of a run without sleeping; onPace sees
// the number of steps so far and may ask the thread to stop.
class RecordingDemo : public AXODemoThread
{
public:
    RecordingDemo()
    {
        connect(
            this, &AXODemoThread::demoForwardSignal, this, [this] { events << QStringLiteral("F"); },
            Qt::DirectConnection);
        connect(
            this, &AXODemoThread::demoBackSignal, this, [this] { events << QStringLiteral("B"); },
            Qt::DirectConnection);
    }
    // Written by the demo thread only; read after wait().
    QStringList events;
    std::function<void(RecordingDemo *, int)> onPace;
    int paces = 0;

protected:
    void pace() override
    {
        events << QStringLiteral("s");
        ++paces;
        if (onPace)
            onPace(this, paces);
    }
};

// Number of pacing steps between consecutive signals.
QList<int> stepsBetweenSignals(const QStringList &events)
{
    QList<int> steps;
    int count = -1;
    for (const QString &event : events) {
        if (event == QLatin1String("s")) {
            if (count >= 0)
                ++count;
            continue;
        }
        if (count >= 0)
            steps << count;
        count = 0;
    }
    return steps;
}

const QString moveWrite = QStringLiteral("10:0x0102:7:1");

qint64 storedCount(const QString &productId)
{
    QList<QVariantMap> records;
    if (!AppDatabase::instance()->query(AppDatabase::selectRunData, records, { productId })
        || records.isEmpty())
        return 0;
    return records.first().value(QStringLiteral("runCount")).toLongLong();
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void signalsAreSpacedByTheWaits_data();
    void signalsAreSpacedByTheWaits();
    void stopIsSeenAfterTheCurrentStep();
    void stopRightAfterStartIsKept();
    void aRunAfterAStopStartsAfresh();

    void init();
    void cleanup();
    void runMovesBetweenTheStrokeEnds();
    void strokesAreAddedToTheProduct_data();
    void strokesAreAddedToTheProduct();
    void stopQueuesNoFurtherMove();
    void strokesWithoutAProductIdWait();
    void disconnectStopsTheDemo();
    void strokesPendingAtCloseAreStored();

private:
    QAbstractButton *runButton() { return button(window.get(), "btnDemoRun"); }
    int moveWrites() { return drive->requests().count(moveWrite); }
    void connectWindow();
    void setWaits(int forwardMs, int backMs);
    bool controlsEnabled();

    QTemporaryDir folder;
    std::unique_ptr<SimDrive> drive;
    std::unique_ptr<AXOControlWindow> window;
    QString productId;
    int productSerial = 0;
};

void TestDemo::signalsAreSpacedByTheWaits_data()
{
    QTest::addColumn<int>("forwardWait");
    QTest::addColumn<int>("backWait");
    QTest::addColumn<QList<int>>("steps");
    // ceil(wait / 20) + 1 steps lie between two signals.
    QTest::newRow("110 and 100 ms") << 110 << 100 << QList<int> { 7, 6, 7 };
    QTest::newRow("default 5000 ms") << 5000 << 5000 << QList<int> { 251, 251, 251 };
    QTest::newRow("shortest") << 100 << 130 << QList<int> { 6, 8, 6 };
}

void TestDemo::signalsAreSpacedByTheWaits()
{
    QFETCH(int, forwardWait);
    QFETCH(int, backWait);
    QFETCH(QList<int>, steps);
    RecordingDemo demo;
    demo.setForwardWait(forwardWait);
    demo.setBackWait(backWait);
    demo.onPace = [](RecordingDemo *self, int) {
        if (self->events.count(QStringLiteral("F")) + self->events.count(QStringLiteral("B")) == 4)
            self->requestStop();
    };
    demo.start();
    QVERIFY(demo.wait(5000));
    QCOMPARE(demo.events.first(), QStringLiteral("F"));
    QCOMPARE(demo.events.mid(0, 1 + steps.first() + 1).last(), QStringLiteral("B"));
    QCOMPARE(stepsBetweenSignals(demo.events), steps);
}

void TestDemo::stopIsSeenAfterTheCurrentStep()
{
    RecordingDemo demo;
    demo.setForwardWait(100);
    demo.setBackWait(100);
    demo.onPace = [](RecordingDemo *self, int paces) {
        if (paces == 9)
            self->requestStop();
    };
    demo.start();
    QVERIFY(demo.wait(5000));
    QCOMPARE(demo.paces, 9);
    // Forward, six steps, back, three steps: nothing after the stop.
    QCOMPARE(demo.events.count(QStringLiteral("B")), 1);
    QCOMPARE(demo.events.last(), QStringLiteral("s"));
}

void TestDemo::stopRightAfterStartIsKept()
{
    for (int round = 0; round < 20; ++round) {
        AXODemoThread demo;
        demo.setForwardWait(100000);
        demo.start();
        demo.requestStop();
        QVERIFY2(demo.wait(2000), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestDemo::aRunAfterAStopStartsAfresh()
{
    RecordingDemo demo;
    demo.setForwardWait(100);
    demo.setBackWait(100);
    // A stop asked for while idle does not end the next run.
    demo.requestStop();
    demo.onPace = [](RecordingDemo *self, int paces) {
        if (paces == 3)
            self->requestStop();
    };
    demo.start();
    QVERIFY(demo.wait(5000));
    QCOMPARE(demo.paces, 3);
}

void TestDemo::init()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    QVERIFY(AppDatabase::instance()->isOpen());
    if (!drive) {
        drive = std::make_unique<SimDrive>();
        QVERIFY(drive->start());
        QVERIFY(drive->ok(QStringLiteral("put 0x0404 0 0 0 2000")));
        QVERIFY(drive->ok(QStringLiteral("put 0x0100 1")));
    }
    // Every case counts for a product of its own.
    productId
        = QStringLiteral("d3e0000000000000000000000000%1").arg(++productSerial, 4, 16, QLatin1Char('0'));
    QStringList words;
    for (int k = 0; k < 32; k += 4)
        words << QStringLiteral("0x") + productId.mid(k, 4);
    QVERIFY(drive->ok(QStringLiteral("put 0x0810 ") + words.join(QLatin1Char(' '))));
    connectWindow();
}

void TestDemo::cleanup()
{
    if (window)
        window->close();
    window.reset();
    QVERIFY(threadEnded());
    if (drive)
        QVERIFY(drive->ok(QStringLiteral("fault none")));
}

void TestDemo::connectWindow()
{
    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!runButton()->isEnabled());
    fillSettings(window.get(), TCP, QStringLiteral("127.0.0.1"), drive->tcpPort());
    button(window.get(), "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(connected(window.get()), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(window.get(), "lEditProductID")->text(), productId, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QSlider>(window.get(), "hSliderPosition")->maximum(), 2000, 3000);
    QVERIFY(runButton()->isEnabled());
    QVERIFY(drive->ok(QStringLiteral("requests clear")));
}

void TestDemo::setWaits(int forwardMs, int backMs)
{
    child<QSpinBox>(window.get(), "sBoxDemoForwardWait")->setValue(forwardMs);
    child<QSpinBox>(window.get(), "sBoxDemoBackWait")->setValue(backMs);
}

bool TestDemo::controlsEnabled()
{
    return child<QSpinBox>(window.get(), "sBoxDemoForwardWait")->isEnabled()
        && child<QSpinBox>(window.get(), "sBoxDemoBackWait")->isEnabled()
        && child<QCheckBox>(window.get(), "checkBoxRecordData")->isEnabled();
}

void TestDemo::runMovesBetweenTheStrokeEnds()
{
    setWaits(100, 100000);
    QVERIFY(controlsEnabled());
    runButton()->click();
    QCOMPARE(runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY_WITH_TIMEOUT(!controlsEnabled(), 3000);

    // The first stroke goes to the maximum at once, full speed, force, acceleration and deceleration.
    QTRY_COMPARE_WITH_TIMEOUT(moveWrites(), 1, 3000);
    QCOMPARE(drive->get(0x0102, 6), QList<int>({ 0, 2000, 100, 100, 100, 100 }));
    // The second after the forward wait goes to the minimum; then the back wait holds it there.
    QTRY_COMPARE_WITH_TIMEOUT(moveWrites(), 2, 3000);
    QCOMPARE(drive->get(0x0102, 6), QList<int>({ 0, 0, 100, 100, 100, 100 }));
    QCOMPARE(withoutStatusReads(drive->requests()).mid(0, 4),
             QStringList({ moveWrite, "03:0x0102:7:1", moveWrite, "03:0x0102:7:1" }));

    runButton()->click();
    QCOMPARE(runButton()->text(), QStringLiteral("Run"));
    QTRY_VERIFY_WITH_TIMEOUT(controlsEnabled(), 3000);
}

void TestDemo::strokesAreAddedToTheProduct_data()
{
    QTest::addColumn<bool>("recordData");
    QTest::newRow("at the end") << false;
    QTest::newRow("while running") << true;
}

void TestDemo::strokesAreAddedToTheProduct()
{
    QFETCH(bool, recordData);
    child<QCheckBox>(window.get(), "checkBoxRecordData")->setChecked(recordData);
    setWaits(100, 100);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(moveWrites() >= 10, 5000);
    if (recordData) {
        // A write phase (at most 4.1 s away) stores the strokes while the demo runs.
        QTRY_VERIFY_WITH_TIMEOUT(storedCount(productId) >= 10, 6000);
    } else {
        QTest::qWait(4200);
        QCOMPARE(storedCount(productId), qint64(0));
    }
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(controlsEnabled(), 3000);
    // Every stroke queued is counted once, whenever it reached the database.
    QTRY_COMPARE_WITH_TIMEOUT(storedCount(productId), qint64(moveWrites()), 3000);
}

void TestDemo::stopQueuesNoFurtherMove()
{
    setWaits(100, 100);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(moveWrites() >= 3, 5000);
    runButton()->click();
    QCOMPARE(runButton()->text(), QStringLiteral("Run"));
    QTRY_VERIFY_WITH_TIMEOUT(controlsEnabled(), 3000);
    QTest::qWait(100);
    const int writes = moveWrites();
    QTest::qWait(400);
    QCOMPARE(moveWrites(), writes);
    QCOMPARE(storedCount(productId), qint64(writes));
}

void TestDemo::strokesWithoutAProductIdWait()
{
    // As before the first identity read: no product id shown.
    auto *shownId = child<QLineEdit>(window.get(), "lEditProductID");
    shownId->clear();
    child<QCheckBox>(window.get(), "checkBoxRecordData")->setChecked(true);
    setWaits(100, 100);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(moveWrites() >= 2, 5000);
    // Phases come and go without a product id: nothing is written, nothing is lost.
    QTest::qWait(4500);
    QCOMPARE(storedCount(productId), qint64(0));

    const int writesWithoutId = moveWrites();
    CommunicationThread::getCommunicationThreadHandler()->enqueueCommandInfoRead(nullptr, 0x0800, 48);
    QTRY_COMPARE_WITH_TIMEOUT(shownId->text(), productId, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(productId) >= writesWithoutId, 6000);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(controlsEnabled(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(storedCount(productId), qint64(moveWrites()), 3000);
}

void TestDemo::disconnectStopsTheDemo()
{
    setWaits(100, 100);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(moveWrites() >= 2, 5000);
    QVERIFY(drive->ok(QStringLiteral("fault close-after 1")));
    QTRY_VERIFY_WITH_TIMEOUT(!connected(window.get()), 5000);
    QCOMPARE(runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!runButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(controlsEnabled(), 3000);
    // The strokes made before the loss still count; one commanded as the line
    // went down may not have reached the drive.
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(productId) >= moveWrites(), 3000);
    QVERIFY(storedCount(productId) <= moveWrites() + 1);
}

void TestDemo::strokesPendingAtCloseAreStored()
{
    setWaits(100, 100);
    runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(moveWrites() >= 4, 5000);
    window->close();
    window.reset();
    QVERIFY(threadEnded());
    const int writes = moveWrites();
    QVERIFY(writes >= 4);
    // A stroke commanded as the communication thread stopped may not have reached the drive.
    QVERIFY(storedCount(productId) >= writes);
    QVERIFY(storedCount(productId) <= writes + 1);
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
