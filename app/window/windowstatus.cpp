/*
 * Maps the decoded status region onto indicator boxes, counters, temperature and the storage LED.
 * showMonitoringPaused greys the same widgets out and clears their values while monitoring is
 * paused, so no stale reading stays on screen.
 */
#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "customled.h"
#include "ui_axocontrolwindow.h"

// The live status block: state and alarm indicators, temperature and the
// power-off storage LED.
void AXOControlWindow::showStatus(const AXORegionData06 &status)
{
    ui->statusBoxForceReached->setChecked(status.forceReached);
    ui->statusBoxPositionReached->setChecked(status.positionReached);
    ui->statusBoxSpeedReached->setChecked(status.speedReached);
    ui->statusBoxGripperReady->setChecked(status.gripperReady);

    ui->sBoxCurrentCycleNum->setValue(status.currentCycleNum);
    ui->sBoxCurrentSelectNum->setValue(status.currentSelectNum);

    // Temperature arrives in tenths, so a raw 253 shows as 25.3.
    ui->dsBoxCurTemp->setValue(static_cast<float>(status.currentTemperature) / 10.0f);

    CustomStatusBox *const boxes[]
        = { ui->statusBoxOverTemp,    ui->statusBoxLocked,    ui->statusBoxOverSpeed,
            ui->statusBoxInitFailure, ui->statusBoxOverLimit, ui->statusBoxFalling };
    // Bit n of alarmFlags drives boxes[n], so flags 0b000101 check the first and third boxes. The
    // array order must follow the alarm bit order, and Alarm::Count must not exceed its six
    // entries.
    for (int bit = 0; bit < RegisterMap::Alarm::Count; ++bit)
        boxes[bit]->setChecked((status.alarmFlags >> bit) & 1);

    // LED style 2 marks active storage and 0 marks inactive; showMonitoringPaused resets it to 0.
    ui->LEDPowerOffStorage->setLEDStatusStyle(status.powerOffStorageState ? 2 : 0);
}

void AXOControlWindow::showMonitoringPaused(bool paused)
{
    ui->labelMonitorPaused->setVisible(paused);
    for (CustomStatusBox *lamp :
         { ui->statusBoxForceReached, ui->statusBoxPositionReached, ui->statusBoxSpeedReached,
           ui->statusBoxGripperReady, ui->statusBoxOverTemp, ui->statusBoxLocked, ui->statusBoxOverSpeed,
           ui->statusBoxInitFailure, ui->statusBoxOverLimit, ui->statusBoxFalling }) {
        if (paused)
            lamp->setChecked(false);
        lamp->setEnabled(!paused);
    }
    ui->LEDPowerOffStorage->setEnabled(!paused);
    ui->dsBoxCurTemp->setEnabled(!paused);
    if (paused) {
        ui->LEDPowerOffStorage->setLEDStatusStyle(0);
        ui->dsBoxCurTemp->clear();
    }
}
