// "Find drives…" in the control window against the simulated drive: the scan
// fills the table as drives answer, a double-click connects to the one
// chosen, and Cancel ends a long sweep at the probe under way.

#include "busscandialog.h"
#include "busscanner.h"
#include "connectedwindow.h"
#include "panelfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using namespace PanelFixture;

namespace {

void typeInto(QSpinBox *box, const QString &text)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

BusScanDialog *openScan(AXOControlWindow *window)
{
    button(window, "btnFindDrives")->click();
    auto *dialog = window->findChild<BusScanDialog *>();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

bool scanEnded(BusScanDialog *dialog, int timeoutMs = 20000)
{
    auto *start = child<QPushButton>(dialog, "btnScanStart");
    return waitFor([start] { return start->isEnabled(); }, timeoutMs);
}

void aimAtSerialLine(BusScanDialog *dialog, const QString &path, const QString &timeoutMs)
{
    auto *modes = child<QComboBox>(dialog, "cBoxScanMode");
    modes->setCurrentIndex(modes->findText(QStringLiteral("Modbus RTU")));
    auto *port = child<QComboBox>(dialog, "cBoxScanPort");
    port->lineEdit()->clear();
    QTest::keyClicks(port->lineEdit(), path);
    typeInto(child<QSpinBox>(dialog, "sBoxScanTimeout"), timeoutMs);
}

QList<int> unitColumn(QTableWidget *table)
{
    QList<int> units;
    for (int row = 0; row < table->rowCount(); ++row)
        units << table->item(row, 2)->text().toInt();
    return units;
}

} // namespace

class TestBusScan : public QObject
{
    Q_OBJECT

private slots:
    void findsTheDrivesAndConnectsToTheOneChosen();
    void cancelEndsALongScan();
    void aDriveChosenDuringTheScanConnectsOnceTheScanLetsGo();
};

void TestBusScan::findsTheDrivesAndConnectsToTheOneChosen()
{
    ConnectedWindow fixture({ "--tcp", "0", "--unit-ids", "1,2,4", "--alarm-cycle", "0x21,600000,1000" });
    QVERIFY(fixture.start());
    QVERIFY(fixture.open());
    BusScanDialog *dialog = openScan(fixture.window());
    QVERIFY(dialog);
    // The dialog starts from the line the panel shows.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditScanHost")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(dialog, "sBoxScanTcpPort")->value(), int(fixture.drive().tcpPort()));
    QCOMPARE(child<QSpinBox>(dialog, "sBoxScanFirstUnit")->value(), 1);
    QCOMPARE(child<QSpinBox>(dialog, "sBoxScanLastUnit")->value(), 247);

    typeInto(child<QSpinBox>(dialog, "sBoxScanLastUnit"), QStringLiteral("10"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnScanStart"), Qt::LeftButton);
    QVERIFY(scanEnded(dialog));

    auto *table = child<QTableWidget>(dialog, "tableScanResults");
    QCOMPARE(unitColumn(table), (QList<int> { 1, 2, 4 }));
    for (int row = 0; row < table->rowCount(); ++row) {
        QCOMPARE(table->item(row, 0)->text(), QStringLiteral("127.0.0.1:%1").arg(fixture.drive().tcpPort()));
        QVERIFY(!table->item(row, 3)->text().isEmpty());
        QCOMPARE(table->item(row, 6)->text(), QStringLiteral("disabled, alarm: Over Temperature, Falling"));
    }
    QCOMPARE(child<QProgressBar>(dialog, "progressScan")->value(), 10);
    QVERIFY(child<QLabel>(dialog, "labelScanSummary")->text().startsWith(QStringLiteral("3 drive(s) found")));

    // Connect to unit 4 from its row; the connect reads go to that unit.
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    QWidget *cells = table->viewport();
    // A click on the row first, as a person does before a double-click.
    const QPoint unitFour = table->visualItemRect(table->item(2, 2)).center();
    QTest::mouseClick(cells, Qt::LeftButton, {}, unitFour);
    QTest::mouseDClick(cells, Qt::LeftButton, {}, unitFour);
    QVERIFY2(waitFor([&] { return connected(fixture.window()); }, 5000),
             qPrintable(fixture.window()->statusBar()->currentMessage()));
    QCOMPARE(child<QComboBox>(fixture.window(), "cBoxConnectMode")->currentData().toInt(), int(TCP));
    QCOMPARE(child<QSpinBox>(tcpFrame(fixture.window()), "sBoxDeviceID")->value(), 4);
    QVERIFY(
        waitFor([&] { return fixture.drive().requests().contains(QStringLiteral("03:0x0700:48:4")); }, 5000));
    QVERIFY(fixture.close());
}

// Every probe at the wrong baud waits out its timeout: the sweep would take
// half a minute, Cancel ends it after the probe under way.
void TestBusScan::cancelEndsALongScan()
{
    ConnectedWindow fixture({ "--rtu", "pty", "--pty-baud", "19200" });
    QVERIFY(fixture.start());
    QVERIFY(fixture.open());
    BusScanDialog *dialog = openScan(fixture.window());
    QVERIFY(dialog);
    aimAtSerialLine(dialog, fixture.drive().rtuPath(), QStringLiteral("120"));

    QTest::mouseClick(child<QPushButton>(dialog, "btnScanStart"), Qt::LeftButton);
    auto *progress = child<QProgressBar>(dialog, "progressScan");
    QCOMPARE(progress->maximum(), 247);
    QVERIFY(waitFor([progress] { return progress->value() >= 2; }, 10000));
    const int seenAtCancel = progress->value();
    QTest::mouseClick(child<QPushButton>(dialog, "btnScanCancel"), Qt::LeftButton);
    QVERIFY(scanEnded(dialog, 5000));

    // The probe under way ends, and at most one whose report was still queued.
    QVERIFY2(progress->value() <= seenAtCancel + 2,
             qPrintable(QStringLiteral("%1 after %2").arg(progress->value()).arg(seenAtCancel)));
    QCOMPARE(child<QTableWidget>(dialog, "tableScanResults")->rowCount(), 0);
    QVERIFY(child<QLabel>(dialog, "labelScanSummary")->text().startsWith(QStringLiteral("Cancelled after")));
    QVERIFY(!dialog->scanner()->isRunning());
    QVERIFY(fixture.close());
}

// A serial line opened by the scan and the window at once would carry both
// conversations mixed: the scan stops first, then the window connects.
void TestBusScan::aDriveChosenDuringTheScanConnectsOnceTheScanLetsGo()
{
    ConnectedWindow fixture({ "--rtu", "pty" });
    QVERIFY(fixture.start());
    QVERIFY(fixture.open());
    BusScanDialog *dialog = openScan(fixture.window());
    QVERIFY(dialog);
    aimAtSerialLine(dialog, fixture.drive().rtuPath(), QStringLiteral("100"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnScanStart"), Qt::LeftButton);

    auto *table = child<QTableWidget>(dialog, "tableScanResults");
    QVERIFY(waitFor([table] { return table->rowCount() == 1; }, 10000));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("115200"));
    const QPoint unitOne = table->visualItemRect(table->item(0, 2)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, unitOne);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, unitOne);

    QVERIFY2(waitFor([&] { return connected(fixture.window()); }, 10000),
             qPrintable(fixture.window()->statusBar()->currentMessage()));
    QVERIFY(!dialog->scanner()->isRunning());
    QVERIFY(child<QLabel>(dialog, "labelScanSummary")->text().startsWith(QStringLiteral("Cancelled after")));
    QCOMPARE(child<QComboBox>(fixture.window(), "cBoxConnectMode")->currentData().toInt(), int(RTU));
    QFrame *rtu = rtuFrame(fixture.window());
    QCOMPARE(child<QComboBox>(rtu, "cBoxRtuName")->currentText(), fixture.drive().rtuPath());
    QCOMPARE(child<QComboBox>(rtu, "cBoxBaud")->currentText(), QStringLiteral("115200"));
    QCOMPARE(child<QSpinBox>(rtu, "sBoxDeviceID")->value(), 1);
    QVERIFY(fixture.close());
}

QTEST_MAIN(TestBusScan)
#include "tst_busscan.moc"
