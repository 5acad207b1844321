#pragma once

#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QVector>
#include <QtCharts/QChart>

class QGraphicsSimpleTextItem;

namespace QtCharts {
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// A strip chart: one line over the last WindowSamples samples with the newest
// at the right edge, a hidden time axis and two value axes.
//
// Samples go into a fixed ring; the series is refreshed from it with one
// replace() per event-loop pass, so a burst of samples costs one redraw and
// the work per sample does not grow however long the chart runs.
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
    // Samples across the visible width: ten per tick of the time axis.
    static constexpr int WindowSamples = 50;

    explicit AXOChart(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A range of 0 .. 0 is ignored.
    void setAxisYRange(double min, double max);
    void setAxisY2Range(double min, double max);
    void setAxisYTitle(const QString &text);
    void setAxisY2Title(const QString &text);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    // Removes every point; the time axis stays where it is.
    void clearData();

    QtCharts::QLineSeries *lineSeries() const { return m_series; }
    QtCharts::QValueAxis *axisXValues() const { return m_axisX; }
    QtCharts::QValueAxis *axisYValues() const { return m_axisY; }
    QtCharts::QValueAxis *axisY2Values() const { return m_axisY2; }
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }

public slots:
    void handleData(int value);

private:
    void redraw();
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

    // The visible points, oldest at m_first; one more than WindowSamples so
    // the line reaches the left edge.
    QVector<QPointF> m_ring;
    int m_first = 0;
    QTimer m_redrawTimer;
};
