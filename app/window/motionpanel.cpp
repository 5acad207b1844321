/*
 * Sends the gripper's motion commands from the control window and keeps the motion widgets in step
 * with each other and with the drive. Each number box is coupled to a slider, and the sliders hold
 * the register values that get sent. Every command is queued on the communication thread, and most
 * writes are followed by a read of the same registers. go, toggleEnable, resetAlarm, returnZero
 * and storeOnPowerOff check the connection first and send nothing while it is down. showMotion and
 * applyStrokeMapping set only the sliders and ranges, and the boxes follow through the couplings.
 */
#include "motionpanel.h"

#include "axoregiondata.h"
#include "communicationthread.h"
#include "controlpanellogic.h"
#include "parametertable.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

// The couplings are connected before the ranges and start values are set, so those first values
// already pass between each box and its slider.
MotionPanel::MotionPanel(Ui::AXOControlWindow *ui, CommunicationThread *commThread, QObject *parent)
    : QObject(parent)
    , ui(ui)
    , commThread(commThread)
{
    for (QWidget *slider :
         { ui->hSliderPosition, ui->hSliderSpeed, ui->hSliderForce, ui->hSliderAcc, ui->hSliderDec }) {
        slider->setCursor(Qt::PointingHandCursor);
    }

    // Position: the slider counts hundredths of a millimetre. A slider only
    // echoes a value its box does not hold already: setting the box rewrites
    // its text, and in the middle of typing "12.35" that turns "12" into
    // "12.00" and the next keystrokes land after the decimals.
    connect(ui->dSBoxPosition, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [ui](double value) {
                ui->hSliderPosition->setValue(Parameters::fromDisplay(Parameters::strokeUnit(), value));
            });
    connect(ui->hSliderPosition, &QSlider::valueChanged, this, [ui](int value) {
        // Compared in register units: after the operator types 12.35, the slider was set to 1235
        // and converts back equal, so the box is left alone. Only a slider change the box does not
        // hold yet is written back.
        if (Parameters::fromDisplay(Parameters::strokeUnit(), ui->dSBoxPosition->value()) != value)
            ui->dSBoxPosition->setValue(Parameters::toDisplay(Parameters::strokeUnit(), value));
    });
    const QList<QPair<QSpinBox *, QSlider *>> pairs = { { ui->sBoxSpeed, ui->hSliderSpeed },
                                                        { ui->sBoxForce, ui->hSliderForce },
                                                        { ui->sBoxAcc, ui->hSliderAcc },
                                                        { ui->sBoxDec, ui->hSliderDec } };
    for (const auto &pair : pairs) {
        QSpinBox *box = pair.first;
        // Box to slider is direct; the way back is guarded, so one change settles after a single
        // round trip instead of bouncing.
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), pair.second, &QSlider::setValue);
        connect(pair.second, &QSlider::valueChanged, box, [box](int value) {
            if (box->value() != value)
                box->setValue(value);
        });
    }

    ui->dSBoxPosition->setRange(0.0, 20.0);
    ui->dSBoxPosition->setValue(0.0);
    // 2000 hundredths matches the box's 20.0 maximum until applyStrokeMapping replaces both
    // ranges.
    ui->hSliderPosition->setRange(0, 2000);
    for (QSpinBox *box : { ui->sBoxSpeed, ui->sBoxForce, ui->sBoxAcc, ui->sBoxDec }) {
        box->setRange(1, 100);
        box->setValue(100);
    }
    // The boxes' 100 reached the sliders before these ranges were set, so the sliders are given
    // range and value again here; all four end at 100, the value the first Go sends.
    for (QSlider *slider : { ui->hSliderSpeed, ui->hSliderForce, ui->hSliderAcc, ui->hSliderDec }) {
        slider->setRange(1, 100);
        slider->setValue(100);
    }
}

void MotionPanel::queueMove(int position, int speed, int force, int acc, int dec)
{
    // The five values go out as one multi-register write of the move block. The block is then read
    // back, which is what updates the widgets.
    commThread->enqueueCommandInfoWriteMultiple(
        nullptr, RegisterMap::MoveBlock, ControlPanelLogic::moveBlock(position, speed, force, acc, dec));
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::MoveBlock, RegisterMap::MoveBlockWords);
}

void MotionPanel::go()
{
    if (!commThread->communicationStatus())
        return;
    // Slider values are sent, since they are already in register units; the position box's display
    // value is not.
    queueMove(ui->hSliderPosition->value(), ui->hSliderSpeed->value(), ui->hSliderForce->value(),
              ui->hSliderAcc->value(), ui->hSliderDec->value());
}

// Jogging needs no connection test: queueing does nothing while the thread is stopped.
void MotionPanel::jogBack()
{
    // Moves to the lowest position the slider allows, at the highest speed, force, acceleration
    // and deceleration. Since applyStrokeMapping sets the position range, this is the stroke
    // mapping's minimum.
    queueMove(ui->hSliderPosition->minimum(), ui->hSliderSpeed->maximum(), ui->hSliderForce->maximum(),
              ui->hSliderAcc->maximum(), ui->hSliderDec->maximum());
}

void MotionPanel::jogForward()
{
    queueMove(ui->hSliderPosition->maximum(), ui->hSliderSpeed->maximum(), ui->hSliderForce->maximum(),
              ui->hSliderAcc->maximum(), ui->hSliderDec->maximum());
}

std::optional<bool> MotionPanel::toggleEnable()
{
    if (!commThread->communicationStatus())
        return std::nullopt;
    // The direction is taken from the button's current, translated text: "Enable" sends 1 and
    // anything else sends 0. setConnected, showMotion and retranslate keep that text in the
    // running language so this comparison holds.
    const int value = ui->btnEnable->text() == tr("Enable") ? 1 : 0;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::Enable, { value });
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::Enable, 1);
    return value == 1;
}

void MotionPanel::resetAlarm()
{
    if (!commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::AlarmReset, { 1 });
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::AlarmReset, 1);
}

void MotionPanel::returnZero()
{
    if (!commThread->communicationStatus())
        return;
    // A single register write with no read-back, unlike the move, enable and alarm commands.
    commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::ReturnZero, 1);
}

bool MotionPanel::storeOnPowerOff()
{
    if (!commThread->communicationStatus())
        return false;
    commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::PowerOffStorage, 1);
    // True only means the write was queued, not that the drive stored anything.
    return true;
}

void MotionPanel::setConnected(bool connected)
{
    for (QWidget *button : { static_cast<QWidget *>(ui->btnGo), static_cast<QWidget *>(ui->btnJogBack),
                             static_cast<QWidget *>(ui->btnJogForward), static_cast<QWidget *>(ui->btnEnable),
                             static_cast<QWidget *>(ui->btnReturnZero) })
        button->setEnabled(connected);
    if (connected)
        return;
    // Disconnected, the button goes back to offering Enable and the lamp goes off.
    ui->btnEnable->setText(tr("Enable"));
    ui->statusBoxEnable->setChecked(false);
}

void MotionPanel::showMotion(const AXORegionData01 &motion)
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

void MotionPanel::applyStrokeMapping(const AXORegionData04 &commands)
{
    // Both ranges use the same limits, the box's converted to display units. A slider outside its
    // new range is clamped, and the coupling then moves the box with it.
    ui->hSliderPosition->setRange(commands.strokeMappingMin, commands.strokeMappingMax);
    ui->dSBoxPosition->setRange(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMin),
                                Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMax));
}

void MotionPanel::retranslate()
{
    // The lamp shows what the drive last reported; the button offers the opposite.
    ui->btnEnable->setText(ui->statusBoxEnable->isChecked() ? tr("Disable") : tr("Enable"));
}
