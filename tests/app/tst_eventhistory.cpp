// The event history against a real product database in a temporary folder:
// paging, trimming, and the rows the recorder makes of what the window sees.
#include "appdatabase.h"
#include "eventhistory.h"
#include "historyrecorder.h"

#include <QTemporaryDir>
#include <QtTest>

using Rows = QList<QPair<QString, QString>>; // kind, detail; oldest first

// init() gives each test and each data row a new temporary folder, database and history, so no row
// recorded in one can show up in another.
class TestEventHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestFirstByKindInChunks();
    void trimKeepsTheNewestRows();
    void alarmEdges_data();
    void alarmEdges();
    void commandsAndTheirOutcome();

private:
    // Reads up to 1000 rows of every kind, newest first, and prepends each one so the result is
    // oldest first. If the read fails it returns an empty list, which then fails the caller's
    // comparison.
    Rows recorded() const;

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<AppDatabase> m_db;
    QScopedPointer<EventHistory> m_history;
};

void TestEventHistory::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_db.reset(new AppDatabase(m_dir->filePath(QStringLiteral("database"))));
    QVERIFY(m_db->isAvailable());
    m_history.reset(new EventHistory(m_db.data()));
}

void TestEventHistory::cleanup()
{
    // Torn down in reverse order: the history was built on the database pointer, and the database
    // is closed before the folder holding its file is removed.
    m_history.reset();
    m_db->close();
    m_db.reset();
    m_dir.reset();
}

Rows TestEventHistory::recorded() const
{
    QList<HistoryEvent> events;
    if (!m_history->events(events, QString(), 0, 1000))
        return {};
    Rows rows;
    for (const HistoryEvent &event : qAsConst(events))
        rows.prepend({ event.kind, event.detail });
    return rows;
}

void TestEventHistory::newestFirstByKindInChunks()
{
    // Odd i records alarmRaised and even i records alarmCleared, so the 25 rows hold 12 raised
    // ones with details 1, 3, ..., 23.
    for (int i = 0; i < 25; ++i)
        QVERIFY(m_history->record(i % 2 ? EventHistory::alarmRaised : EventHistory::alarmCleared,
                                  QString::number(i), 1, QStringLiteral("1f8b"))
                > 0);

    // Filtered to raised rows, the newest five are 23, 21, 19, 17 and 15.
    QList<HistoryEvent> page;
    QVERIFY(m_history->events(page, EventHistory::alarmRaised, 0, 5));
    QCOMPARE(page.size(), 5);
    QCOMPARE(page.first().detail, QStringLiteral("23"));
    QCOMPARE(page.last().detail, QStringLiteral("15"));
    QVERIFY(page.first().time.timeSpec() == Qt::UTC);
    QVERIFY(qAbs(page.first().time.secsTo(QDateTime::currentDateTimeUtc())) < 3600);

    // The last row's id works as a cursor for older rows. After 15 the next raised detail is 13,
    // so the row named by the id is not repeated.
    QList<HistoryEvent> next;
    QVERIFY(m_history->events(next, EventHistory::alarmRaised, page.last().id, 5));
    QCOMPARE(next.first().detail, QStringLiteral("13"));

    QList<HistoryEvent> all;
    QVERIFY(m_history->events(all, QString(), 0, 100));
    QCOMPARE(all.size(), 25);
    // Ids fall strictly from each row to the next, so the unfiltered list is newest first too.
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all.at(i - 1).id > all.at(i).id);
}

void TestEventHistory::trimKeepsTheNewestRows()
{
    const int extra = 30;
    // The recursive CTE inserts keptRows + 30 rows with details 1 to keptRows + 30 in that order,
    // so the newest of them carry the highest numbers.
    QVERIFY(m_db->execute(
        QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) )"
                       R"(INSERT INTO "eventHistory" ("time", "kind", "detail") )"
                       R"(SELECT '2026-01-01T00:00:00.000Z', 'connected', i FROM n)"),
        { EventHistory::keptRows + extra }));
    // The next run's first row trims: short runs never reach the trim interval.
    EventHistory nextRun(m_db.data());
    QVERIFY(nextRun.record(EventHistory::connected, QStringLiteral("0")) > 0);
    QList<QVariantMap> rows;
    // Adding 0 makes the text detail numeric, so MIN ranks 32 below 100 instead of comparing them
    // as text. The run's own row '0' is left out.
    QVERIFY(
        m_db->query(QStringLiteral(R"(SELECT COUNT(*) AS n, MIN("detail" + 0) AS oldest FROM "eventHistory" )"
                                   R"(WHERE "detail" <> '0')"),
                    rows));
    // Before trimming there are keptRows + 31 rows. Keeping the newest keptRows leaves the '0' row
    // and keptRows - 1 inserted ones, with details 32 up to keptRows + 30, so the oldest kept is
    // extra + 2.
    QCOMPARE(rows.first().value(QStringLiteral("n")).toInt(), EventHistory::keptRows - 1);
    QCOMPARE(rows.first().value(QStringLiteral("oldest")).toInt(), extra + 2);
}

void TestEventHistory::alarmEdges_data()
{
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<Rows>("rows");
    const QString raised = EventHistory::alarmRaised;
    const QString cleared = EventHistory::alarmCleared;
    QTest::newRow("quiet drive") << QList<int> { 0, 0, 0 } << Rows {};
    // A bit already set in the first status after connecting is raised with ', active when
    // connected'. 0x21 sets bits 0 and 5, and the repeated 0x21 adds nothing because no bit
    // changes.
    QTest::newRow("set when connected")
        << QList<int> { 0x21, 0x21 }
        << Rows { { raised, QStringLiteral("Over Temperature (bit 0), active when connected") },
                  { raised, QStringLiteral("Falling (bit 5), active when connected") } };
    // Edges are taken between successive words: 0 to 0x02 raises bit 1, 0x02 again adds nothing,
    // back to 0 clears it, and 0x02 raises it once more.
    QTest::newRow("came and went between looks") << QList<int> { 0, 0x02, 0x02, 0, 0x02 }
                                                 << Rows { { raised, QStringLiteral("Locked (bit 1)") },
                                                           { cleared, QStringLiteral("Locked (bit 1)") },
                                                           { raised, QStringLiteral("Locked (bit 1)") } };
    // Going from 0x04 to 0x10 clears bit 2 before raising bit 4.
    QTest::newRow("one on as another goes off")
        << QList<int> { 0x04, 0x10 }
        << Rows { { raised, QStringLiteral("Over Speed (bit 2), active when connected") },
                  { cleared, QStringLiteral("Over Speed (bit 2)") },
                  { raised, QStringLiteral("Over Limit (bit 4)") } };
    QTest::newRow("bits above the six shown") << QList<int> { 0, 0xFFC0, 0 } << Rows {};
}

void TestEventHistory::alarmEdges()
{
    QFETCH(QList<int>, words);
    QFETCH(Rows, rows);
    HistoryRecorder recorder(m_history.data());
    recorder.connected(1, QStringLiteral("127.0.0.1:502"));
    for (int word : words)
        recorder.statusArrived(static_cast<quint16>(word), false);
    Rows seen = recorded();
    QCOMPARE(seen.takeFirst().first, EventHistory::connected);
    QCOMPARE(seen, rows);
}

// The expected list shows how the recorder reduces these calls. The first enable state and
// repeated states add nothing, each command's outcome comes from the call that follows it, and
// repeated disconnect reports collapse into one row.
void TestEventHistory::commandsAndTheirOutcome()
{
    HistoryRecorder recorder(m_history.data());
    recorder.connected(4, QStringLiteral("127.0.0.1:502"));
    recorder.statusArrived(0, false);
    recorder.setProduct(QStringLiteral("1f8b2c40"));
    recorder.enableArrived(false);
    // A request whose read-back disagrees gives two rows: the operator's enable, then the drive
    // staying disabled. The enableArrived(false) after it matches that state and adds nothing.
    recorder.enableRequested(true);
    recorder.enableReadBack(false); // the drive did not follow
    recorder.enableArrived(false);
    recorder.enableArrived(true); // nobody asked: the drive's own

    recorder.statusArrived(0, false);
    recorder.commandSent(EventHistory::store, 0x0401);
    recorder.statusArrived(0, true);
    recorder.commandSent(EventHistory::restart, 0x2001);
    // A refused write (function 0x10) at the restart command's address marks the restart refused
    // and adds its own writeRefused row. The refused read (function 0x03) adds none.
    recorder.writeRefused(4, 0x10, 0x2001, 1, QStringLiteral("refused: illegal data address"));
    recorder.writeRefused(4, 0x03, 0x0600, 32, QStringLiteral("a refused read is no write"));
    recorder.commandSent(EventHistory::calibrate, 0x2003);
    recorder.rereadAnswered();
    recorder.commandSent(EventHistory::restore, 0x2005);
    // The restore still waiting when the link drops closes as 'no answer before the link was
    // lost', followed by a linkLost row carrying the given text.
    recorder.disconnected(QStringLiteral("The connection to the drive was lost; reconnect when it is back."));
    recorder.connected(4, QStringLiteral("127.0.0.1:502"));
    recorder.disconnected(QString());
    recorder.disconnected(QStringLiteral("a second report of the same loss"));
    recorder.connected(4, QStringLiteral("127.0.0.1:502"));
    recorder.commandSent(EventHistory::store, 0x0401); // before the connection's first status
    recorder.statusArrived(0, true);
    recorder.programClosing();
    recorder.disconnected(QStringLiteral("the worker's report after the window closed"));

    const Rows expected {
        { EventHistory::connected, QStringLiteral("127.0.0.1:502") },
        { EventHistory::enabled, QStringLiteral("operator command") },
        { EventHistory::disabled, QStringLiteral("the drive stayed disabled") },
        { EventHistory::enabled, QStringLiteral("reported by the drive") },
        { EventHistory::store, QStringLiteral("sent; the drive reports its parameters stored") },
        { EventHistory::restart, QStringLiteral("refused by the drive") },
        { EventHistory::writeRefused, QStringLiteral("refused: illegal data address") },
        { EventHistory::calibrate, QStringLiteral("sent; the drive answered the reads after it") },
        { EventHistory::restore, QStringLiteral("sent; no answer before the link was lost") },
        { EventHistory::linkLost,
          QStringLiteral("The connection to the drive was lost; reconnect when it is back.") },
        { EventHistory::connected, QStringLiteral("127.0.0.1:502") },
        { EventHistory::disconnected, QStringLiteral("by the operator") },
        { EventHistory::connected, QStringLiteral("127.0.0.1:502") },
        { EventHistory::store, QStringLiteral("sent; the drive reports its parameters stored") },
        { EventHistory::disconnected, QStringLiteral("the program was closed") },
    };
    QCOMPARE(recorded(), expected);

    QList<HistoryEvent> events;
    QVERIFY(m_history->events(events, EventHistory::linkLost));
    QCOMPARE(events.first().unit.toInt(), 4);
    QCOMPARE(events.first().product, QStringLiteral("1f8b2c40"));
    // Rows recorded before the drive told who it is are named once it did.
    QVERIFY(m_history->events(events, EventHistory::connected));
    // Rows come newest first. last() is the first connection, named once setProduct was called in
    // it. first() is the last connection, in which setProduct never ran, so its product stays
    // empty.
    QCOMPARE(events.last().product, QStringLiteral("1f8b2c40"));
    QCOMPARE(events.first().product, QString());
}

QTEST_GUILESS_MAIN(TestEventHistory)
#include "tst_eventhistory.moc"
