/*
 * Turns the motion buttons into register writes queued on the communication thread, and shows the
 * drive's replies. Go and both jogs pass through queueMove, which writes the five-value move block
 * and then reads it back. Enable and alarm reset do the same with one register. showMotion and
 * applyStrokeMapping receive the decoded regions, so sliders, labels and ranges change only from
 * what the drive reports.
 */
#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "controlpanellogic.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

// Motion control: the move block, jogging, enable, alarm reset, homing and
// storage, and the feedback of the motion and stroke-mapping reads. Widgets
// change only when the drive's read-back arrives.

void AXOControlWindow::queueMove(int position, int speed, int force, int acc, int dec)
{
    // The read is queued behind the write on the same queue, so it returns what the drive kept
    // rather than what was sent.
    commThread->enqueueCommandInfoWriteMultiple(
        nullptr, RegisterMap::MoveBlock, ControlPanelLogic::moveBlock(position, speed, force, acc, dec));
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::MoveBlock, RegisterMap::MoveBlockWords);
}

void AXOControlWindow::on_btnGo_clicked()
{
    if (!commThread->communicationStatus())
        return;
    queueMove(ui->hSliderPosition->value(), ui->hSliderSpeed->value(), ui->hSliderForce->value(),
              ui->hSliderAcc->value(), ui->hSliderDec->value());
}

// Jogging needs no connection test: queueing does nothing while the thread is stopped.
void AXOControlWindow::on_btnJogBack_clicked()
{
    // Jog back moves to the lowest position on the slider with speed, force, acceleration and
    // deceleration at their slider maxima; jog forward below differs only in taking the highest
    // position.
    queueMove(ui->hSliderPosition->minimum(), ui->hSliderSpeed->maximum(), ui->hSliderForce->maximum(),
              ui->hSliderAcc->maximum(), ui->hSliderDec->maximum());
}

void AXOControlWindow::on_btnJogForward_clicked()
{
    queueMove(ui->hSliderPosition->maximum(), ui->hSliderSpeed->maximum(), ui->hSliderForce->maximum(),
              ui->hSliderAcc->maximum(), ui->hSliderDec->maximum());
}

void AXOControlWindow::on_btnEnable_clicked()
{
    if (!commThread->communicationStatus())
        return;
    // The button's label picks the request: "Enable" sends 1 and any other text sends 0.
    // showMotion rewrites the label from the read-back.
    const int value = ui->btnEnable->text() == tr("Enable") ? 1 : 0;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::Enable, { value });
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::Enable, 1);
}

void AXOControlWindow::on_btnAlarmReset_clicked()
{
    if (!commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::AlarmReset, { 1 });
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::AlarmReset, 1);
}

void AXOControlWindow::on_btnReturnZero_clicked()
{
    if (!commThread->communicationStatus())
        return;
    // Homing and storage are single writes with no read-back queued.
    commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::ReturnZero, 1);
}

void AXOControlWindow::on_btnPowerOffStorage_clicked()
{
    if (!commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::PowerOffStorage, 1);
}

void AXOControlWindow::showMotion(const AXORegionData01 &motion)
{
    ui->btnEnable->setText(motion.enable ? tr("Disable") : tr("Enable"));
    ui->statusBoxEnable->setChecked(motion.enable);
    // The number boxes follow through their couplings.
    ui->hSliderPosition->setValue(motion.targetPosition);
    ui->hSliderSpeed->setValue(motion.targetSpeed);
    ui->hSliderForce->setValue(motion.targetForce);
    ui->hSliderAcc->setValue(motion.targetAcc);
    ui->hSliderDec->setValue(motion.targetDec);
}

void AXOControlWindow::applyStrokeMapping(const AXORegionData04 &commands)
{
    ui->hSliderPosition->setRange(commands.strokeMappingMin, commands.strokeMappingMax);
    // The spin box shows the same limits in hundredths, so a raw 2500 becomes 25.00.
    ui->dSBoxPosition->setRange(commands.strokeMappingMin / 100.0, commands.strokeMappingMax / 100.0);
}
