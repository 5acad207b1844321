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

void AXOChartView::setTextColor(const QColor &color)
{
    m_textColor = color;
    if (auto *strip = qobject_cast<AXOChart *>(chart()))
        strip->setTextColor(color);
}
