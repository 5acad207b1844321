/*
 * Turns command-line text into numbers, unit id lists and baud rate lists, each parser returning
 * false on bad input; parseUnitList uses parseNumber for both ends of a range, and parseBaudList
 * checks each rate against the table in RegisterMap.
 */
#include "cliargs.h"

#include "registermap.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace CliArgs {

bool parseNumber(const QString &text, long long &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Only a "0x" or "0X" prefix selects hex; anything else, including a signed value such as
    // "-5", goes to the decimal parse.
    if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = t.toLongLong(&ok, 10);
        return ok;
    }
    const QString digits = t.mid(2);
    // A sign after the prefix is refused, so "0x-10" fails rather than giving a negative hex
    // value.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        return false;
    value = digits.toLongLong(&ok, 16);
    return ok;
}

bool parseUnitList(const QString &text, QList<int> &units, QString &why)
{
    units.clear();
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &item : items) {
        // A plain id splits into one piece whose first and last are the same, so "3" is the range
        // 3-3; "1-2-3" is refused, and "-3" fails on its empty first piece.
        const QStringList ends = item.split(QLatin1Char('-'));
        long long first = 0;
        long long last = 0;
        if (ends.size() > 2 || !parseNumber(ends.first(), first) || !parseNumber(ends.last(), last)) {
            why = QStringLiteral("'%1' is not a unit id or a range like 1-8").arg(item);
            return false;
        }
        // Hex ends work too: "0x10-0x12" gives 16, 17, 18.
        if (first < 1 || last > 247 || first > last) {
            why = QStringLiteral("unit ids go from 1 to 247 ('%1')").arg(item);
            return false;
        }
        for (long long id = first; id <= last; ++id) {
            // Overlaps fail rather than merge: "1-4,3" stops at unit 3.
            if (units.contains(int(id))) {
                why = QStringLiteral("unit %1 is listed twice").arg(id);
                return false;
            }
            units.append(int(id));
        }
    }
    return true;
}

bool parseBaudList(const QString &text, QList<int> &bauds, QString &why)
{
    bauds.clear();
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &item : items) {
        bool ok = false;
        const int baud = item.trimmed().toInt(&ok);
        const auto *known
            = std::find(std::begin(RegisterMap::BaudRates), std::end(RegisterMap::BaudRates), baud);
        if (!ok || known == std::end(RegisterMap::BaudRates)) {
            why = QStringLiteral("'%1' is not a baud rate the drive offers").arg(item);
            return false;
        }
        // Repeated rates are dropped quietly in first-seen order, unlike repeated unit ids.
        if (!bauds.contains(baud))
            bauds.append(baud);
    }
    return true;
}

} // namespace CliArgs
