#include "axochart.h"
#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "chartscaling.h"
#include "communicationthread.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

#include <QtCharts/QChartView>

// The three live charts under the tabs and the "Chart" controls of the
// "Advanced" tab. The periodic status read that feeds them is in
// windowticks.cpp.

void AXOControlWindow::setUpCharts()
{
    positionChart = new AXOChart;
    speedChart = new AXOChart;
    currentChart = new AXOChart;
    // No series animation: the strip moves by one sample per status read, and
    // animating each shift would repaint the three plots at the animation's
    // frame rate, several times the work of the reads themselves.
    positionChart->setAxisYRange(0, 100);
    positionChart->setAxisY2Range(0, 100);
    speedChart->setAxisYRange(0, 100);
    speedChart->setAxisY2Range(0, 100);
    currentChart->setAxisYRange(0, 500);
    currentChart->setAxisY2Range(0, 100);
    retranslateCharts();
    // The views own their charts from here on.
    ui->widgetChartPosition->setChart(positionChart);
    ui->widgetChartSpeed->setChart(speedChart);
    ui->widgetChartCurrent->setChart(currentChart);

    // Reading runs from the start; the cycle changes only when it is started again.
    ui->sBoxReadCycle->setValue(chartReadCycleMs);
    ui->sBoxReadCycle->setSingleStep(50);
    ui->sBoxReadCycle->setEnabled(false);
}

void AXOControlWindow::retranslateCharts()
{
    if (!positionChart)
        return;
    positionChart->setAxisYTitle(tr("Position(%)"));
    positionChart->setAxisY2Title(tr("Stroke(mm)"));
    speedChart->setAxisYTitle(tr("Speed(r/200/s)"));
    speedChart->setAxisY2Title(tr("Speed(%)"));
    currentChart->setAxisYTitle(tr("Current(mA)"));
    currentChart->setAxisY2Title(tr("Force(%)"));
}

void AXOControlWindow::on_btnChartClear_clicked()
{
    positionChart->clearData();
    speedChart->clearData();
    currentChart->clearData();
}

void AXOControlWindow::on_btnChartRead_clicked()
{
    // The flag and the button text always agree (the language switch sets the
    // text from the flag), so the flag stands for "the text reads Stop".
    if (!chartReadEnabled) {
        chartReadEnabled = true;
        ui->btnChartRead->setText(tr("Stop"));
        chartReadCycleMs = ui->sBoxReadCycle->value();
        ui->sBoxReadCycle->setEnabled(false);
    } else {
        chartReadEnabled = false;
        ui->btnChartRead->setText(tr("Start"));
        ui->sBoxReadCycle->setEnabled(true);
    }
    showMonitoringPaused(!chartReadEnabled);
}

void AXOControlWindow::feedCharts(const AXORegionData06 &status)
{
    AXORegionData03 motor;
    if (AXOProtocol *protocol = commThread->getProtocol())
        motor = protocol->copyRecord<AXORegionData03>(protocol->regionData03);
    const int posMin = motor.motorPosMin;
    const int posMax = motor.motorPosMax;
    const int speedMax = motor.motorSpeedMax;
    const int currentMax = motor.motorCurrentMax;

    if (const auto percent = ChartScaling::positionPercent(status.currentPosition, posMin, posMax))
        positionChart->handleData(*percent);
    speedChart->handleData(status.currentSpeed);
    currentChart->handleData(status.currentCurrent);

    ui->sBoxCurrentPosition->setValue(status.currentPosition);
    ui->dSBoxCurrentStroke->setValue(status.currentStroke / 100.0);
    ui->sBoxCurrentSpeed->setValue(status.currentSpeed);
    if (const auto percent = ChartScaling::percentOf(status.currentSpeed, speedMax))
        ui->dSBoxCurrentSpeed->setValue(double(*percent));
    ui->sBoxCurrentCurrent->setValue(status.currentCurrent);
    if (const auto percent = ChartScaling::percentOf(status.currentCurrent, currentMax))
        ui->dSBoxCurrentForce->setValue(double(*percent));
}

void AXOControlWindow::applyChartMotorLimits(const AXORegionData03 &motor)
{
    speedChart->setAxisYRange(0, motor.motorSpeedMax);
    currentChart->setAxisYRange(0, motor.motorCurrentMax);
}

void AXOControlWindow::applyChartStrokeRange(const AXORegionData04 &commands)
{
    positionChart->setAxisY2Range(commands.strokeMappingMin / 100.0, commands.strokeMappingMax / 100.0);
}
