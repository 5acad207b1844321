/*
 * Builds the three charts, hands them to their chart views, and builds a ScopePanel over them. It
 * then shows each status result on the lamps, the live-value boxes and the charts. showStatus
 * drops results while chartReadEnabled is false. toggleReading flips that flag together with the
 * button text, the read-cycle box and the paused look. The motor limits stored by applyMotorLimits
 * scale each later status result, so limits should arrive before status is shown as percentages.
 */
#include "statuspanel.h"

#include "axochart.h"
#include "chartscaling.h"
#include "charttimeline.h"
#include "customled.h"
#include "parametertable.h"
#include "registermap.h"
#include "scopepanel.h"
#include "ui_axocontrolwindow.h"

#include <QtCharts/QChartView>

#include <algorithm>
#include <climits>

namespace {
// The ±200 margins are computed in qint64 and clamped back. A limit near the edge of int's range
// then gives that edge instead of a wrapped value; for example, INT_MAX + 200 becomes INT_MAX.
int clampedToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}
} // namespace

StatusPanel::StatusPanel(Ui::AXOControlWindow *ui, QObject *parent)
    : QObject(parent)
    , ui(ui)
    , positionChart(new AXOChart)
    , speedChart(new AXOChart)
    , currentChart(new AXOChart)
    , scopePanel(nullptr)
{
    // Reading starts enabled, so the paused note starts hidden.
    ui->labelMonitorPaused->hide();
    // No series animation: the strip moves by one sample per status read, and
    // animating each shift would repaint the three plots at the animation's
    // frame rate, several times the work of the reads themselves.
    positionChart->setAxisYRange(0, 100);
    positionChart->setAxisY2Range(0, 100);
    speedChart->setAxisYRange(0, 100);
    speedChart->setAxisY2Range(0, 100);
    // The current axis starts at 0–500 until applyMotorLimits sets it from the motor.
    currentChart->setAxisYRange(0, 500);
    currentChart->setAxisY2Range(0, 100);
    // Runs while scopePanel is still null; retranslate checks for that, and ScopePanel sets its
    // own texts when it is built.
    retranslate();
    // The views own their charts from here on.
    ui->widgetChartPosition->setChart(positionChart);
    ui->widgetChartSpeed->setChart(speedChart);
    ui->widgetChartCurrent->setChart(currentChart);
    // Built after the views hold the charts, with this panel as its parent.
    scopePanel = new ScopePanel(ui, positionChart, speedChart, currentChart, this);

    // Reading runs from the start; the cycle changes only when it is started again.
    ui->sBoxReadCycle->setValue(chartReadCycleMs);
    ui->sBoxReadCycle->setSingleStep(50);
    ui->sBoxReadCycle->setEnabled(false);
}

void StatusPanel::retranslate()
{
    positionChart->setAxisYTitle(tr("Position(%)"));
    positionChart->setAxisY2Title(tr("Stroke(mm)"));
    speedChart->setAxisYTitle(tr("Speed(r/200/s)"));
    speedChart->setAxisY2Title(tr("Speed(%)"));
    currentChart->setAxisYTitle(tr("Current(mA)"));
    currentChart->setAxisY2Title(tr("Force(%)"));
    // The text is set from the flag, so a language change keeps Start and Stop in step with the
    // state.
    ui->btnChartRead->setText(chartReadEnabled ? tr("Stop") : tr("Start"));
    if (scopePanel)
        scopePanel->retranslate();
}

void StatusPanel::showStatus(const AXORegionData06 &status)
{
    // A paused panel keeps its cleared lamps and frozen charts.
    if (!chartReadEnabled)
        return;
    showLamps(status);
    feedCharts(status);
}

void StatusPanel::setConnected(bool connected)
{
    // A new connection changes nothing here. Only a lost one clears the ten lamps, the storage LED
    // and the two number boxes.
    if (connected)
        return;
    for (CustomStatusBox *lamp :
         { ui->statusBoxForceReached, ui->statusBoxPositionReached, ui->statusBoxSpeedReached,
           ui->statusBoxGripperReady, ui->statusBoxOverTemp, ui->statusBoxLocked, ui->statusBoxOverSpeed,
           ui->statusBoxInitFailure, ui->statusBoxOverLimit, ui->statusBoxFalling })
        lamp->setChecked(false);
    ui->LEDPowerOffStorage->setLEDStatusStyle(0);
    ui->sBoxCurrentCycleNum->clear();
    ui->sBoxCurrentSelectNum->clear();
}

// State and alarm lamps, temperature and the power-off storage LED.
void StatusPanel::showLamps(const AXORegionData06 &status)
{
    ui->statusBoxForceReached->setChecked(status.forceReached);
    ui->statusBoxPositionReached->setChecked(status.positionReached);
    ui->statusBoxSpeedReached->setChecked(status.speedReached);
    ui->statusBoxGripperReady->setChecked(status.gripperReady);

    ui->sBoxCurrentCycleNum->setValue(status.currentCycleNum);
    ui->sBoxCurrentSelectNum->setValue(status.currentSelectNum);

    // The register is shown divided by ten, so 253 appears as 25.3.
    ui->dsBoxCurTemp->setValue(static_cast<float>(status.currentTemperature) / 10.0f);

    // The array is indexed by alarm bit, so bit 0 drives the first box. Alarm::Count must not
    // exceed the six entries. For example, alarmFlags 0b000101 checks the over-temperature and
    // over-speed boxes.
    CustomStatusBox *const boxes[]
        = { ui->statusBoxOverTemp,    ui->statusBoxLocked,    ui->statusBoxOverSpeed,
            ui->statusBoxInitFailure, ui->statusBoxOverLimit, ui->statusBoxFalling };
    for (int bit = 0; bit < RegisterMap::Alarm::Count; ++bit)
        boxes[bit]->setChecked((status.alarmFlags >> bit) & 1);

    // LED style 2 when storage is set, 0 when it is clear.
    ui->LEDPowerOffStorage->setLEDStatusStyle(status.powerOffStorageState ? 2 : 0);
}

void StatusPanel::feedCharts(const AXORegionData06 &status)
{
    // These limits are the last ones applyMotorLimits stored; before that call they are the
    // AXORegionData03 defaults.
    const int posMin = motorLimits.motorPosMin;
    const int posMax = motorLimits.motorPosMax;
    const int speedMax = motorLimits.motorSpeedMax;
    const int currentMax = motorLimits.motorCurrentMax;

    // One time for the three samples of a read, so they line up in time and
    // share a row of the CSV export.
    const qint64 now = scopePanel->timeline()->now();
    // When positionPercent yields nothing, this read adds no position sample, while speed and
    // current still get theirs.
    if (const auto percent = ChartScaling::positionPercent(status.currentPosition, posMin, posMax))
        positionChart->addSample(now, *percent);
    // Speed and current are plotted raw. Their axes are scaled to the motor maxima instead.
    speedChart->addSample(now, status.currentSpeed);
    currentChart->addSample(now, status.currentCurrent);

    ui->sBoxCurrentPosition->setValue(status.currentPosition);
    // The stroke register is converted to the stroke unit currently chosen in the parameters.
    ui->dSBoxCurrentStroke->setValue(Parameters::toDisplay(Parameters::strokeUnit(), status.currentStroke));
    ui->sBoxCurrentSpeed->setValue(status.currentSpeed);
    // When percentOf yields nothing, the percent boxes keep their previous values.
    if (const auto percent = ChartScaling::percentOf(status.currentSpeed, speedMax))
        ui->dSBoxCurrentSpeed->setValue(double(*percent));
    ui->sBoxCurrentCurrent->setValue(status.currentCurrent);
    if (const auto percent = ChartScaling::percentOf(status.currentCurrent, currentMax))
        ui->dSBoxCurrentForce->setValue(double(*percent));
}

void StatusPanel::showMonitoringPaused(bool paused)
{
    // Pausing unchecks and disables the lamps. Resuming only re-enables them, and they stay
    // unchecked until the next status result.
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

// Axis ranges and live-value ranges follow the motor limits; a zero maximum
// leaves its axis as it is.
void StatusPanel::applyMotorLimits(const AXORegionData03 &motor)
{
    // Stored for feedCharts to scale later status results.
    motorLimits = motor;
    speedChart->setAxisYRange(0, motor.motorSpeedMax);
    currentChart->setAxisYRange(0, motor.motorCurrentMax);
    // The 200 margin lets a reading slightly past a limit still show instead of being clipped by
    // the box's range.
    ui->sBoxCurrentPosition->setRange(clampedToInt(qint64(motor.motorPosMin) - 200),
                                      clampedToInt(qint64(motor.motorPosMax) + 200));
    ui->sBoxCurrentSpeed->setRange(0, clampedToInt(qint64(motor.motorSpeedMax) + 200));
    ui->sBoxCurrentCurrent->setRange(0, clampedToInt(qint64(motor.motorCurrentMax) + 200));
}

void StatusPanel::applyStrokeMapping(const AXORegionData04 &commands)
{
    // The secondary axis of the position chart spans the stroke mapping in display units.
    positionChart->setAxisY2Range(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMin),
                                  Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMax));
    // The 200 margin is added in raw units before conversion.
    ui->dSBoxCurrentStroke->setRange(
        Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMin - 200),
        Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMax + 200));
}

void StatusPanel::clearCharts()
{
    positionChart->clearData();
    speedChart->clearData();
    currentChart->clearData();
}

void StatusPanel::toggleReading()
{
    // The flag and the button text always agree (the language switch sets the
    // text from the flag), so the flag stands for "the text reads Stop".
    if (!chartReadEnabled) {
        chartReadEnabled = true;
        ui->btnChartRead->setText(tr("Stop"));
        // The cycle is taken from the box only when reading starts again.
        chartReadCycleMs = ui->sBoxReadCycle->value();
        ui->sBoxReadCycle->setEnabled(false);
    } else {
        chartReadEnabled = false;
        ui->btnChartRead->setText(tr("Start"));
        ui->sBoxReadCycle->setEnabled(true);
    }
    // Stopping shows the paused note and blanks the lamps; starting brings them back.
    showMonitoringPaused(!chartReadEnabled);
}
