/*
 * Keeps samples in a fixed ring in time order, and turns a range of them into line segments for
 * plotting. append() drops a sample older than the newest and, once the ring is full, overwrites
 * the oldest. Indexes run by age, with 0 the oldest. segments() splits the range wherever isGap()
 * sees a hole, and it keeps at most four points per pixel column when the range has more than two
 * samples per column.
 */
#include "charthistory.h"

#include <algorithm>

// A capacity of zero or less still gives one slot, so the modulo in append() never divides by
// zero.
ChartHistory::ChartHistory(int capacity)
    : m_samples(qMax(1, capacity))
{
}

void ChartHistory::append(qint64 ms, double value)
{
    // Only a strictly older sample is dropped; one with the same time as the newest is kept.
    if (m_count > 0 && ms < newest().ms)
        return;
    if (m_count < m_samples.size()) {
        m_samples[(m_first + m_count) % m_samples.size()] = { ms, value };
        ++m_count;
    } else {
        // When the ring is full, m_first is the oldest slot. Overwriting it and then advancing
        // makes the next slot the oldest: with capacity 3 and m_first 0, the new sample lands in
        // slot 0 and m_first becomes 1.
        m_samples[m_first] = { ms, value };
        m_first = (m_first + 1) % m_samples.size();
    }
}

void ChartHistory::clear()
{
    m_first = 0;
    m_count = 0;
}

int ChartHistory::lowerBound(qint64 ms) const
{
    int low = 0;
    int high = m_count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (at(middle).ms < ms)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int ChartHistory::nearest(qint64 ms) const
{
    if (m_count == 0)
        return -1;
    const int after = lowerBound(ms);
    if (after == m_count)
        return m_count - 1;
    if (after == 0)
        return 0;
    // A tie goes to the earlier sample: with samples at 100 and 200, a time of 150 picks 100.
    return ms - at(after - 1).ms <= at(after).ms - ms ? after - 1 : after;
}

namespace ChartTrace {

namespace {

bool isGap(const ChartHistory &history, int i)
{
    // The first interval has none before it to compare with.
    if (i < 2)
        return false;
    const qint64 interval = history.at(i).ms - history.at(i - 1).ms;
    if (interval <= 1000)
        return false;
    // Samples at 0, 100 and 1300 ms give an interval of 1200, above both 1000 and 3 × 100, so
    // index 2 starts a gap.
    return interval > 3 * (history.at(i - 1).ms - history.at(i - 2).ms);
}

} // namespace

QVector<QVector<QPointF>> segments(const ChartHistory &history, int from, int to, qint64 referenceMs,
                                   int columns)
{
    QVector<QVector<QPointF>> lines;
    if (history.isEmpty() || from > to)
        return lines;
    from = qMax(0, from);
    to = qMin(history.size() - 1, to);
    const auto point = [&](int i) {
        const ChartHistory::Sample &sample = history.at(i);
        return QPointF((sample.ms - referenceMs) / 1000.0, sample.value);
    };
    const int count = to - from + 1;
    const bool decimate = columns > 0 && count > 2 * columns;
    const qint64 start = history.at(from).ms;
    // The slice is in ms, with 1 added so that the newest sample falls in the last column. For
    // example, samples at 0..999 ms over 100 columns give a slice of 10, and 999 lands in column
    // 99.
    const double slice = decimate ? double(history.at(to).ms - start + 1) / columns : 0;

    lines.append(QVector<QPointF>());
    lines.last().reserve(decimate ? 4 * columns : count);
    int i = from;
    while (i <= to) {
        if (i > from && isGap(history, i))
            lines.append(QVector<QPointF>());
        QVector<QPointF> &line = lines.last();
        if (!decimate) {
            line.append(point(i));
            ++i;
            continue;
        }
        // One time slice, ending early at a gap so the hole stays a hole.
        const int column = int((history.at(i).ms - start) / slice);
        int last = i;
        int lowest = i;
        int highest = i;
        while (last + 1 <= to && int((history.at(last + 1).ms - start) / slice) == column
               && !isGap(history, last + 1)) {
            ++last;
            if (history.at(last).value < history.at(lowest).value)
                lowest = last;
            if (history.at(last).value > history.at(highest).value)
                highest = last;
        }
        // The slice's first, lowest, highest and last samples are taken in index order, with
        // duplicates dropped. Each column thus gives 1 to 4 points, which keeps its peaks and
        // carries the line through it.
        int picks[] = { i, lowest, highest, last };
        std::sort(std::begin(picks), std::end(picks));
        for (int k = 0; k < 4; ++k) {
            if (k == 0 || picks[k] != picks[k - 1])
                line.append(point(picks[k]));
        }
        i = last + 1;
    }
    return lines;
}

} // namespace ChartTrace
