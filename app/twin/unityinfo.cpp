/*
 * Builds the datagram text of twin messages and converts drive values for them. Both the model
 * name sent with SetActive and the number found from a drive's model text come from AppSettings'
 * product model table, so the two stay in agreement.
 */
#include "unityinfo.h"

#include "appsettings.h"

#include <limits>

namespace UnityInfo {

QString messageText(int type, const NIMBData *data)
{
    switch (type) {
    case MoveSyncType:
        // A data object of another class than the type says fails the cast and falls through to
        // the empty string.
        if (const auto *move = dynamic_cast<const NIMBDataMoveSync *>(data))
            return QStringLiteral("MoveSync,%0").arg(move->position);
        break;
    case SetActiveType:
        if (const auto *active = dynamic_cast<const NIMBDataSetActive *>(data)) {
            const QString name = AppSettings::productModelTable().value(active->productModel);
            if (!name.isEmpty())
                return QStringLiteral("SetActive,%0").arg(name);
        }
        break;
    default:
        break;
    }
    return QString();
}

std::optional<qint32> movePosition(qint32 position, qint32 min, qint32 max)
{
    if (max == min)
        return std::nullopt;
    // 64 bits: positions and ranges span the whole 32-bit range.
    const qint64 value = qint64(position) * 100 / (qint64(max) - min);
    return qint32(
        qBound<qint64>(std::numeric_limits<qint32>::min(), value, std::numeric_limits<qint32>::max()));
}

int productModelNumber(const QString &modelText)
{
    const QMap<int, QString> &models = AppSettings::productModelTable();
    // The table is walked in key order, so when two numbers share a name, the lower number is
    // returned.
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        if (it.value() == modelText)
            return it.key();
    }
    return 0;
}

} // namespace UnityInfo
