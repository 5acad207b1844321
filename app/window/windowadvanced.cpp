#include "appsettings.h"
#include "axocontrolwindow.h"
#include "ui_axocontrolwindow.h"

// The "Advanced" tab: demo, boot and digital-twin controls (the chart
// controls are in windowcharts.cpp). The demo and the twin view are not built
// yet; their controls do nothing.

void AXOControlWindow::on_checkBoxBootAnimation_clicked()
{
    AppSettings::instance()->setBootMode(ui->checkBoxBootAnimation->checkState() == Qt::Checked);
}

void AXOControlWindow::on_checkBoxRecordData_stateChanged(int) { }

void AXOControlWindow::on_btnDemoRun_clicked() { }

void AXOControlWindow::on_btnVisualization_clicked() { }

bool AXOControlWindow::isDemoRunning() const
{
    return false;
}

void AXOControlWindow::stopDemo() { }

void AXOControlWindow::endTwin() { }
