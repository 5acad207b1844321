#include "axocontrolwindow.h"

// Administrator lock, system commands, configuration, updater and the product
// identity; not connected yet.

void AXOControlWindow::tabWidgetSettings_tabBarClicked(int) { }

void AXOControlWindow::tabWidgetSettings_currentChanged(int) { }

void AXOControlWindow::tabWidgetSettings_tabBarDoubleClicked(int) { }

void AXOControlWindow::on_btnRestart_clicked() { }

void AXOControlWindow::on_btnCalibrate_clicked() { }

void AXOControlWindow::on_btnRestore_clicked() { }

void AXOControlWindow::on_btnConfigImport_clicked() { }

void AXOControlWindow::on_btnConfigExport_clicked() { }

void AXOControlWindow::on_btnProductModelChange_clicked() { }

void AXOControlWindow::on_btnRunCountClear_clicked() { }

void AXOControlWindow::runCountPhase() { }
