#pragma once

#include "charthistory.h"
#include "charttimeline.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtCharts/QChart>

#include <optional>

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace QtCharts {
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// A scope trace: one line over a span of a bounded history of timed samples,
// a time axis in seconds and two value axes.
//
// Samples go into a fixed ring, so the work per sample is constant and memory
// bounded however long the chart runs. The series is refreshed from the span
// it shows at most once per display frame, and only while a view shows it;
// a span holding more samples than the plot has pixels is thinned to a few
// points per pixel column.
//
// The span, pausing and the cursor come from a ChartTimeline, which charts
// share to move together.
//
// The value axes' titles are drawn by the chart itself, in bands of their own
// at its left and right edges. Left to QtCharts, a vertical axis holds its
// title and its labels within one width, and the chart layout caps that width
// at a fifth of the chart's: on a chart a third of the window wide the title
// took the room and labels such as "1000.0" were cut to "...".
class AXOChart : public QtCharts::QChart
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    // 20 minutes at the status rate of ten samples a second, 16 bytes each.
    static constexpr int HistoryCapacity = 12000;
    // At most one refresh per display frame.
    static constexpr int RefreshIntervalMs = 33;

    explicit AXOChart(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A range of 0 .. 0 is ignored.
    void setAxisYRange(double min, double max);
    void setAxisY2Range(double min, double max);
    void setAxisYTitle(const QString &text);
    void setAxisY2Title(const QString &text);
    // The unit of the left axis' values, for the cursor readout.
    void setValueUnit(const QString &unit);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    // Shares the span, pause state and cursor of timeline (not owned).
    void setTimeline(ChartTimeline *timeline);
    ChartTimeline *timeline() const { return m_timeline; }

    // Empties the history and the plot; the span stays where it is.
    void clearData();
    // ms on the timeline's clock; a sample older than the newest is dropped.
    void addSample(qint64 ms, double value);

    const ChartHistory &history() const { return m_history; }
    // The time under a point of the chart's own coordinates.
    qint64 timeAt(const QPointF &chartPos) const;
    // The cursor's readout as shown, empty while there is none.
    QString cursorText() const;
    // Refreshes now if a refresh is due; a view calls it when it is shown.
    void refreshIfStale();

    QtCharts::QLineSeries *lineSeries() const { return m_series; }
    QtCharts::QValueAxis *axisXValues() const { return m_axisX; }
    QtCharts::QValueAxis *axisYValues() const { return m_axisY; }
    QtCharts::QValueAxis *axisY2Values() const { return m_axisY2; }
    // The newest sample: its time in seconds of the clock, and its value.
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }

public slots:
    // Stamps the sample with the timeline's clock.
    void handleData(int value);

private:
    void scheduleRefresh();
    void refresh();
    bool isShown() const;
    void showTimeAxis(double min, double max);
    void placeTimeTicks();
    void showCursor();
    void placeAxisTitles();
    static QFont axisFont();

    QtCharts::QLineSeries *m_series;
    QtCharts::QValueAxis *m_axisX;
    QtCharts::QValueAxis *m_axisY;
    QtCharts::QValueAxis *m_axisY2;
    QGraphicsSimpleTextItem *m_titleY;
    QGraphicsSimpleTextItem *m_titleY2;
    double m_lastX = 0;
    double m_lastY = 0;
    QColor m_textColor { 255, 255, 255, 255 };
    QString m_valueUnit;

    ChartHistory m_history { HistoryCapacity };
    QPointer<ChartTimeline> m_timeline;
    // Lines after a gap in the samples, created as gaps appear in view.
    QVector<QtCharts::QLineSeries *> m_gapSeries;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceRefresh;
    bool m_stale = false;

    QVector<QGraphicsSimpleTextItem *> m_timeLabels;
    QVector<QGraphicsLineItem *> m_timeGrid;
    QGraphicsLineItem *m_cursorLine;
    QGraphicsRectItem *m_cursorBox;
    QGraphicsSimpleTextItem *m_cursorLabel;
};
