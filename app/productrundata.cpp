/*
 * Thin wrappers that hand a product identifier to the AppDatabase singleton's named statements and
 * turn what comes back into a count, a success flag or a list of names. readCount is the one call
 * here that both reads and may write, and it gives no value only when the select itself fails.
 */
#include "productrundata.h"

#include "appdatabase.h"

namespace ProductRunData {

std::optional<qint64> readCount(const QString &productId)
{
    AppDatabase *database = AppDatabase::instance();
    QList<QVariantMap> records;
    if (!database->query(AppDatabase::selectRunData, records, { productId }))
        return std::nullopt;
    if (!records.isEmpty())
        return records.first().value(QStringLiteral("runCount")).toLongLong();
    // The create statement's result is not checked, so 0 comes back even when the new row could
    // not be made.
    database->execute(AppDatabase::createRunData, { productId });
    return 0;
}

bool addCount(const QString &productId, int count)
{
    return AppDatabase::instance()->execute(AppDatabase::addRunData, { productId, count, count });
}

bool resetCount(const QString &productId)
{
    return AppDatabase::instance()->execute(AppDatabase::resetRunData, { 0, productId });
}

QStringList modelNames()
{
    QList<QVariantMap> records;
    AppDatabase::instance()->query(AppDatabase::selectModels, records);
    QStringList names;
    for (const QVariantMap &record : qAsConst(records))
        names.append(record.value(QStringLiteral("name")).toString());
    return names;
}

} // namespace ProductRunData
