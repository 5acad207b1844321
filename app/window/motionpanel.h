#pragma once

#include <QCoreApplication>
#include <QObject>

#include <optional>

namespace Ui {
class AXOControlWindow;
}

class AXORegionData01;
class AXORegionData04;
class CommunicationThread;

// Motion control: the move block with its sliders and boxes, jogging, enable,
// alarm reset, homing and storage. The widgets change only when the drive's
// read-back arrives.
class MotionPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    MotionPanel(Ui::AXOControlWindow *ui, CommunicationThread *commThread, QObject *parent);

    void go();
    void jogBack();
    void jogForward();
    // The state asked for, or nothing when no command went out.
    std::optional<bool> toggleEnable();
    void resetAlarm();
    void returnZero();
    // True when the command went out.
    bool storeOnPowerOff();

    // Moving needs a connection; once it is lost the drive is no longer
    // known to be enabled.
    void setConnected(bool connected);

    void showMotion(const AXORegionData01 &motion);
    // The position range follows the stroke mapping.
    void applyStrokeMapping(const AXORegionData04 &commands);
    void retranslate();

private:
    void queueMove(int position, int speed, int force, int acc, int dec);

    Ui::AXOControlWindow *ui;
    CommunicationThread *commThread;
};
