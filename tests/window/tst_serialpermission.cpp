// A serial port the engineer may not open: the connection panel says which
// group the port belongs to and how to join it.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "lockeddevice.h"
#include "panelfixture.h"
#include "threadsignalspy.h"

#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace PanelFixture;

class TestSerialPermission : public QObject
{
    Q_OBJECT

private slots:
    void lockedPortNamesItsGroup();
};

void TestSerialPermission::lockedPortNamesItsGroup()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();

    LockedDevice device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    AXOControlWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillSettings(&window, RTU, device.path());
    ThreadSignalSpy errors(thread, &CommunicationThread::communicationErrorSiganl);
    button(&window, "btnConnect")->click();
    QVERIFY(errors.waitForSignal(5000));

    const QString joinCommand = QStringLiteral("sudo usermod -aG %1 $USER").arg(device.group());
    QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().contains(joinCommand), 3000);
    QVERIFY(window.statusBar()->currentMessage().contains(device.path()));
    QVERIFY(threadEnded());
    QCOMPARE(button(&window, "btnConnect")->text(), QStringLiteral("Connect"));
}

QTEST_MAIN(TestSerialPermission)
#include "tst_serialpermission.moc"
