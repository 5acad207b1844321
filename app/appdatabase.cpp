#include "appdatabase.h"

#include "applogging.h"
#include "apppaths.h"
#include "appsettings.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTimer>

namespace {

// SQLite's codes for a file or table another connection holds.
bool isBusyError(const QSqlError &error)
{
    // nativeErrorCode() carries SQLite's result code as text; an extended code keeps its primary
    // code in the low byte, so the mask lets extended variants match too, and non-numeric text
    // reads as 0.
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == 5 || (code & 0xff) == 6;
}

// Version-0 tables, each created only when absent so an existing file keeps its rows;
// createTables() runs them in this order before migrate().
const char *const schema[] = {
    R"(CREATE TABLE IF NOT EXISTS "productInfo" ( "id" integer NOT NULL, "name" text NOT NULL, "openMaxPosition" integer NOT NULL, "openMaxSpeed" integer NOT NULL, "openMaxForce" integer NOT NULL, "closeMaxPosition" integer NOT NULL, "closeMaxSpeed" integer NOT NULL, "closeMaxForce" integer NOT NULL, "autoReturnZero" integer NOT NULL DEFAULT 1, PRIMARY KEY ( "id" ) );)",
    R"(CREATE TABLE IF NOT EXISTS "productModel" ( "id" integer NOT NULL, "name" text, PRIMARY KEY ( "id" ) );)",
    R"(CREATE TABLE IF NOT EXISTS "productRunData" ("uuid" text NOT NULL UNIQUE,"runCount" INTEGER NOT NULL DEFAULT 0))",
};

// For the log only: NULL as the word, strings and byte arrays quoted SQL-style with inner quotes
// doubled (O'Neil becomes 'O''Neil'), anything else by its toString().
QString describeValue(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    default:
        return value.toString();
    }
}

// e.g. a statement bound to ("ab", 3) logs as "... -- values: ('ab', 3)".
QString logText(const QString &statement, const QVariantList &values)
{
    if (values.isEmpty())
        return statement;
    QStringList shown;
    for (const QVariant &value : values)
        shown << describeValue(value);
    return statement + QStringLiteral(" -- values: (") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

const QString AppDatabase::selectRunData
    = QStringLiteral(R"(SELECT * FROM "productRunData" WHERE "uuid" = ?)");
const QString AppDatabase::createRunData
    = QStringLiteral(R"(INSERT INTO "productRunData" ( "uuid", "runCount" ) VALUES ( ?, 0 ))");
// A new uuid is inserted with the initial count; an existing one conflicts on the UNIQUE uuid and
// gets the increment added, so binding ("u1", 1, 1) twice leaves runCount 2.
const QString AppDatabase::addRunData = QStringLiteral(
    R"(INSERT INTO "productRunData" ( "uuid", "runCount" ) VALUES ( ?, ? ) ON CONFLICT ( "uuid" ) DO UPDATE SET "runCount" = "runCount" + ?)");
const QString AppDatabase::resetRunData
    = QStringLiteral(R"(UPDATE "productRunData" SET "runCount" = ? WHERE "uuid" = ?)");
const QString AppDatabase::selectModels = QStringLiteral(R"(SELECT * FROM "productModel")");

AppDatabase *AppDatabase::s_instance = nullptr;

AppDatabase *AppDatabase::instance()
{
    // The constructor registers itself as s_instance, so the pointer from new need not be kept
    // here.
    if (!s_instance)
        new AppDatabase(AppPaths::databaseFolder());
    return s_instance;
}

AppDatabase::AppDatabase(const QString &folder)
{
    if (!s_instance)
        s_instance = this;

    // Makes the folder and any missing parents; the result is not checked.
    QDir dir(folder);
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        qCInfo(lcDatabase, "mkpath:%s", folder.toLocal8Bit().constData());
    }
    m_path = folder + QLatin1Char('/') + AppFiles::databaseFile;

    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    // Reuses an existing default connection, e.g. from an earlier AppDatabase, instead of adding a
    // second one under the same name.
    if (QSqlDatabase::contains(name)) {
        m_database = QSqlDatabase::database(name, false);
        // A connection left open on another file would ignore the new name.
        if (m_database.isOpen() && m_database.databaseName() != m_path)
            m_database.close();
    } else {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    }
    m_database.setDatabaseName(m_path);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    // Table setup needs an open file; if opening fails here, m_tablesReady stays false and
    // isAvailable() reports false.
    if (m_database.open())
        ensureTables();
}

AppDatabase::~AppDatabase()
{
    // Only clears the pointer if it names this object, so destroying a second object leaves the
    // first registered.
    if (s_instance == this)
        s_instance = nullptr;
}

bool AppDatabase::isOpen() const
{
    return m_database.isOpen();
}

bool AppDatabase::isAvailable() const
{
    return m_database.isOpen() && m_tablesReady;
}

bool AppDatabase::ensureTables()
{
    // m_creatingTables guards re-entry: the setup statements go through run(), which calls
    // ensureTables() again; returning true there lets them run instead of recursing.
    if (m_tablesReady || m_creatingTables)
        return true;
    m_creatingTables = true;
    m_tablesReady = createTables();
    // Models are seeded only once the schema is complete, and a seeding failure does not make the
    // tables unready.
    if (m_tablesReady)
        fillProductModels();
    m_creatingTables = false;
    return m_tablesReady;
}

bool AppDatabase::createTables()
{
    if (!m_database.open()) {
        qCWarning(lcDatabase, "Init database failed,database is not open.");
        return false;
    }
    // Stops at the first failure; these statements are not in a transaction, so tables already
    // made stay, and IF NOT EXISTS lets the next attempt pass over them.
    for (const char *statement : schema) {
        if (!execute(QString::fromUtf8(statement)))
            return false;
    }
    return migrate();
}

// Brings an older database file up to schemaVersion in place: each step only
// adds, so the run counts and models of any earlier file stay. A file of a
// newer program is left as it is. Every step is idempotent, so two copies
// starting at once do no harm.
bool AppDatabase::migrate()
{
    QList<QVariantMap> rows;
    if (!query(QStringLiteral("PRAGMA user_version"), rows) || rows.isEmpty())
        return false;
    // A new file reads 0 here, so it takes the same steps as an old one.
    const int version = rows.first().value(QStringLiteral("user_version")).toInt();
    if (version >= schemaVersion)
        return true;
    static const char *const version1[] = {
        R"(CREATE TABLE IF NOT EXISTS "eventHistory" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "time" TEXT NOT NULL, "kind" TEXT NOT NULL, "unit" INTEGER, "product" TEXT, "detail" TEXT))",
        R"(CREATE INDEX IF NOT EXISTS "eventHistoryTime" ON "eventHistory" ("time"))",
        R"(CREATE INDEX IF NOT EXISTS "eventHistoryKind" ON "eventHistory" ("kind", "id"))",
    };
    // The version-1 statements and the version bump commit together: any failure rolls all back,
    // leaving user_version unchanged so the next attempt repeats every step.
    if (!m_database.transaction())
        return false;
    for (const char *statement : version1) {
        if (!execute(QString::fromUtf8(statement))) {
            m_database.rollback();
            return false;
        }
    }
    // A pragma takes no bound value; the number is ours.
    if (!execute(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion))) {
        m_database.rollback();
        return false;
    }
    return m_database.commit();
}

// A new database has no product models; give the model dialog its choices.
// INSERT OR IGNORE keeps two copies starting at once from failing each other.
void AppDatabase::fillProductModels()
{
    QList<QVariantMap> rows;
    // Seeds only an empty table; a failed count or any existing row leaves it as it is.
    if (!query(QStringLiteral(R"(SELECT COUNT(*) AS "rows" FROM "productModel")"), rows) || rows.isEmpty()
        || rows.first().value(QStringLiteral("rows")).toInt() != 0)
        return;
    m_database.transaction();
    // Each entry becomes a row, its key the id and its value the name.
    const QMap<int, QString> &models = AppSettings::productModelTable();
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        if (!execute(
                QStringLiteral(R"(INSERT OR IGNORE INTO "productModel" ( "id", "name" ) VALUES ( ?, ? ))"),
                { it.key(), it.value() })) {
            m_database.rollback();
            return;
        }
    }
    m_database.commit();
}

bool AppDatabase::execute(const QString &statement, const QVariantList &values)
{
    return run(statement, values, nullptr);
}

bool AppDatabase::query(const QString &statement, QList<QVariantMap> &records, const QVariantList &values)
{
    // Rows are appended to records; the list is not cleared first.
    return run(statement, values, &records);
}

bool AppDatabase::executeWhenFree(const QString &statement, const QVariantList &values)
{
    // Later statements wait for earlier ones, so counts add up in order.
    if (m_pending.isEmpty() && execute(statement, values))
        return true;
    // Queued only when the failure may pass: the file was held, the tables are not ready yet, or
    // earlier statements still wait. Any other failure, such as a syntax error, is dropped and
    // only returns false.
    if (!m_pending.isEmpty() || m_lastFailureBusy || !isAvailable()) {
        m_pending.append(qMakePair(statement, values));
        if (!m_retryTimer) {
            m_retryTimer.reset(new QTimer);
            m_retryTimer->setInterval(retryIntervalMs);
            // The timer is the connection's context, so the lambda cannot fire after the timer is
            // destroyed with this object.
            QObject::connect(m_retryTimer.data(), &QTimer::timeout, m_retryTimer.data(),
                             [this] { retryPending(); });
        }
        // start() on a running timer restarts its interval, so each newly queued statement pushes
        // the next retry a full retryIntervalMs (3000 ms) away.
        m_retryTimer->start();
    }
    return false;
}

void AppDatabase::retryPending()
{
    while (!m_pending.isEmpty()) {
        // Replayed from the front, so statements run in the order they were queued.
        const QPair<QString, QVariantList> next = m_pending.first();
        if (!execute(next.first, next.second)) {
            // Held again or still: try later. Any other failure would fail for ever.
            if (m_lastFailureBusy || !isAvailable())
                return;
        }
        // Reached on success and on a failure that would not pass, so a statement that can never
        // run does not block the ones after it.
        m_pending.removeFirst();
    }
    // Stopped only when the queue is empty; the early return above leaves it running for the next
    // interval.
    m_retryTimer->stop();
}

bool AppDatabase::run(const QString &statement, const QVariantList &values, QList<QVariantMap> *records)
{
    // A closed connection skips table setup; on an open one an unready schema is tried again
    // first, and if that fails the statement is not run.
    if (m_database.isOpen() && !ensureTables())
        return false;
    qCInfo(lcDatabase, "[SQL] %s", logText(statement, values).toLocal8Bit().constData());
    QSqlQuery sql(m_database);
    bool ok = sql.prepare(statement);
    if (ok) {
        // Values bind to the '?' placeholders in the order given.
        for (const QVariant &value : values)
            sql.addBindValue(value);
        ok = sql.exec();
    }
    // Set on every call, cleared by a success, so the queue logic sees only the latest statement's
    // outcome.
    m_lastFailureBusy = !ok && isBusyError(sql.lastError());
    if (!ok) {
        qCWarning(lcDatabase, "[SQL] %s", sql.lastError().text().toLocal8Bit().constData());
        return false;
    }
    if (records) {
        while (sql.next()) {
            const QSqlRecord row = sql.record();
            QVariantMap record;
            for (int i = 0; i < row.count(); ++i)
                record.insert(row.fieldName(i), row.value(i));
            records->append(record);
        }
    }
    return true;
}

void AppDatabase::close()
{
    // Closes the connection but leaves the object registered as the instance; the quit line is
    // logged either way.
    if (m_database.isOpen()) {
        m_database.close();
        qCInfo(lcDatabase, "Close database success.");
    }
    qCInfo(lcDatabase, "[OK] AppDatabase quit.");
}
