/*
 * Keeps one non-modal traffic dialog: it is created on the first click, then reused and brought to
 * the front.
 */
#include "axocontrolwindow.h"
#include "trafficdialog.h"

#include <QStatusBar>

void AXOControlWindow::on_btnTraffic_clicked()
{
    if (!trafficDialog) {
        trafficDialog = new TrafficDialog(commThread, statusBar(), this);
        trafficDialog->setModal(false);
    }
    trafficDialog->show();
    trafficDialog->raise();
    trafficDialog->activateWindow();
}
