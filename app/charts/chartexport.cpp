/*
 * Writes the samples of several histories that fall inside the timeline's visible span as CSV, by
 * merging them in time order. Each column keeps an index that starts at its first sample not
 * before the span start. Each row takes the smallest pending time, and every column whose pending
 * sample has that time fills its cell and advances.
 */
#include "chartexport.h"

#include "charthistory.h"
#include "charttimeline.h"

#include <QDateTime>

#include <limits>

namespace ChartExport {

QByteArray csv(const QVector<Column> &columns, const ChartTimeline &timeline)
{
    const qint64 start = timeline.viewStartMs();
    const qint64 end = timeline.viewEndMs();
    const qint64 reference = timeline.referenceMs();

    QStringList header { QStringLiteral("time (s)"), QStringLiteral("time of day") };
    QVector<int> next;
    for (const Column &column : columns) {
        header.append(column.header);
        next.append(column.history->lowerBound(start));
    }
    QByteArray out = header.join(QLatin1Char(',')).toUtf8() + '\n';

    // The charts take their samples at the same moments; merging by time
    // puts those of one status read on one row.
    for (;;) {
        // The maximum stands for "no sample left". Once every column is used up, time stays there,
        // and for any span end below it the test that follows ends the loop.
        qint64 time = std::numeric_limits<qint64>::max();
        for (int c = 0; c < columns.size(); ++c) {
            const ChartHistory &history = *columns.at(c).history;
            if (next.at(c) < history.size())
                time = qMin(time, history.at(next.at(c)).ms);
        }
        if (time > end)
            break;
        QDateTime clock = QDateTime::fromMSecsSinceEpoch(timeline.toEpochMs(time));
        // Fixing the current local offset makes the time an offset from UTC, which the ISO text
        // then carries after the time of day.
        clock.setOffsetFromUtc(clock.offsetFromUtc());
        // Seconds from the reference with three decimals: a sample 12345 ms after it gives
        // "12.345".
        QStringList row { QString::number((time - reference) / 1000.0, 'f', 3),
                          clock.toString(Qt::ISODateWithMs) };
        for (int c = 0; c < columns.size(); ++c) {
            const ChartHistory &history = *columns.at(c).history;
            if (next.at(c) < history.size() && history.at(next.at(c)).ms == time) {
                // Up to 15 significant digits, so a double keeps about its full precision in the
                // text.
                row.append(QString::number(history.at(next.at(c)).value, 'g', 15));
                ++next[c];
            } else {
                row.append(QString());
            }
        }
        out += row.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    return out;
}

} // namespace ChartExport
