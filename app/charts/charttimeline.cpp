/*
 * Holds the view the live charts share: noteSample advances the newest time, setLive freezes or
 * releases the span, and zoom and pan compute a new end and width that showSpan clamps to the
 * history before emitting viewChanged. Zoom and pan call setLive(false) first, so a live view is
 * frozen at the newest sample before it moves, and setLive takes its reference from that same
 * moment.
 */
#include "charttimeline.h"

#include <QDateTime>

#include <cmath>

ChartTimeline::ChartTimeline(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_epochAtStart = QDateTime::currentMSecsSinceEpoch();
}

void ChartTimeline::noteSample(qint64 ms)
{
    if (ms <= m_newestMs)
        return;
    m_newestMs = ms;
    if (m_live)
        emit viewChanged();
}

void ChartTimeline::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    m_endMs = m_newestMs;
    m_referenceMs = m_newestMs;
    emit liveChanged(live);
    emit viewChanged();
}

void ChartTimeline::zoom(double factor, qint64 anchorMs, qint64 oldestMs)
{
    const qint64 end = viewEndMs();
    const qint64 longest = qMax(DefaultSpanMs, m_newestMs - oldestMs);
    const qint64 span = qBound(MinimumSpanMs, qint64(std::llround(m_spanMs * factor)), longest);
    anchorMs = qBound(viewStartMs(), anchorMs, end);
    // The anchor keeps its fraction of the span: end 20000, anchor 18000, span 10000 halved to
    // 5000 gives newEnd 19000, and the anchor stays 80% of the way across.
    const qint64 newEnd = anchorMs + qint64(std::llround(double(end - anchorMs) * span / m_spanMs));
    setLive(false);
    showSpan(newEnd, span, oldestMs);
}

void ChartTimeline::pan(qint64 deltaMs, qint64 oldestMs)
{
    const qint64 end = viewEndMs();
    setLive(false);
    showSpan(end + deltaMs, m_spanMs, oldestMs);
}

void ChartTimeline::showSpan(qint64 endMs, qint64 spanMs, qint64 oldestMs)
{
    // The view may not start before oldestMs; a history shorter than the span pins the end at the
    // newest sample.
    const qint64 earliestEnd = qMin(oldestMs + spanMs, m_newestMs);
    endMs = qBound(earliestEnd, endMs, m_newestMs);
    if (endMs == m_endMs && spanMs == m_spanMs)
        return;
    m_endMs = endMs;
    m_spanMs = spanMs;
    emit viewChanged();
}

void ChartTimeline::setCursor(std::optional<qint64> ms)
{
    if (ms == m_cursorMs)
        return;
    m_cursorMs = ms;
    emit cursorChanged();
}
