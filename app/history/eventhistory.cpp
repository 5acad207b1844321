/*
 * Keeps a log of drive and link events in the "eventHistory" table of the app database. record
 * inserts one row stamped in UTC, reads its id back, trims old rows every trimInterval records and
 * emits recorded; amend and fillProduct change rows afterwards. events pages through rows newest
 * first below a given id, and exportCsv writes all of them through that paging into a CSV file
 * that replaces the old one only when it is complete. Each kind has a fixed key stored in the
 * database and a translatable text in kindNames.
 */
#include "eventhistory.h"

#include "appdatabase.h"

#include <QSaveFile>

#include <limits>

namespace {

// key refers to one of the static strings defined earlier in this file, which are initialized
// before kindNames because they come first in the same file.
struct KindName
{
    const QString &key;
    const char *text;
};

QString csvField(const QString &text)
{
    // Quotes a field only when it holds a comma, quote, CR or LF, and doubles embedded quotes: a"b
    // becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The stored time text; events parses it back as ISO with milliseconds and then forces UTC.
const QString timeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

} // namespace

const QString EventHistory::alarmRaised = QStringLiteral("alarm raised");
const QString EventHistory::alarmCleared = QStringLiteral("alarm cleared");
const QString EventHistory::connected = QStringLiteral("connected");
const QString EventHistory::disconnected = QStringLiteral("disconnected");
const QString EventHistory::linkLost = QStringLiteral("link lost");
const QString EventHistory::enabled = QStringLiteral("enabled");
const QString EventHistory::disabled = QStringLiteral("disabled");
const QString EventHistory::store = QStringLiteral("store");
const QString EventHistory::restart = QStringLiteral("restart");
const QString EventHistory::restore = QStringLiteral("restore");
const QString EventHistory::calibrate = QStringLiteral("calibrate");
const QString EventHistory::firmwareUpdate = QStringLiteral("firmware update");
const QString EventHistory::writeRefused = QStringLiteral("write refused");

static const KindName kindNames[] = {
    { EventHistory::alarmRaised, QT_TRANSLATE_NOOP("EventHistory", "Alarm raised") },
    { EventHistory::alarmCleared, QT_TRANSLATE_NOOP("EventHistory", "Alarm cleared") },
    { EventHistory::connected, QT_TRANSLATE_NOOP("EventHistory", "Connected") },
    { EventHistory::disconnected, QT_TRANSLATE_NOOP("EventHistory", "Disconnected") },
    { EventHistory::linkLost, QT_TRANSLATE_NOOP("EventHistory", "Link lost") },
    { EventHistory::enabled, QT_TRANSLATE_NOOP("EventHistory", "Enabled") },
    { EventHistory::disabled, QT_TRANSLATE_NOOP("EventHistory", "Disabled") },
    { EventHistory::store, QT_TRANSLATE_NOOP("EventHistory", "Store") },
    { EventHistory::restart, QT_TRANSLATE_NOOP("EventHistory", "Restart") },
    { EventHistory::restore, QT_TRANSLATE_NOOP("EventHistory", "Factory restore") },
    { EventHistory::calibrate, QT_TRANSLATE_NOOP("EventHistory", "Calibrate") },
    { EventHistory::firmwareUpdate, QT_TRANSLATE_NOOP("EventHistory", "Firmware update") },
    { EventHistory::writeRefused, QT_TRANSLATE_NOOP("EventHistory", "Write refused") },
};

const QStringList &EventHistory::kinds()
{
    // Built once, in the order of kindNames.
    static const QStringList keys = [] {
        QStringList all;
        for (const KindName &name : kindNames)
            all << name.key;
        return all;
    }();
    return keys;
}

QString EventHistory::kindText(const QString &kind)
{
    for (const KindName &name : kindNames) {
        if (name.key == kind)
            return QCoreApplication::translate("EventHistory", name.text);
    }
    // An unknown kind is shown as its stored key.
    return kind;
}

EventHistory::EventHistory(AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_database(database)
{
    // The registration lets HistoryEvent travel through queued signal connections.
    qRegisterMetaType<HistoryEvent>();
}

AppDatabase *EventHistory::db() const
{
    // A null database passed to the constructor means the application-wide instance.
    return m_database ? m_database : AppDatabase::instance();
}

qint64 EventHistory::record(const QString &kind, const QString &detail, const QVariant &unit,
                            const QString &product)
{
    HistoryEvent event;
    event.time = QDateTime::currentDateTimeUtc();
    event.kind = kind;
    // An invalid unit becomes a null integer, stored as NULL and exported as an empty field.
    event.unit = unit.isValid() ? unit : QVariant(QVariant::Int);
    event.product = product;
    event.detail = detail;
    QList<QVariantMap> rows;
    // The id comes from last_insert_rowid() right after the insert; on any failure 0 is returned,
    // and neither the trim count nor the signal happens.
    if (!db()->execute(
            QStringLiteral(
                R"(INSERT INTO "eventHistory" ( "time", "kind", "unit", "product", "detail" ) VALUES ( ?, ?, ?, ?, ? ))"),
            { event.time.toString(timeFormat), kind, event.unit, product, detail })
        || !db()->query(QStringLiteral("SELECT last_insert_rowid() AS id"), rows) || rows.isEmpty())
        return 0;
    event.id = rows.first().value(QStringLiteral("id")).toLongLong();
    // Counts successful records; every trimInterval-th one trims the table.
    if (++m_sinceTrim >= trimInterval) {
        m_sinceTrim = 0;
        trim();
    }
    emit recorded(event);
    return event.id;
}

bool EventHistory::amend(qint64 id, const QString &detail)
{
    return db()->execute(QStringLiteral(R"(UPDATE "eventHistory" SET "detail" = ? WHERE "id" = ?)"),
                         { detail, id });
}

bool EventHistory::fillProduct(qint64 fromId, const QString &product)
{
    // Sets the product on rows from fromId onward that were recorded without one; rows that
    // already have a product keep it.
    return db()->execute(
        QStringLiteral(R"(UPDATE "eventHistory" SET "product" = ? WHERE "id" >= ? AND "product" IS NULL)"),
        { product, fromId });
}

bool EventHistory::events(QList<HistoryEvent> &rows, const QString &kind, qint64 beforeId, int limit) const
{
    QString statement = QStringLiteral(
        R"(SELECT "id", "time", "kind", "unit", "product", "detail" FROM "eventHistory" WHERE "id" < ?)");
    // A beforeId of 0 or less means no upper bound, so the page starts from the newest row.
    QVariantList values { beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max() };
    if (!kind.isEmpty()) {
        statement += QStringLiteral(R"( AND "kind" = ?)");
        values << kind;
    }
    // Newest first and at most limit rows, so the last row is the oldest of the page.
    statement += QStringLiteral(R"( ORDER BY "id" DESC LIMIT ?)");
    values << limit;
    rows.clear();
    QList<QVariantMap> records;
    if (!db()->query(statement, records, values))
        return false;
    for (const QVariantMap &record : qAsConst(records)) {
        HistoryEvent event;
        event.id = record.value(QStringLiteral("id")).toLongLong();
        event.time
            = QDateTime::fromString(record.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        // Forces UTC on the parsed time, matching how record stamps it.
        event.time.setTimeSpec(Qt::UTC);
        event.kind = record.value(QStringLiteral("kind")).toString();
        event.unit = record.value(QStringLiteral("unit"));
        event.product = record.value(QStringLiteral("product")).toString();
        event.detail = record.value(QStringLiteral("detail")).toString();
        rows << event;
    }
    return true;
}

bool EventHistory::exportCsv(const QString &path, const QString &kind, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const auto writeLine = [&file](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        const QByteArray line = (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
        // True only when the whole line was written.
        return file.write(line) == line.size();
    };
    bool ok = writeLine({ QStringLiteral("time (UTC)"), QStringLiteral("local time"), QStringLiteral("kind"),
                          QStringLiteral("kind text"), QStringLiteral("unit"), QStringLiteral("product"),
                          QStringLiteral("detail") });
    qint64 before = 0;
    // In chunks, so a full table never sits in memory twice.
    while (ok) {
        QList<HistoryEvent> rows;
        if (!events(rows, kind, before, 5000)) {
            *error = tr("The product database could not be read.");
            file.cancelWriting();
            return false;
        }
        if (rows.isEmpty())
            break;
        for (const HistoryEvent &event : qAsConst(rows)) {
            // After a failed write the rest of the page is skipped, and the loop ends after this
            // page.
            ok = ok
                && writeLine({ event.time.toString(timeFormat),
                               event.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                               event.kind, kindText(event.kind),
                               event.unit.isNull() ? QString() : QString::number(event.unit.toInt()),
                               event.product, event.detail });
        }
        // The next page starts below the oldest id of this one: a page ending at id 4001 asks next
        // for ids below 4001.
        before = rows.last().id;
    }
    // commit replaces path only after every line is written; otherwise the partial file is
    // dropped.
    if (!ok || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool EventHistory::trim()
{
    // Keeps the newest keptRows rows: with keptRows 1000 and ids 1 to 1500, the subquery yields id
    // 500 and rows 1 to 500 are deleted; with fewer rows the subquery is empty and nothing is
    // deleted.
    return db()->execute(
        QStringLiteral(
            R"(DELETE FROM "eventHistory" WHERE "id" <= ( SELECT "id" FROM "eventHistory" ORDER BY "id" DESC LIMIT 1 OFFSET ? ))"),
        { keptRows });
}
