#include "axocontrolwindow.h"

// Parameter pages and the value dialog; not connected to the drive yet.

void AXOControlWindow::motorDirection_changed(int) { }

void AXOControlWindow::motorZeroAuto_changed(int) { }

void AXOControlWindow::motorMovementMode_changed(int) { }

void AXOControlWindow::motorLockedRotorHandeler_changed(int) { }

void AXOControlWindow::motorZeroMode_changed(int) { }

void AXOControlWindow::refreshPID_clicked() { }

void AXOControlWindow::setPID_clicked() { }

void AXOControlWindow::on_btnModbusConfigRefresh_clicked() { }

void AXOControlWindow::on_btnModbusConfigSet_clicked() { }

void AXOControlWindow::on_btnStrokeMappingRefresh_clicked() { }

void AXOControlWindow::on_btnStrokeMappingSet_clicked() { }

void AXOControlWindow::on_btnMotorParamRefresh_clicked() { }

void AXOControlWindow::on_btnMotorParamSet_clicked() { }

void AXOControlWindow::on_btnZeroParamRefresh_clicked() { }

void AXOControlWindow::on_btnZeroParamSet_clicked() { }

void AXOControlWindow::on_btnErrorPrecisionRefresh_clicked() { }

void AXOControlWindow::on_btnErrorPrecisionSet_clicked() { }

void AXOControlWindow::on_btnOffsetCompensationRefresh_clicked() { }

void AXOControlWindow::on_btnOffsetCompensationSet_clicked() { }

void AXOControlWindow::on_btnDIOParamRefresh_clicked() { }

void AXOControlWindow::on_btnDIOParamSet_clicked() { }

void AXOControlWindow::on_btnDeviceParamRefresh_clicked() { }

void AXOControlWindow::on_btnDeviceParamSet_clicked() { }

void AXOControlWindow::on_btnBuildInDemoRefresh_clicked() { }

void AXOControlWindow::on_btnBuildInDemoSet_clicked() { }

void AXOControlWindow::on_btnOtherParamRefresh_clicked() { }

void AXOControlWindow::on_btnOtherParamSet_clicked() { }

void AXOControlWindow::showValueDialog() { }

// The digital I/O fields stay empty until the parameter pages fill them.
void AXOControlWindow::retranslateDigitalIoFields() { }
