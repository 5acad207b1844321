// The alarm and event history of the window against the simulated drive and a
// real product database: alarms that came and went while the view was closed,
// the operator's commands with their kinds, and the history after the program
// started again over the same files.
#include "appdatabase.h"
#include "connectedwindow.h"
#include "eventhistory.h"
#include "flashgate.h"
#include "historydialog.h"
#include "historymodel.h"

#include <QProcess>
#include <QtTest>

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void unseenAlarmsSurviveARestart();
    void operatorEventsGetTheirKinds();

private:
    // Rows of a kind whose detail contains text.
    int rows(const QString &kind, const QString &text = QString()) const;
    bool waitForRows(const QString &kind, const QString &text, int atLeast, int timeoutMs = 10000) const
    {
        return PanelFixture::waitFor([&] { return rows(kind, text) >= atLeast; }, timeoutMs);
    }
    QAbstractButton *button(const char *name) const { return PanelFixture::button(fixture.window(), name); }

    // Over Temperature and Falling, 0.4 s on and 0.4 s off; the status is read every 0.1 s.
    ConnectedWindow fixture { { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--alarm-cycle"),
                                QStringLiteral("0x21,400,400") } };
};

int TestHistory::rows(const QString &kind, const QString &text) const
{
    EventHistory reader(AppDatabase::instance());
    QList<HistoryEvent> events;
    reader.events(events, kind, 0, 10000);
    int count = 0;
    for (const HistoryEvent &event : qAsConst(events))
        count += event.detail.contains(text) ? 1 : 0;
    return count;
}

void TestHistory::initTestCase()
{
    QVERIFY(fixture.start());
    QVERIFY(fixture.open());
}

void TestHistory::cleanupTestCase()
{
    QVERIFY(fixture.close());
    AppDatabase::instance()->close();
}

void TestHistory::unseenAlarmsSurviveARestart()
{
    QVERIFY(fixture.connect());
    QVERIFY(waitForRows(EventHistory::alarmCleared, QStringLiteral("Falling (bit 5)"), 3));
    QVERIFY(!fixture.window()->findChild<HistoryDialog *>());
    QVERIFY(fixture.drive().ok(QStringLiteral("alarm-cycle off")));
    QVERIFY(PanelFixture::waitFor(
        [this] { return rows(EventHistory::alarmRaised) == rows(EventHistory::alarmCleared); }, 5000));
    button("btnConnect")->click();
    QVERIFY(PanelFixture::waitFor([this] { return !PanelFixture::connected(fixture.window()); }, 5000));

    // Every raise has its clear, alarm by alarm.
    for (const QString &alarm :
         { QStringLiteral("Over Temperature (bit 0)"), QStringLiteral("Falling (bit 5)") }) {
        QCOMPARE(rows(EventHistory::alarmRaised, alarm), rows(EventHistory::alarmCleared, alarm));
        QVERIFY(rows(EventHistory::alarmRaised, alarm) >= 3);
    }
    const int raised = rows(EventHistory::alarmRaised);

    // The program ends; the real program starts over the same folder in a
    // process of its own (opening and migrating the database) and ends; then
    // a new window here opens the files once more.
    QVERIFY(fixture.close());
    AppDatabase::instance()->close();
    delete AppDatabase::instance();
    QProcess program;
    program.setWorkingDirectory(fixture.folderPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("clampdesk_startup_driver")),
        { QStringLiteral("--quit"), QStringLiteral("0") });
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile events(fixture.filePath(QStringLiteral("events.log")));
    QVERIFY(events.open(QIODevice::ReadOnly));
    QVERIFY(events.readAll().contains("\nshown "));
    QVERIFY(fixture.open());

    QTest::mouseClick(button("btnHistory"), Qt::LeftButton);
    auto *dialog = fixture.window()->findChild<HistoryDialog *>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    HistoryModel *model = dialog->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->event(row).kind + QLatin1Char(' ') + model->event(row).detail;
    QCOMPARE(shown.first(), QStringLiteral("disconnected by the operator"));
    QCOMPARE(shown.filter(QRegularExpression(QStringLiteral("^alarm raised"))).size(), raised);
    QCOMPARE(shown.filter(QStringLiteral("alarm cleared Falling (bit 5)")).size(),
             rows(EventHistory::alarmCleared, QStringLiteral("Falling")));
    QCOMPARE(shown.last(),
             QStringLiteral("connected ") + QStringLiteral("127.0.0.1:%1").arg(fixture.drive().tcpPort()));

    // A second press brings the same view forward.
    QTest::mouseClick(button("btnHistory"), Qt::LeftButton);
    QCOMPARE(fixture.window()->findChildren<HistoryDialog *>().size(), 1);
    dialog->close();
    QVERIFY(PanelFixture::waitFor([this] { return !fixture.window()->findChild<HistoryDialog *>(); }, 2000));
}

void TestHistory::operatorEventsGetTheirKinds()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    QVERIFY(fixture.connect());
    QVERIFY(fixture.waitForConnectReads());
    button("btnEnable")->click();
    QVERIFY(waitForRows(EventHistory::enabled, QStringLiteral("operator command"), 1));
    QVERIFY(PanelFixture::waitFor([this] { return button("statusBoxEnable")->isChecked(); }, 5000));
    QCOMPARE(rows(EventHistory::enabled), 1); // the drive did as asked: nothing more to tell

    button("btnPowerOffStorage")->click();
    QVERIFY(waitForRows(EventHistory::store, QStringLiteral("the drive reports its parameters stored"), 1));

    QVERIFY(fixture.drive().ok(QStringLiteral("fault exception 2 0x2001 0x2001 writes")));
    button("btnRestart")->click();
    QVERIFY(waitForRows(EventHistory::writeRefused, QStringLiteral("2001"), 1));
    QVERIFY(waitForRows(EventHistory::restart, QStringLiteral("refused by the drive"), 1));
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    button("btnRestart")->click();
    QVERIFY(waitForRows(EventHistory::restart, QStringLiteral("the drive answered"), 1));

    button("btnConnect")->click();
    QVERIFY(waitForRows(EventHistory::disconnected, QStringLiteral("by the operator"), 2));

    QVERIFY(fixture.drive().ok(QStringLiteral("requests clear")));
    QVERIFY(fixture.connect());
    QVERIFY(fixture.waitForConnectReads());
    QVERIFY(fixture.drive().ok(QStringLiteral("fault noreply")));
    QVERIFY(waitForRows(EventHistory::linkLost, QString(), 1, 15000));
    QVERIFY(fixture.drive().ok(QStringLiteral("fault none")));
    QCOMPARE(rows(EventHistory::connected), 3);

    // While connected the updater first offers a backup: declined here.
    PanelFixture::SeenBox offer;
    PanelFixture::dismissBoxesDuring(&offer, [this] { button("btnFlashgateShow")->click(); });
    Flashgate *updater = nullptr;
    QVERIFY(
        PanelFixture::waitFor([&] { return (updater = fixture.window()->findChild<Flashgate *>()); }, 2000));
    QVERIFY(waitForRows(EventHistory::firmwareUpdate, QStringLiteral("opened"), 1));
    updater->close();
    QVERIFY(waitForRows(EventHistory::firmwareUpdate, QStringLiteral("closed"), 1));

    // Every row after the first connect names the drive.
    EventHistory reader(AppDatabase::instance());
    QList<HistoryEvent> events;
    QVERIFY(reader.events(events, EventHistory::writeRefused));
    QCOMPARE(events.first().unit.toInt(), 1);
    QCOMPARE(events.first().product, QStringLiteral("1f8b2c407e130a553d916be20c4758f0"));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
