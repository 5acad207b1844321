// A serial port the engineer may not open: the connection panel says which
// group the port belongs to and how to join it, or, for a group that cannot be
// joined, to ask the administrator.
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

// Each row works in its own temporary folder, with its own language and a device this process may
// not open, and checks the status-bar text after the refused connect.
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
    QTest::addColumn<qint64>("groupId");
    QTest::addColumn<QString>("advice");
    // %1 is filled with the device's group name at the check below.
    const QString join = QStringLiteral("sudo usermod -aG %1 $USER");
    QTest::newRow("zh_CN") << 0 << QStringLiteral("无权限打开") << qint64(-1) << join;
    QTest::newRow("en_GB") << 1 << QStringLiteral("No permission to open") << qint64(-1) << join;
    // A group with no name: nothing to join.
    QTest::newRow("zh_CN, group without a name")
        << 0 << QStringLiteral("无权限打开") << qint64(54321) << QStringLiteral("系统管理员");
    QTest::newRow("en_GB, group without a name") << 1 << QStringLiteral("No permission to open")
                                                 << qint64(54321) << QStringLiteral("ask your administrator");
}

void TestSerialPermission::lockedPortNamesItsGroup()
{
    QFETCH(int, language);
    QFETCH(QString, opening);
    QFETCH(qint64, groupId);
    QFETCH(QString, advice);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Entering the empty folder first lets AppSettings, created next, work there instead of in the
    // test's directory.
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();

    LockedDevice device(groupId);
    // With a fixed group id the device may not be available here, and the row is skipped with its
    // error instead of failing; the -1 rows must succeed.
    if (groupId >= 0 && !device.isValid())
        QSKIP(qPrintable(device.error()));
    QVERIFY2(device.isValid(), qPrintable(device.error()));

    AppTranslator::instance()->load(language);
    AXOControlWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillSettings(&window, RTU, device.path());
    // The spy is attached before the click so the error signal from the communication thread
    // cannot be missed.
    ThreadSignalSpy errors(thread, &CommunicationThread::communicationErrorSiganl);
    button(&window, "btnConnect")->click();
    QVERIFY(errors.waitForSignal(5000));

    // For the -1 rows the expected text is the usermod command with the device's group name in
    // place of %1; the other rows expect their fixed advice as it stands.
    const QString expected = advice.contains(QLatin1String("%1")) ? advice.arg(device.group()) : advice;
    QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().contains(expected), 3000);
    const QString message = window.statusBar()->currentMessage();
    QVERIFY2(message.startsWith(opening), qPrintable(message));
    QVERIFY(message.contains(device.path()));
    QVERIFY2(message.contains(device.group()), qPrintable(message));
    // usermod may appear only in the -1 rows; a group without a name gets no join command.
    QVERIFY2(!message.contains(QLatin1String("usermod")) || groupId < 0, qPrintable(message));
    // One status-bar line, whole beside the version label at the window's opening size.
    const auto *version = window.statusBar()->findChild<QLabel *>(QStringLiteral("labelVersion"));
    QVERIFY(version);
    // The message's width in the status-bar font must end before the version label's left edge.
    QVERIFY2(window.statusBar()->fontMetrics().horizontalAdvance(message) < version->x(),
             qPrintable(message));
    // The refused open ends the thread, and the button still reads Connect.
    QVERIFY(threadEnded());
    QCOMPARE(button(&window, "btnConnect")->text(), AXOControlWindow::tr("Connect"));
}

QTEST_MAIN(TestSerialPermission)
#include "tst_serialpermission.moc"
