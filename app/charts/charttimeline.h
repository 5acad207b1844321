#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <optional>

// The time base and the visible span that the live charts share, so that
// zooming, panning, pausing and the cursor move all of them together.
//
// Times are milliseconds of one monotonic clock. While live the span ends at
// the newest sample any chart holds; paused it stays where it was while
// samples go on arriving. The time axis counts seconds from its reference:
// the newest sample while live, the newest sample at the moment of pausing
// while paused, so a frozen picture keeps the labels it had live.
class ChartTimeline : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultSpanMs = 10000;
    static constexpr qint64 MinimumSpanMs = 1000;

    explicit ChartTimeline(QObject *parent = nullptr);

    qint64 now() const { return m_clock.elapsed(); }
    // Milliseconds since the epoch (wall clock) of a time of this clock.
    qint64 toEpochMs(qint64 ms) const { return m_epochAtStart + ms; }

    void noteSample(qint64 ms);
    qint64 newestMs() const { return m_newestMs; }

    bool isLive() const { return m_live; }
    void setLive(bool live);

    qint64 spanMs() const { return m_spanMs; }
    qint64 viewEndMs() const { return m_live ? m_newestMs : m_endMs; }
    qint64 viewStartMs() const { return viewEndMs() - m_spanMs; }
    qint64 referenceMs() const { return m_live ? m_newestMs : m_referenceMs; }

    // Scales the span by factor about anchorMs, which keeps its place on
    // screen; the span stays between a second and the history (oldestMs on),
    // or the default span while the history is shorter. Pauses a live view.
    void zoom(double factor, qint64 anchorMs, qint64 oldestMs);
    // Moves the span by deltaMs, not past the newest sample nor to where the
    // history holds nothing. Pauses a live view.
    void pan(qint64 deltaMs, qint64 oldestMs);

    std::optional<qint64> cursorMs() const { return m_cursorMs; }
    void setCursor(std::optional<qint64> ms);

signals:
    // The span moved or changed its width.
    void viewChanged();
    void liveChanged(bool live);
    void cursorChanged();

private:
    void showSpan(qint64 endMs, qint64 spanMs, qint64 oldestMs);

    QElapsedTimer m_clock;
    qint64 m_epochAtStart;
    qint64 m_newestMs = 0;
    bool m_live = true;
    qint64 m_spanMs = DefaultSpanMs;
    qint64 m_endMs = 0;
    qint64 m_referenceMs = 0;
    std::optional<qint64> m_cursorMs;
};
