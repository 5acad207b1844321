#include "axocontrolwindow.h"

// Administrator lock, system commands and the updater; not connected yet.

void AXOControlWindow::tabWidgetSettings_tabBarClicked(int) { }

void AXOControlWindow::tabWidgetSettings_currentChanged(int) { }

void AXOControlWindow::tabWidgetSettings_tabBarDoubleClicked(int) { }

void AXOControlWindow::on_btnRestart_clicked() { }

void AXOControlWindow::on_btnCalibrate_clicked() { }

void AXOControlWindow::on_btnRestore_clicked() { }

void AXOControlWindow::on_btnFlashgateShow_clicked() { }
