#pragma once

#include <QColor>
#include <QtCharts/QChartView>

// The view of one live chart in the monitor strip. Its text colour (settable
// from a style sheet as qproperty-textColor) is passed on to an AXOChart.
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

private:
    QColor m_textColor;
};
