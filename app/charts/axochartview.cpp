#include "axochartview.h"

AXOChartView::AXOChartView(QWidget *parent)
    : QtCharts::QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}
