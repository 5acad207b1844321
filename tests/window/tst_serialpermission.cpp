// A serial port the engineer may not open: the connection panel says which
// group the port belongs to and how to join it.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "lockeddevice.h"
#include "panelfixture.h"
#include "threadsignalspy.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace PanelFixture;

class TestSerialPermission : public QObject
{
    Q_OBJECT

private slots:
    void lockedPortNamesItsGroup_data();
    void lockedPortNamesItsGroup();
};

void TestSerialPermission::lockedPortNamesItsGroup_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("opening");
    QTest::newRow("zh_CN") << 0 << QStringLiteral("无权限打开");
    QTest::newRow("en_GB") << 1 << QStringLiteral("No permission to open");
}

void TestSerialPermission::lockedPortNamesItsGroup()
{
    QFETCH(int, language);
    QFETCH(QString, opening);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();

    LockedDevice device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    AppTranslator::instance()->load(language);
    AXOControlWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillSettings(&window, RTU, device.path());
    ThreadSignalSpy errors(thread, &CommunicationThread::communicationErrorSiganl);
    button(&window, "btnConnect")->click();
    QVERIFY(errors.waitForSignal(5000));

    const QString joinCommand = QStringLiteral("sudo usermod -aG %1 $USER").arg(device.group());
    QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().contains(joinCommand), 3000);
    const QString message = window.statusBar()->currentMessage();
    QVERIFY2(message.startsWith(opening), qPrintable(message));
    QVERIFY(message.contains(device.path()));
    // One status-bar line, whole beside the version label at the window's opening size.
    const auto *version = window.statusBar()->findChild<QLabel *>(QStringLiteral("labelVersion"));
    QVERIFY(version);
    QVERIFY2(window.statusBar()->fontMetrics().horizontalAdvance(message) < version->x(),
             qPrintable(message));
    QVERIFY(threadEnded());
    QCOMPARE(button(&window, "btnConnect")->text(), AXOControlWindow::tr("Connect"));
}

QTEST_MAIN(TestSerialPermission)
#include "tst_serialpermission.moc"
