#include "axocontrolwindow.h"
#include "statuspanel.h"

// The slots of the form's buttons that belong to a page: each hands over to
// the page's panel.

void AXOControlWindow::on_btnChartClear_clicked()
{
    statusPanel->clearCharts();
}

void AXOControlWindow::on_btnChartRead_clicked()
{
    statusPanel->toggleReading();
}
