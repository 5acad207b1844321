/*
 * Routes the form's auto-connected slots of the main window to the panel objects that own each
 * page. Most slots make one panel call. A few also tell the history recorder, but only when the
 * panel's return value says a request went out: the optional from toggleEnable, or true from the
 * storage, restart, calibrate and restore calls. Every parameter page goes to the parameter panel
 * with a group tag, so a Refresh reads and a Set writes the group named in its slot. Config import
 * and export pass the connected unit along with the config panel's folder or version tag.
 */
#include "applogging.h"
#include "axocontrolwindow.h"
#include "configimportpanel.h"
#include "configpanel.h"
#include "connectionpanel.h"
#include "eventhistory.h"
#include "historyrecorder.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "recordpanel.h"
#include "registermap.h"
#include "statuspanel.h"
#include "systempanel.h"
#include "twinpanel.h"

#include <QDebug>

using Parameters::Group;

// The slots of the form's buttons that belong to a page: each hands over to
// the page's panel.

void AXOControlWindow::on_btnConnect_clicked()
{
    connectionPanel->connectOrDisconnect();
}

void AXOControlWindow::on_cBoxConnectMode_currentIndexChanged(int index)
{
    connectionPanel->showModePage(index);
}

void AXOControlWindow::on_btnChartClear_clicked()
{
    statusPanel->clearCharts();
}

void AXOControlWindow::on_btnChartRead_clicked()
{
    statusPanel->toggleReading();
    // Chart reading is toggled first, and the new state is then handed to the record panel, so
    // both agree on whether status reads run.
    recordPanel->setStatusReading(statusPanel->isReading());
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
    // toggleEnable gives no value when nothing was asked of the drive. Otherwise the recorder
    // notes the requested state, true or false.
    if (const std::optional<bool> asked = motionPanel->toggleEnable())
        historyRecorder->enableRequested(*asked);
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
    // Only a storage request that the panel reports as sent is recorded, together with its
    // register address.
    if (motionPanel->storeOnPowerOff())
        historyRecorder->commandSent(EventHistory::store, RegisterMap::PowerOffStorage);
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

void AXOControlWindow::motorDirection_changed(int direction)
{
    // Each mode slot writes a one-element block holding the chosen value, so direction 1 becomes
    // the list {1} for the MotorDirection group.
    parameterPanel->writeGroup(Group::MotorDirection, { direction });
}

void AXOControlWindow::motorZeroAuto_changed(int mode)
{
    parameterPanel->writeGroup(Group::ZeroAuto, { mode });
}

void AXOControlWindow::motorMovementMode_changed(int mode)
{
    parameterPanel->writeGroup(Group::MovementMode, { mode });
}

void AXOControlWindow::motorLockedRotorHandeler_changed(int mode)
{
    parameterPanel->writeGroup(Group::LockRotorMode, { mode });
}

void AXOControlWindow::motorZeroMode_changed(int mode)
{
    parameterPanel->writeGroup(Group::ZeroMode, { mode });
}

void AXOControlWindow::refreshPID_clicked()
{
    parameterPanel->refresh(Group::Pid);
}

void AXOControlWindow::setPID_clicked()
{
    parameterPanel->set(Group::Pid);
}

void AXOControlWindow::on_btnModbusConfigRefresh_clicked()
{
    parameterPanel->refresh(Group::ModbusConfig);
}

void AXOControlWindow::on_btnModbusConfigSet_clicked()
{
    parameterPanel->set(Group::ModbusConfig);
}

void AXOControlWindow::on_btnStrokeMappingRefresh_clicked()
{
    parameterPanel->refresh(Group::StrokeMapping);
}

void AXOControlWindow::on_btnStrokeMappingSet_clicked()
{
    parameterPanel->set(Group::StrokeMapping);
}

void AXOControlWindow::on_btnMotorParamRefresh_clicked()
{
    // The motor, homing and demo slots log a debug line before handing over; the call they make is
    // the same as in the other slots.
    qCDebug(lcWindow) << "refresh";
    parameterPanel->refresh(Group::MotorLimits);
}

void AXOControlWindow::on_btnMotorParamSet_clicked()
{
    qCDebug(lcWindow) << "set" << QStringLiteral("btnMotorParamSet");
    parameterPanel->set(Group::MotorLimits);
}

void AXOControlWindow::on_btnZeroParamRefresh_clicked()
{
    qCDebug(lcWindow) << "refresh";
    parameterPanel->refresh(Group::Homing);
}

void AXOControlWindow::on_btnZeroParamSet_clicked()
{
    parameterPanel->set(Group::Homing);
}

void AXOControlWindow::on_btnErrorPrecisionRefresh_clicked()
{
    parameterPanel->refresh(Group::ErrorPrecision);
}

void AXOControlWindow::on_btnErrorPrecisionSet_clicked()
{
    parameterPanel->set(Group::ErrorPrecision);
}

void AXOControlWindow::on_btnOffsetCompensationRefresh_clicked()
{
    parameterPanel->refresh(Group::OffsetCompensation);
}

void AXOControlWindow::on_btnOffsetCompensationSet_clicked()
{
    parameterPanel->set(Group::OffsetCompensation);
}

void AXOControlWindow::on_btnDIOParamRefresh_clicked()
{
    parameterPanel->refresh(Group::DigitalIoTiming);
}

void AXOControlWindow::on_btnDIOParamSet_clicked()
{
    parameterPanel->set(Group::DigitalIoTiming);
}

void AXOControlWindow::on_btnDeviceParamRefresh_clicked()
{
    parameterPanel->refresh(Group::DeviceParameters);
}

void AXOControlWindow::on_btnDeviceParamSet_clicked()
{
    parameterPanel->set(Group::DeviceParameters);
}

void AXOControlWindow::on_btnBuildInDemoRefresh_clicked()
{
    qCDebug(lcWindow) << "refresh";
    parameterPanel->refresh(Group::BuiltInDemo);
}

void AXOControlWindow::on_btnBuildInDemoSet_clicked()
{
    parameterPanel->set(Group::BuiltInDemo);
}

void AXOControlWindow::on_btnOtherParamRefresh_clicked()
{
    parameterPanel->refresh(Group::OtherParameters);
}

void AXOControlWindow::on_btnOtherParamSet_clicked()
{
    parameterPanel->set(Group::OtherParameters);
}

void AXOControlWindow::on_btnConfigImport_clicked()
{
    // Import reads from the same folder the config panel exports to, for the drive that is
    // connected now.
    configImportPanel->importConfig(configPanel->folder(), connectedUnit());
}

void AXOControlWindow::on_btnConfigExport_clicked()
{
    // The exported file is tagged with the application name followed by its version text.
    configPanel->exportConfig(connectedUnit(), QStringLiteral("Clampdesk ") + versionText());
}

void AXOControlWindow::tabWidgetSettings_tabBarClicked(int) { }

void AXOControlWindow::tabWidgetSettings_currentChanged(int) { }

void AXOControlWindow::tabWidgetSettings_tabBarDoubleClicked(int index)
{
    systemPanel->settingsTabDoubleClicked(index);
}

void AXOControlWindow::on_btnRestart_clicked()
{
    // Restart, calibrate and restore each add a history entry only when the system panel returns
    // true for them.
    if (systemPanel->restart())
        historyRecorder->commandSent(EventHistory::restart, RegisterMap::Restart);
}

void AXOControlWindow::on_btnCalibrate_clicked()
{
    if (systemPanel->calibrate())
        historyRecorder->commandSent(EventHistory::calibrate, RegisterMap::Calibrate);
}

void AXOControlWindow::on_btnRestore_clicked()
{
    if (systemPanel->restore())
        historyRecorder->commandSent(EventHistory::restore, RegisterMap::RestoreFactory);
}
