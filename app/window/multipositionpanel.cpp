/*
 * Shows the drive's multi-position program on its tab and queues the program's Run and Stop
 * commands. The mode numbers in each motion result are turned into names through four maps.
 * fillModeNames builds those maps from the parameter code lists in the current language. The last
 * result is kept so retranslate can rename the fields without a new read. The run mode also
 * chooses the stacked page and whether the cycle count widgets show, and the point table is
 * refreshed from the same result.
 */
#include "multipositionpanel.h"

#include "axotableview.h"
#include "communicationthread.h"
#include "parameterpages.h"
#include "parametertable.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

namespace {
// Page indexes of MultiPosStackedWidget.
constexpr int PageMultiPos = 0;
constexpr int PageSelection = 1;

// The values of mposRunMode as they arrive from the drive. Sequence and cycle share the
// multi-position page; selection has its own page.
enum RunMode
{
    RunSequence = 0,
    RunCycle = 1,
    RunSelection = 2,
};

// Maps each code number of a list to its text in the current language. Since QMap::insert
// replaces, a number listed twice keeps the later text.
QMap<int, QString> namesOf(Parameters::CodeList list)
{
    QMap<int, QString> map;
    for (const Parameters::Code &code : Parameters::codes(list))
        map.insert(code.code, ParameterPages::codeText(code));
    return map;
}
} // namespace

MultiPositionPanel::MultiPositionPanel(Ui::AXOControlWindow *ui, CommunicationThread *commThread,
                                       QObject *parent)
    : QObject(parent)
    , ui(ui)
    , commThread(commThread)
{
    // Filled before any motion result can be shown, so the first showMotion already finds names.
    fillModeNames();
    ui->pointTableView->initTable();
    ui->pointTableView->initRows();
}

void MultiPositionPanel::fillModeNames()
{
    updateModeNames = namesOf(Parameters::CodeList::UpdateMode);
    runModeNames = namesOf(Parameters::CodeList::RunMode);
    movementModeNames = namesOf(Parameters::CodeList::MovementMode);
    resumeModeNames = namesOf(Parameters::CodeList::ResumeMode);
}

void MultiPositionPanel::run()
{
    queueProgramCommand(RegisterMap::MposRun);
}

void MultiPositionPanel::stop()
{
    queueProgramCommand(RegisterMap::MposStop);
}

// Nothing happens and nothing is said while disconnected.
void MultiPositionPanel::queueProgramCommand(int address)
{
    if (!commThread->communicationStatus())
        return;
    // Run and Stop differ only in the register address. Each writes 1 and reads the register back.
    commThread->enqueueCommandInfoWriteMultiple(nullptr, address, { 1 });
    commThread->enqueueCommandInfoRead(nullptr, address, 1);
}

void MultiPositionPanel::setConnected(bool connected)
{
    // Connecting changes nothing here: the fields stay empty until the first motion result
    // arrives.
    if (connected)
        return;
    for (QLineEdit *edit :
         { static_cast<QLineEdit *>(ui->dclEditUpdateMode), static_cast<QLineEdit *>(ui->dclEditRunMode),
           static_cast<QLineEdit *>(ui->dclEditMovementMode), static_cast<QLineEdit *>(ui->dclEditResumeMode),
           static_cast<QLineEdit *>(ui->dclEditStartSelect), static_cast<QLineEdit *>(ui->dclEditEndSelect),
           static_cast<QLineEdit *>(ui->dclEditRunCycleNum), static_cast<QLineEdit *>(ui->dclEditRunSelect) })
        edit->clear();
    ui->pointTableView->clearPoints();
}

void MultiPositionPanel::showMotion(const AXORegionData01 &motion)
{
    // Kept for retranslate, which redoes the mode names from these numbers.
    lastMotion = motion;
    // A value without a name shows an empty field.
    ui->dclEditUpdateMode->setText(updateModeNames.value(motion.mposUpdateMode));
    ui->dclEditRunMode->setText(runModeNames.value(motion.mposRunMode));
    ui->dclEditMovementMode->setText(movementModeNames.value(motion.mposMovementMode));
    ui->dclEditResumeMode->setText(resumeModeNames.value(motion.mposResumeMode));

    // These four are counts and indexes, shown as plain numbers with no code list.
    ui->dclEditStartSelect->setText(QString::number(motion.mposStartSelect));
    ui->dclEditEndSelect->setText(QString::number(motion.mposEndSelect));
    ui->dclEditRunCycleNum->setText(QString::number(motion.mposRunCycleNum));
    ui->dclEditRunSelect->setText(QString::number(motion.mposRunSelect));

    switch (motion.mposRunMode) {
    case RunSequence:
    case RunCycle: {
        ui->MultiPosStackedWidget->setCurrentIndex(PageMultiPos);
        // For example, mode 1 shows the cycle number widgets and mode 0 hides them on the shared
        // page.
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

    // The point table is refreshed for every run mode, including unknown ones.
    ui->pointTableView->refreshPoints(motion);
}

void MultiPositionPanel::applyStrokeMapping(const AXORegionData04 &commands)
{
    ui->pointTableView->setStrokeMapping(commands);
}

void MultiPositionPanel::retranslate()
{
    ui->pointTableView->retranslateTable();
    fillModeNames();
    // A field left empty stays empty. After a disconnection has cleared the fields, a language
    // change does not bring back names from the old lastMotion.
    const auto reshow = [](QLineEdit *field, const QMap<int, QString> &names, int value) {
        if (!field->text().isEmpty())
            field->setText(names.value(value));
    };
    reshow(ui->dclEditUpdateMode, updateModeNames, lastMotion.mposUpdateMode);
    reshow(ui->dclEditRunMode, runModeNames, lastMotion.mposRunMode);
    reshow(ui->dclEditMovementMode, movementModeNames, lastMotion.mposMovementMode);
    reshow(ui->dclEditResumeMode, resumeModeNames, lastMotion.mposResumeMode);
}
