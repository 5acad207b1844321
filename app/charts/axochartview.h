#pragma once

#include <QColor>
#include <QPixmap>
#include <QtCharts/QChartView>

// The view of one live chart in the monitor strip. Its text colour (settable
// from a style sheet as qproperty-textColor) is passed on to an AXOChart.
//
// The chart has no background of its own and shows the group box behind it.
// Rather than being see-through, which makes every redraw of the chart repaint
// the window, the group box and everything between them, the view keeps a
// picture of what lies behind it and draws that first.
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

private:
    const QPixmap &backdrop();

    QColor m_textColor;
    QPixmap m_backdrop;
    // Where in the window the backdrop was taken.
    QPoint m_backdropOrigin;
};
