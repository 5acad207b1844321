#include "appsettings.h"
#include "axocontrolwindow.h"
#include "ui_axocontrolwindow.h"

// The "Advanced" tab: boot and digital-twin controls (the chart controls are
// in windowcharts.cpp, the demo in windowdemo.cpp). The twin view is not built
// yet; its controls do nothing.

void AXOControlWindow::on_checkBoxBootAnimation_clicked()
{
    AppSettings::instance()->setBootMode(ui->checkBoxBootAnimation->checkState() == Qt::Checked);
}

void AXOControlWindow::on_btnVisualization_clicked() { }

void AXOControlWindow::endTwin() { }
