// The control window against the simulated drive: the status read of its tick
// timer and the disconnect when the window closes.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "modbustcp.h"
#include "simdrive.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestWindowDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsStatusWhileConnectedAndDisconnectsOnClose();

private:
    QTemporaryDir folder;
    SimDrive drive;
};

void TestWindowDrive::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance();
    QVERIFY(drive.start());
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

void TestWindowDrive::readsStatusWhileConnectedAndDisconnectsOnClose()
{
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    auto *connection = new ModbusTCP;
    connection->getConnectParam()->ip = QStringLiteral("127.0.0.1");
    connection->getConnectParam()->port = drive.tcpPort();
    thread->getCommunicationHelper()->setCommunication(connection);

    auto *window = new AXOControlWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    QCOMPARE(statusReads(drive.requests()), 0);

    QSignalSpy connected(thread, &CommunicationThread::connectInterfaceResultSignal);
    thread->start();
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(statusReads(drive.requests()) >= 3, 5000);
    // Every request the idle window makes is the 32-register status read.
    QVERIFY(statusReads(drive.requests()) < 1000);

    // Texts that depend on the connection follow it through a language switch.
    auto *languages = window->findChild<QComboBox *>(QStringLiteral("cBoxLanguage"));
    languages->setCurrentIndex(languages->findData(1));
    window->findChild<QAbstractButton *>(QStringLiteral("btnLanguageSet"))->click();
    QCOMPARE(window->findChild<QAbstractButton *>(QStringLiteral("btnConnect"))->text(),
             QStringLiteral("Disconnect"));
    QCOMPARE(window->findChild<QAbstractButton *>(QStringLiteral("btnEnable"))->text(),
             QStringLiteral("Disable"));

    window->close();
    QVERIFY(!thread->isRunning());
    QVERIFY(!thread->communicationStatus());
    QVERIFY(drive.ok(QStringLiteral("requests clear")));
    QTest::qWait(300);
    QCOMPARE(statusReads(drive.requests()), 0);
    delete window;
}

QTEST_MAIN(TestWindowDrive)
#include "tst_windowdrive.moc"
