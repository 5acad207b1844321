// The control window on a slow serial line: Modbus RTU to the simulated drive
// with the byte times of a real 2400 or 9600 baud line. A status read then
// takes about as long as the read cycle or longer; the reads must not pile up
// in the queue, and a command must not wait behind a backlog of them.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace PanelFixture;

class TestSlowLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusReadsDoNotPileUp_data();
    void statusReadsDoNotPileUp();

private:
    ConnectedWindow fixture;
};

void TestSlowLine::initTestCase()
{
    QVERIFY(fixture.enterFolder());
    AppSettings::instance();
}

void TestSlowLine::statusReadsDoNotPileUp_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("2400 baud") << 2400;
    QTest::newRow("9600 baud") << 9600;
}

void TestSlowLine::statusReadsDoNotPileUp()
{
    QFETCH(int, baud);
    SimDrive drive({ QStringLiteral("--rtu"), QStringLiteral("pty"), QStringLiteral("--line-baud"),
                     QString::number(baud) });
    QVERIFY(drive.start());
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();

    AXOControlWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillSettings(&window, RTU, drive.rtuPath());
    button(&window, "btnConnect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(connected(&window), 5000);
    // The reads after connecting take seconds at 2400 baud; a status read may go
    // out before them. Sample once the last of them and a status read after it are through.
    QTRY_VERIFY_WITH_TIMEOUT(drive.requests().lastIndexOf(QStringLiteral("03:0x0600:32:1"))
                                     > drive.requests().indexOf(QStringLiteral("03:0x0700:48:1"))
                                 && drive.requests().contains(QStringLiteral("03:0x0700:48:1")),
                             20000);

    int longest = 0;
    for (int sample = 0; sample < 300; ++sample) {
        QTest::qWait(10);
        longest = std::max(longest, thread->queueLength());
    }
    // Nothing but the periodic status read is queued, and never two of them.
    QVERIFY2(longest <= 1, qPrintable(QStringLiteral("%1 commands queued").arg(longest)));

    // "Go" goes out behind the status read on the line, if any, never behind more.
    QVERIFY(drive.ok(QStringLiteral("requests clear")));
    button(&window, "btnGo")->click();
    QTRY_VERIFY_WITH_TIMEOUT(drive.requests().contains(QStringLiteral("10:0x0102:7:1")), 5000);
    const QStringList requests = drive.requests();
    const int before = requests.indexOf(QStringLiteral("10:0x0102:7:1"));
    QVERIFY2(requests.mid(0, before).count(QStringLiteral("03:0x0600:32:1")) <= 1,
             qPrintable(requests.join(QLatin1Char(' '))));

    window.close();
    QVERIFY(threadEnded());
}

QTEST_MAIN(TestSlowLine)
#include "tst_slowline.moc"
