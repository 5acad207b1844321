#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "axotableview.h"
#include "communicationthread.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

// The "Multi Position" tab: the program settings, the run data, "Run" and
// "Stop", and the point table. The drive runs the program itself; the window
// only stores and shows its settings.

namespace {
constexpr int PageMultiPos = 0;
constexpr int PageSelection = 1;

enum RunMode
{
    RunSequence = 0,
    RunCycle = 1,
    RunSelection = 2,
};
} // namespace

void AXOControlWindow::on_btnMultiPosRun_clicked()
{
    queueProgramCommand(RegisterMap::MposRun);
}

void AXOControlWindow::on_btnMultiPosStop_clicked()
{
    queueProgramCommand(RegisterMap::MposStop);
}

// Nothing happens and nothing is said while disconnected.
void AXOControlWindow::queueProgramCommand(int address)
{
    if (!commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, address, { 1 });
    commThread->enqueueCommandInfoRead(nullptr, address, 1);
}

void AXOControlWindow::showMultiPosition(const AXORegionData01 &motion)
{
    // A value without a name shows an empty field.
    ui->dclEditUpdateMode->setText(updateModeNames.value(motion.mposUpdateMode));
    ui->dclEditRunMode->setText(runModeNames.value(motion.mposRunMode));
    ui->dclEditMovementMode->setText(movementModeNames.value(motion.mposMovementMode));
    ui->dclEditResumeMode->setText(resumeModeNames.value(motion.mposResumeMode));

    ui->dclEditStartSelect->setText(QString::number(motion.mposStartSelect));
    ui->dclEditEndSelect->setText(QString::number(motion.mposEndSelect));
    ui->dclEditRunCycleNum->setText(QString::number(motion.mposRunCycleNum));
    ui->dclEditRunSelect->setText(QString::number(motion.mposRunSelect));

    switch (motion.mposRunMode) {
    case RunSequence:
    case RunCycle: {
        ui->MultiPosStackedWidget->setCurrentIndex(PageMultiPos);
        const bool cycle = motion.mposRunMode == RunCycle;
        for (QWidget *widget :
             { static_cast<QWidget *>(ui->sBoxCurrentCycleNum), static_cast<QWidget *>(ui->labelRunCycleNum),
               static_cast<QWidget *>(ui->dclEditRunCycleNum) })
            widget->setVisible(cycle);
        break;
    }
    case RunSelection:
        ui->MultiPosStackedWidget->setCurrentIndex(PageSelection);
        break;
    default:
        // A mode this program does not know: keep the page the operator sees.
        break;
    }

    ui->pointTableView->refreshPoints(motion);
}

void AXOControlWindow::applyPointLimits(const AXORegionData04 &commands)
{
    ui->pointTableView->setPositionLimits(static_cast<float>(commands.strokeMappingMin / 100.0),
                                          static_cast<float>(commands.strokeMappingMax / 100.0));
}
