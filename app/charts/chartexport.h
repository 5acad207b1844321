#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class ChartHistory;
class ChartTimeline;

namespace ChartExport {

struct Column
{
    QString header; // with its unit, e.g. "current (mA)"
    const ChartHistory *history;
};

// The samples of the timeline's visible span as CSV: one row per sample
// time, oldest first, with the time in seconds on the time axis, the time of
// day in ISO 8601 with the UTC offset, and each column's value at that time
// (empty where that chart took no sample then). Numbers always use '.', so
// the file reads the same in every locale.
QByteArray csv(const QVector<Column> &columns, const ChartTimeline &timeline);

} // namespace ChartExport
