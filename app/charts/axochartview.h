#pragma once

#include <QColor>
#include <QPixmap>
#include <QtCharts/QChartView>

#include <optional>

class AXOChart;

// The view of one live chart in the monitor strip. Its text colour (settable
// from a style sheet as qproperty-textColor) is passed on to an AXOChart.
//
// The chart has no background of its own and shows the group box behind it.
// Rather than being see-through, which makes every redraw of the chart repaint
// the window, the group box and everything between them, the view keeps a
// picture of what lies behind it and draws that first.
//
// On an AXOChart the view is a scope's time control: the wheel zooms the time
// axis about the mouse, dragging pans it, and the mouse over the plot sets
// the cursor of the chart's timeline.
class AXOChartView : public QtCharts::QChartView
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit AXOChartView(QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    // Takes ownership of chart and deletes the chart it replaces.
    void setChart(QtCharts::QChart *chart);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    AXOChart *scope() const;
    QPointF chartPos(const QPoint &viewPos) const;
    bool overPlot(const QPoint &viewPos) const;
    qint64 oldestMs() const;
    const QPixmap &backdrop();

    QColor m_textColor;
    QPixmap m_backdrop;
    // Where in the window the backdrop was taken.
    QPoint m_backdropOrigin;
    // Where a drag on the time axis was last seen; unset while not dragging.
    std::optional<int> m_dragX;
};
