#include "appsettings.h"
#include "axocontrolwindow.h"
#include "ui_axocontrolwindow.h"

// The "Advanced" tab: demo and boot controls (the chart controls are in
// windowcharts.cpp, the twin switch in windowtwin.cpp). The demo is not built
// yet; its controls do nothing.

void AXOControlWindow::on_checkBoxBootAnimation_clicked()
{
    AppSettings::instance()->setBootMode(ui->checkBoxBootAnimation->checkState() == Qt::Checked);
}

void AXOControlWindow::on_checkBoxRecordData_stateChanged(int) { }

void AXOControlWindow::on_btnDemoRun_clicked() { }

bool AXOControlWindow::isDemoRunning() const
{
    return false;
}

void AXOControlWindow::stopDemo() { }
