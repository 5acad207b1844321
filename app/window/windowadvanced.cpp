#include "appsettings.h"
#include "axocontrolwindow.h"
#include "ui_axocontrolwindow.h"

// The "Advanced" tab: the boot animation switch (the chart controls are in
// windowcharts.cpp, the demo in windowdemo.cpp, the twin switch in
// windowtwin.cpp).

void AXOControlWindow::on_checkBoxBootAnimation_clicked()
{
    AppSettings::instance()->setBootMode(ui->checkBoxBootAnimation->checkState() == Qt::Checked);
}
