#pragma once

#include "axoregiondata.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace Ui {
class AXOControlWindow;
}

class CommunicationThread;

// The "Multi Position" tab: the program settings, the run data, "Run" and
// "Stop", and the point table. The drive runs the program itself; the panel
// only shows its settings, from the last motion result it was given.
class MultiPositionPanel : public QObject
{
public:
    MultiPositionPanel(Ui::AXOControlWindow *ui, CommunicationThread *commThread, QObject *parent);

    void run();
    void stop();

    // A lost connection empties the program settings and the point table.
    void setConnected(bool connected);
    void showMotion(const AXORegionData01 &motion);
    // The point positions are limited to the stroke mapping.
    void applyStrokeMapping(const AXORegionData04 &commands);
    // The table and the mode names; only fields that show something already
    // get a text.
    void retranslate();

private:
    void fillModeNames();
    void queueProgramCommand(int address);

    Ui::AXOControlWindow *ui;
    CommunicationThread *commThread;
    QMap<int, QString> updateModeNames;
    QMap<int, QString> runModeNames;
    QMap<int, QString> movementModeNames;
    QMap<int, QString> resumeModeNames;
    AXORegionData01 lastMotion;
};
