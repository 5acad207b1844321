#pragma once

#include <QPointF>
#include <QVector>
#include <QtGlobal>

// The samples of one chart, oldest first, in a ring of fixed capacity: a new
// sample over the capacity replaces the oldest, so memory stays bounded
// however long the window runs. Times are milliseconds of the charts' shared
// monotonic clock and never go backwards.
class ChartHistory
{
public:
    struct Sample
    {
        qint64 ms;
        double value;
    };

    explicit ChartHistory(int capacity);

    // A sample older than the newest one is dropped: it could only come from
    // a caller mixing clocks, and the ring must stay in time order.
    void append(qint64 ms, double value);
    void clear();

    int size() const { return m_count; }
    int capacity() const { return m_samples.size(); }
    bool isEmpty() const { return m_count == 0; }
    // i = 0 is the oldest sample.
    const Sample &at(int i) const { return m_samples.at((m_first + i) % m_samples.size()); }
    const Sample &oldest() const { return at(0); }
    const Sample &newest() const { return at(m_count - 1); }

    // Index of the first sample at or after ms (size() when there is none).
    int lowerBound(qint64 ms) const;
    // Index of the sample nearest to ms in time, -1 when empty.
    int nearest(qint64 ms) const;

private:
    QVector<Sample> m_samples;
    int m_first = 0;
    int m_count = 0;
};

namespace ChartTrace {

// The line through the samples from..to (indices into history, inclusive) as
// points of (seconds relative to referenceMs, value), split where the samples
// stop coming: a pause of the status read or a lost link shows as a hole in
// the line, not as a straight stroke across it. An interval counts as a gap
// when it is longer than a second and three times the one before it.
//
// With more samples than 2 × columns, each of `columns` equal time slices is
// drawn by its first, lowest, highest and last sample, so spikes stay visible
// while the point count follows the width in pixels, not the history's length.
QVector<QVector<QPointF>> segments(const ChartHistory &history, int from, int to, qint64 referenceMs,
                                   int columns);

} // namespace ChartTrace
