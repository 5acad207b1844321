#pragma once

#include <QtCharts/QChartView>

// The view of one live chart in the monitor strip.
class AXOChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit AXOChartView(QWidget *parent = nullptr);
};
