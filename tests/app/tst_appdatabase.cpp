/*
 * Tests the SQLite wrapper AppDatabase and the event history built on it, each test against a
 * fresh temporary folder. init creates the folder, each test constructs an AppDatabase inside it,
 * and cleanup closes the database before the folder is deleted, so no file stays open from one
 * test to the next. Expected statement log lines are matched through QTest::ignoreMessage, which
 * has to be registered before the call that logs them. LockHolder plays a second copy of the
 * program holding SQLite's write lock, so the tests can check waiting and deferred writes.
 */
#include "appdatabase.h"
#include "eventhistory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Each schema text is the exact info line the database logs when it creates the table, "[SQL] "
// prefix included; the migration test runs the same statements with that six-character prefix
// skipped.
const char *const productInfoSchema
    = R"([SQL] CREATE TABLE IF NOT EXISTS "productInfo" ( "id" integer NOT NULL, "name" text NOT NULL, "openMaxPosition" integer NOT NULL, "openMaxSpeed" integer NOT NULL, "openMaxForce" integer NOT NULL, "closeMaxPosition" integer NOT NULL, "closeMaxSpeed" integer NOT NULL, "closeMaxForce" integer NOT NULL, "autoReturnZero" integer NOT NULL DEFAULT 1, PRIMARY KEY ( "id" ) );)";
const char *const productModelSchema
    = R"([SQL] CREATE TABLE IF NOT EXISTS "productModel" ( "id" integer NOT NULL, "name" text, PRIMARY KEY ( "id" ) );)";
const char *const productRunDataSchema
    = R"([SQL] CREATE TABLE IF NOT EXISTS "productRunData" ("uuid" text NOT NULL UNIQUE,"runCount" INTEGER NOT NULL DEFAULT 0))";

// A fixed 32-character identifier used as the run-data key in most tests.
const QString uuid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Holds the write lock of the database file from its own connection, as a
// second copy of the program would, and lets it go after a while.
class LockHolder : public QThread
{
public:
    // holdMs is how long the transaction stays open after the lock is taken.
    LockHolder(const QString &path, int holdMs)
        : m_path(path)
        , m_holdMs(holdMs)
    {
    }
    // Released once the lock is held, or at once if the open failed, so the test thread can wait
    // on it before it touches the database.
    QSemaphore locked;
    // Set on the worker thread in run(); tests read it only after wait() has returned.
    bool committed = false;

protected:
    void run() override
    {
        {
            // Made and used only inside run(), since a QSqlDatabase connection may only be used in
            // the thread that created it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(m_path);
            if (db.open()) {
                QSqlQuery q(db);
                // Holds longer than one second begin EXCLUSIVE and shorter ones begin IMMEDIATE;
                // both take the write lock at BEGIN rather than at the first write.
                q.exec(m_holdMs > 1000 ? QStringLiteral("BEGIN EXCLUSIVE")
                                       : QStringLiteral("BEGIN IMMEDIATE"));
                // A row keyed 'held' shows afterwards that this transaction committed alongside
                // the test's own writes.
                q.exec(QStringLiteral(
                    R"(INSERT INTO "productRunData" ("uuid", "runCount") VALUES ('held', 1))"));
                // Signalled only after the insert, so the lock is surely taken before the test
                // thread goes on.
                locked.release();
                msleep(static_cast<unsigned long>(m_holdMs));
                // The tests expect this to succeed: the wrapper has to wait for the lock, not
                // break the other connection's transaction.
                committed = q.exec(QStringLiteral("COMMIT"));
                db.close();
            } else {
                locked.release();
            }
        }
        // Removed only after the inner scope ended, so no QSqlDatabase copy is still alive;
        // removing a connection in use would leave it open and warn.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

private:
    QString m_path;
    int m_holdMs;
};

} // namespace

// Each slot between init and cleanup is one test; m_db is replaced per test and closed in cleanup.
class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newFolderGetsSchemaAndModels();
    void secondStartKeepsRows();
    void oldDatabaseGainsHistoryInPlace();
    void historyValuesStoredVerbatim();
    void emptyQuery();
    void runDataRecordHasItsColumns();
    void upsertAdds();
    void valuesAreBoundNotSpliced();
    void failingStatement();
    void unopenableFile();
    void waitsForAnotherCopy();
    void heldDatabaseDoesNotStall();
    void notADatabaseIsLeftAlone();
    void closeLogs();
    void singletonUsesWorkingFolder();

private:
    // Two levels below the temporary root, so construction has to create folders, and a plain file
    // named data can block it.
    QString folder() const { return m_dir->filePath(QStringLiteral("data/database")); }
    int runCount(AppDatabase &db, const QString &id);

    // cleanup resets m_db before m_dir, so the database closes before its folder is deleted.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<AppDatabase> m_db;
};

void TestAppDatabase::initTestCase()
{
    // The statement log is information, off unless asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("clampdesk.database.info=true"));
}

void TestAppDatabase::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Closing first means the file is no longer open when QTemporaryDir removes the folder.
void TestAppDatabase::cleanup()
{
    if (m_db)
        m_db->close();
    m_db.reset();
    m_dir.reset();
}

// Returns -1 when the query fails or no row has that identifier, so a missing row differs from a
// count of 0.
int TestAppDatabase::runCount(AppDatabase &db, const QString &id)
{
    QList<QVariantMap> records;
    if (!db.query(AppDatabase::selectRunData, records, { id }) || records.isEmpty())
        return -1;
    return records.first().value(QStringLiteral("runCount")).toInt();
}

void TestAppDatabase::newFolderGetsSchemaAndModels()
{
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("mkpath:") + folder()));
    QTest::ignoreMessage(QtInfoMsg, productInfoSchema);
    QTest::ignoreMessage(QtInfoMsg, productModelSchema);
    QTest::ignoreMessage(QtInfoMsg, productRunDataSchema);
    m_db.reset(new AppDatabase(folder()));
    QVERIFY(m_db->isOpen());
    QVERIFY(QFile::exists(folder() + QStringLiteral("/database.db")));

    // sqlite_% names are SQLite's internal tables; ordering by name makes the comparison
    // independent of creation order.
    QList<QVariantMap> tables;
    QVERIFY(m_db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                       "LIKE 'sqlite_%' ORDER BY name"),
                        tables));
    QStringList names;
    for (const QVariantMap &table : qAsConst(tables))
        names << table.value(QStringLiteral("name")).toString();
    QCOMPARE(names,
             (QStringList { QStringLiteral("eventHistory"), QStringLiteral("productInfo"),
                            QStringLiteral("productModel"), QStringLiteral("productRunData") }));

    QList<QVariantMap> models;
    QVERIFY(m_db->query(AppDatabase::selectModels, models));
    QStringList modelNames;
    for (const QVariantMap &model : qAsConst(models))
        modelNames << QString::number(model.value(QStringLiteral("id")).toInt()) + QLatin1Char(' ')
                + model.value(QStringLiteral("name")).toString();
    QCOMPARE(modelNames,
             (QStringList { QStringLiteral("0 Empty"), QStringLiteral("1 MA-1"), QStringLiteral("2 MA-2"),
                            QStringLiteral("3 MA-3"), QStringLiteral("4 MA-4"), QStringLiteral("5 MA-5") }));
}

// Rows written in one run must be there in the next, and a productModel table that still has rows
// is not refilled with defaults.
void TestAppDatabase::secondStartKeepsRows()
{
    m_db.reset(new AppDatabase(folder()));
    QVERIFY(m_db->execute(AppDatabase::createRunData, { uuid }));
    // resetRunData takes the new count first and the identifier second.
    QVERIFY(m_db->execute(AppDatabase::resetRunData, { 42, uuid }));
    // The models an administrator keeps are his: no refill once the table has rows.
    QVERIFY(m_db->execute(QStringLiteral(R"(DELETE FROM "productModel" WHERE "id" > 1)")));
    QVERIFY(m_db->execute(QStringLiteral(R"(UPDATE "productModel" SET "name" = ? WHERE "id" = 1)"),
                          { QStringLiteral("MA-1 Custom") }));
    // Closing and resetting before a new AppDatabase on the same file is a restart of the program.
    m_db->close();
    m_db.reset();

    m_db.reset(new AppDatabase(folder()));
    QCOMPARE(runCount(*m_db, uuid), 42);
    QList<QVariantMap> models;
    QVERIFY(m_db->query(AppDatabase::selectModels, models));
    // Only ids 0 and 1 survive the delete; a refill would have brought back six rows.
    QCOMPARE(models.size(), 2);
    QCOMPARE(models.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("MA-1 Custom"));
}

// A database.db of the program before the history: the three tables, with
// run counts and an administrator's model list, and no schema version.
void TestAppDatabase::oldDatabaseGainsHistoryInPlace()
{
    // The file is built with plain QtSql before any AppDatabase exists, so the wrapper meets it as
    // an old database.
    QVERIFY(QDir().mkpath(folder()));
    {
        // A connection named old, removed after the block so no handle stays open when the wrapper
        // opens the file.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        old.setDatabaseName(folder() + QStringLiteral("/database.db"));
        QVERIFY(old.open());
        QSqlQuery q(old);
        for (const char *statement : { productInfoSchema, productModelSchema, productRunDataSchema })
            QVERIFY(q.exec(QString::fromUtf8(statement + 6)));
        QVERIFY(
            q.exec(QStringLiteral(R"(INSERT INTO "productModel" VALUES (0, 'Empty'), (7, 'MA-7 Custom'))")));
        QVERIFY(q.exec(QStringLiteral(R"(INSERT INTO "productRunData" VALUES ('aa01', 1234), ('bb02', 7))")));
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    // query failures are ignored here; an empty list makes the following QCOMPARE fail instead.
    const auto rows = [this](const QString &statement) {
        QList<QVariantMap> records;
        m_db->query(statement, records);
        return records;
    };
    // Two starts: the first migrates in place, the second must find the version already current
    // and change nothing, while the history gains one event per start.
    for (int start = 0; start < 2; ++start) {
        m_db.reset(new AppDatabase(folder()));
        QVERIFY(m_db->isAvailable());
        QCOMPARE(runCount(*m_db, QStringLiteral("aa01")), 1234);
        QCOMPARE(runCount(*m_db, QStringLiteral("bb02")), 7);
        QCOMPARE(rows(QStringLiteral(R"(SELECT * FROM "productRunData")")).size(), 2);
        const QList<QVariantMap> models = rows(AppDatabase::selectModels);
        QCOMPARE(models.size(), 2);
        QCOMPARE(models.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("MA-7 Custom"));
        QCOMPARE(
            rows(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt(),
            AppDatabase::schemaVersion);

        // EventHistory writes through the wrapper; record returns a positive value on success.
        EventHistory history(m_db.data());
        QVERIFY(history.record(EventHistory::connected, QStringLiteral("start %1").arg(start)) > 0);
        QList<HistoryEvent> events;
        QVERIFY(history.events(events));
        // start + 1, because the event of the first pass must still be there in the second.
        QCOMPARE(events.size(), start + 1);
        m_db->close();
    }
}

// Quotes and statement-ending text in detail and product must come back unchanged, and no table
// may be dropped: the run-data insert afterwards still works.
void TestAppDatabase::historyValuesStoredVerbatim()
{
    m_db.reset(new AppDatabase(folder()));
    EventHistory history(m_db.data());
    const QString detail = QStringLiteral(R"(it's "quoted"'); DROP TABLE "eventHistory"; --)");
    const QString product = QStringLiteral(R"(x'); DROP TABLE "productRunData"; --)");
    // Arguments are the kind, the detail, unit 3 and the product.
    QVERIFY(history.record(EventHistory::writeRefused, detail, 3, product) > 0);
    QList<HistoryEvent> events;
    // Only events of the given kind are returned.
    QVERIFY(history.events(events, EventHistory::writeRefused));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().detail, detail);
    QCOMPARE(events.first().product, product);
    QCOMPARE(events.first().unit.toInt(), 3);
    QVERIFY(m_db->execute(AppDatabase::createRunData, { uuid }));
    QCOMPARE(runCount(*m_db, uuid), 0);
}

// A successful query with no match returns true and an empty list.
void TestAppDatabase::emptyQuery()
{
    m_db.reset(new AppDatabase(folder()));
    QList<QVariantMap> records;
    QVERIFY(m_db->query(AppDatabase::selectRunData, records, { uuid }));
    QVERIFY(records.isEmpty());
}

void TestAppDatabase::runDataRecordHasItsColumns()
{
    m_db.reset(new AppDatabase(folder()));
    QVERIFY(m_db->execute(AppDatabase::createRunData, { uuid }));
    QList<QVariantMap> records;
    QVERIFY(m_db->query(AppDatabase::selectRunData, records, { uuid }));
    QCOMPARE(records.size(), 1);
    // QVariantMap keeps its keys sorted, so runCount comes before uuid whatever the column order.
    QCOMPARE(records.first().keys(), (QStringList { QStringLiteral("runCount"), QStringLiteral("uuid") }));
    QCOMPARE(records.first().value(QStringLiteral("uuid")).toString(), uuid);
    QCOMPARE(records.first().value(QStringLiteral("runCount")).toInt(), 0);

    // The identifier is unique: a second create fails and is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SQL\\] .*UNIQUE")));
    QVERIFY(!m_db->execute(AppDatabase::createRunData, { uuid }));
}

void TestAppDatabase::upsertAdds()
{
    m_db.reset(new AppDatabase(folder()));
    // {uuid, n, n} inserts n for a new identifier and adds n to an existing one: 5 and then 7 give
    // 12.
    QVERIFY(m_db->execute(AppDatabase::addRunData, { uuid, 5, 5 }));
    QCOMPARE(runCount(*m_db, uuid), 5);
    QVERIFY(m_db->execute(AppDatabase::addRunData, { uuid, 7, 7 }));
    QCOMPARE(runCount(*m_db, uuid), 12);
    QVERIFY(m_db->execute(AppDatabase::resetRunData, { 0, uuid }));
    QCOMPARE(runCount(*m_db, uuid), 0);
}

// A hostile string passed as a bound value must match nothing, be stored as a key of its own and
// leave uuid's row untouched.
void TestAppDatabase::valuesAreBoundNotSpliced()
{
    m_db.reset(new AppDatabase(folder()));
    const QString hostile = QStringLiteral(R"(x' OR '1'='1"; DROP TABLE "productRunData"; --)");
    QVERIFY(m_db->execute(AppDatabase::createRunData, { uuid }));

    // The log line shows the statement and the values it ran with.
    QTest::ignoreMessage(
        QtInfoMsg,
        R"([SQL] SELECT * FROM "productRunData" WHERE "uuid" = ? -- values: ('x'' OR ''1''=''1"; DROP TABLE "productRunData"; --'))");
    // In the logged values single quotes are doubled as in an SQL literal, while the statement
    // itself carries only the placeholder.
    QList<QVariantMap> records;
    QVERIFY(m_db->query(AppDatabase::selectRunData, records, { hostile }));
    QVERIFY(records.isEmpty());

    QVERIFY(m_db->execute(AppDatabase::addRunData, { hostile, 3, 3 }));
    QCOMPARE(runCount(*m_db, hostile), 3);
    QCOMPARE(runCount(*m_db, uuid), 0);
}

// A failed query leaves the caller's list untouched (the kept record stays) and logs the statement
// as info and the error as a warning.
void TestAppDatabase::failingStatement()
{
    m_db.reset(new AppDatabase(folder()));
    QList<QVariantMap> records { QVariantMap { { QStringLiteral("kept"), 1 } } };
    QTest::ignoreMessage(QtInfoMsg, "[SQL] SELECT * FROM \"noSuchTable\"");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SQL\\] .*no such table")));
    QVERIFY(!m_db->query(QStringLiteral(R"(SELECT * FROM "noSuchTable")"), records));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("kept")).toInt(), 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SQL\\] ")));
    // With only the identifier bound for a three-value statement, execution fails and logs a
    // warning.
    QVERIFY(!m_db->execute(AppDatabase::addRunData, { uuid }));
}

void TestAppDatabase::unopenableFile()
{
    // A plain file where the folder should be: nothing can be created there.
    QFile blocker(m_dir->filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Construction still completes; isOpen is false, and later queries fail with a warning and
    // leave the list empty.
    m_db.reset(new AppDatabase(folder()));
    QVERIFY(!m_db->isOpen());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SQL\\] ")));
    QList<QVariantMap> records;
    QVERIFY(!m_db->query(AppDatabase::selectModels, records));
    QVERIFY(records.isEmpty());
}

// The holder keeps the write lock for 100 ms; execute must wait for it rather than fail, and both
// writes end up committed.
void TestAppDatabase::waitsForAnotherCopy()
{
    m_db.reset(new AppDatabase(folder()));
    LockHolder holder(m_db->filePath(), 100);
    holder.start();
    // Waiting until the holder really has the lock keeps the test's write from simply running
    // first.
    holder.locked.acquire();
    QVERIFY(m_db->execute(AppDatabase::addRunData, { uuid, 1, 1 }));
    // The 10 s bound keeps a hung holder from blocking the test run.
    QVERIFY(holder.wait(10000));
    QVERIFY(holder.committed);
    QCOMPARE(runCount(*m_db, uuid), 1);
    QCOMPARE(runCount(*m_db, QStringLiteral("held")), 1);
}

// Another program holds the whole file from before start-up: the database
// comes up at once, unavailable, keeps a run count and writes it once free.
void TestAppDatabase::heldDatabaseDoesNotStall()
{
    // The first start creates the file; the database is then closed so the holder can lock it
    // before the next start.
    m_db.reset(new AppDatabase(folder()));
    const QString path = m_db->filePath();
    m_db->close();
    m_db.reset();
    // 2500 ms is over 1000, so the holder takes an exclusive lock.
    LockHolder holder(path, 2500);
    holder.start();
    holder.locked.acquire();

    QElapsedTimer clock;
    clock.start();
    m_db.reset(new AppDatabase(folder()));
    QVERIFY(m_db->isOpen());
    QVERIFY(!m_db->isAvailable());
    // The 2000 ms bound is below the 2500 ms hold, so the constructor cannot have waited for the
    // lock to go.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    // executeWhenFree returns false when it only queues the statement; two calls leave two
    // pending.
    QVERIFY(!m_db->executeWhenFree(AppDatabase::addRunData, { uuid, 1, 1 }));
    QVERIFY(!m_db->executeWhenFree(AppDatabase::addRunData, { uuid, 1, 1 }));
    QCOMPARE(m_db->pendingStatements(), 2);

    QVERIFY(holder.wait(10000));
    QVERIFY(holder.committed);
    // Polls while the event loop runs, so the wrapper can work off its queue once the holder
    // commits; two adds of 1 give a count of 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_db->pendingStatements(), 0, 10000);
    QVERIFY(m_db->isAvailable());
    QCOMPARE(runCount(*m_db, uuid), 2);
    QCOMPARE(runCount(*m_db, QStringLiteral("held")), 1);
}

// A non-SQLite file named database.db must not be overwritten or set up anew: every query and
// write fails and the bytes stay identical.
void TestAppDatabase::notADatabaseIsLeftAlone()
{
    QVERIFY(QDir().mkpath(folder()));
    const QByteArray garbage = QByteArray("not a database, but an engineer's notes\n").repeated(200);
    QFile file(QDir(folder()).filePath(QStringLiteral("database.db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();

    m_db.reset(new AppDatabase(folder()));
    QVERIFY(!m_db->isAvailable());
    QList<QVariantMap> records;
    QVERIFY(!m_db->query(AppDatabase::selectModels, records));
    QVERIFY(!m_db->execute(AppDatabase::addRunData, { uuid, 1, 1 }));
    m_db->close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

// The first close logs two info lines; a second close on a closed database logs only the quit
// line.
void TestAppDatabase::closeLogs()
{
    m_db.reset(new AppDatabase(folder()));
    QTest::ignoreMessage(QtInfoMsg, "Close database success.");
    QTest::ignoreMessage(QtInfoMsg, "[OK] AppDatabase quit.");
    m_db->close();
    QVERIFY(!m_db->isOpen());

    // Closed already: only the quit line.
    static QStringList lines;
    lines.clear();
    // A lambda without captures converts to a QtMessageHandler function pointer, so the collected
    // lines live in a static; the previous handler is restored right after.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    m_db->close();
    qInstallMessageHandler(previous);
    QCOMPARE(lines, QStringList { QStringLiteral("[OK] AppDatabase quit.") });
}

// instance() builds one shared database under database/ in the working folder at its first call;
// the folder is switched back before the checks, so the file's place was fixed at that call.
void TestAppDatabase::singletonUsesWorkingFolder()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    AppDatabase *db = AppDatabase::instance();
    QCOMPARE(AppDatabase::instance(), db);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("database/database.db"))));
    QVERIFY(db->isOpen());
    // cleanup does not know the shared instance, so it is closed here before the temporary folder
    // goes.
    db->close();
}

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_appdatabase.moc"
