#include "axocontrolwindow.h"

// Motion control and the multi-position run; not connected to the drive yet.

void AXOControlWindow::on_btnGo_clicked() { }

void AXOControlWindow::on_btnEnable_clicked() { }

void AXOControlWindow::on_btnAlarmReset_clicked() { }

void AXOControlWindow::on_btnReturnZero_clicked() { }

void AXOControlWindow::on_btnPowerOffStorage_clicked() { }

void AXOControlWindow::on_btnJogBack_clicked() { }

void AXOControlWindow::on_btnJogForward_clicked() { }

void AXOControlWindow::on_btnMultiPosRun_clicked() { }

void AXOControlWindow::on_btnMultiPosStop_clicked() { }
