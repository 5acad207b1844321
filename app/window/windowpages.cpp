#include "axocontrolwindow.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "statuspanel.h"
#include "twinpanel.h"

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

void AXOControlWindow::on_btnGo_clicked()
{
    motionPanel->go();
}

void AXOControlWindow::on_btnJogBack_clicked()
{
    motionPanel->jogBack();
}

void AXOControlWindow::on_btnJogForward_clicked()
{
    motionPanel->jogForward();
}

void AXOControlWindow::on_btnEnable_clicked()
{
    motionPanel->toggleEnable();
}

void AXOControlWindow::on_btnAlarmReset_clicked()
{
    motionPanel->resetAlarm();
}

void AXOControlWindow::on_btnReturnZero_clicked()
{
    motionPanel->returnZero();
}

void AXOControlWindow::on_btnPowerOffStorage_clicked()
{
    motionPanel->storeOnPowerOff();
}

void AXOControlWindow::on_btnMultiPosRun_clicked()
{
    multiPositionPanel->run();
}

void AXOControlWindow::on_btnMultiPosStop_clicked()
{
    multiPositionPanel->stop();
}

void AXOControlWindow::on_btnDemoRun_clicked()
{
    identityPanel->runOrStopDemo();
}

void AXOControlWindow::on_checkBoxRecordData_stateChanged(int) { }

void AXOControlWindow::on_btnRunCountClear_clicked()
{
    identityPanel->clearRunCount();
}

void AXOControlWindow::on_btnProductModelChange_clicked()
{
    identityPanel->changeProductModel();
}

void AXOControlWindow::on_btnVisualization_clicked()
{
    twinPanel->toggleVisualization();
}

void AXOControlWindow::sendTwinData(int type, const UnityInfo::NIMBData *data)
{
    twinPanel->sendTwinData(type, data);
}

void AXOControlWindow::sendTwinProductModel(const QString &modelText)
{
    twinPanel->sendTwinProductModel(modelText);
}
