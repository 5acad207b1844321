#include "axochartview.h"

#include "axochart.h"

AXOChartView::AXOChartView(QWidget *parent)
    : QtCharts::QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // Until a chart is set the view shows the window's own background.
    chart()->setBackgroundVisible(false);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

void AXOChartView::setChart(QtCharts::QChart *chart)
{
    // QChartView only releases the chart it replaces, and it made a default
    // one of its own in its constructor: without this every view leaks one.
    QtCharts::QChart *previous = QChartView::chart();
    QChartView::setChart(chart);
    if (previous != chart)
        delete previous;
}

void AXOChartView::setTextColor(const QColor &color)
{
    m_textColor = color;
    if (auto *strip = qobject_cast<AXOChart *>(chart()))
        strip->setTextColor(color);
}
