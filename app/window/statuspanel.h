#pragma once

#include "axoregiondata.h"

#include <QCoreApplication>
#include <QObject>

namespace Ui {
class AXOControlWindow;
}

class AXOChart;
class ScopePanel;

// The live status of the drive: the state and alarm lamps, the temperature,
// the live values under the charts and the three charts with their "Chart"
// controls. It shows the status results it is given while reading runs, and
// scales them with the motor limits and stroke mapping it was last given.
class StatusPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    StatusPanel(Ui::AXOControlWindow *ui, QObject *parent);

    // Shows a status result; while reading is paused it is dropped, so the
    // paused lamps and charts never look live.
    void showStatus(const AXORegionData06 &status);
    // Without a connection the lamps and the run data show no state.
    void setConnected(bool connected);
    void applyMotorLimits(const AXORegionData03 &motor);
    void applyStrokeMapping(const AXORegionData04 &commands);

    // Empties the three charts' histories and plots.
    void clearCharts();
    ScopePanel *scope() const { return scopePanel; }
    // Pauses or resumes the periodic status read; the cycle changes only on resume.
    void toggleReading();
    bool isReading() const { return chartReadEnabled; }
    int readCycleMs() const { return chartReadCycleMs; }

    void retranslate();

private:
    void showLamps(const AXORegionData06 &status);
    void feedCharts(const AXORegionData06 &status);
    // While reading is stopped the lamps show no state and a note says why.
    void showMonitoringPaused(bool paused);

    Ui::AXOControlWindow *ui;
    AXOChart *positionChart;
    AXOChart *speedChart;
    AXOChart *currentChart;
    ScopePanel *scopePanel;
    bool chartReadEnabled = true;
    int chartReadCycleMs = 50;
    AXORegionData03 motorLimits;
};
