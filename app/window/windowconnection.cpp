#include "axocontrolwindow.h"

// Connection panel and read-result dispatch. The panel's actions and the
// status display are not wired to the drive yet: the slots exist so the form's
// by-name connections hold, and they change nothing.

void AXOControlWindow::on_btnConnect_clicked() { }

void AXOControlWindow::on_connect() { }

void AXOControlWindow::on_disconnect() { }

void AXOControlWindow::on_cBoxConnectMode_currentIndexChanged(int) { }

void AXOControlWindow::readInterfaceResultSlot(QObject *, int, AXORegionData *) { }
