#pragma once

#include <QCoreApplication>
#include <QObject>

namespace Ui {
class AXOControlWindow;
}

namespace UnityInfo {
class NIMBData;
}

class AXORegionData03;
class QUdpSocket;
class QWidget;
class UnityWindow;

// The digital twin: the twin view in the side panel, the switch between twin
// and normal mode, and the datagrams that keep the twin in step with the
// drive. Positions are scaled with the motor limits it was last given.
class TwinPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    // Sets up the side panel in twin mode and hides it otherwise.
    TwinPanel(Ui::AXOControlWindow *ui, QWidget *window, bool twinMode);

    bool isTwinMode() const { return twinMode; }
    // Gives the control area the width its pages need and the twin the rest.
    void fitTwinPanel();
    // Switches the mode for the next start and offers to restart now.
    void toggleVisualization();
    // Ends the twin program at close.
    void endTwin();

    // Nothing is sent outside twin mode. type is a UnityInfo::MessageType.
    void sendTwinData(int type, const UnityInfo::NIMBData *data);
    // The product model for the drive's model text: the first model of that
    // name, Empty for any other text.
    void sendTwinProductModel(const QString &modelText);
    void sendTwinPosition(qint32 motorPosition);
    // A lost connection leaves the twin without a product model.
    void setConnected(bool connected);
    void applyMotorLimits(const AXORegionData03 &motor);
    void retranslate();

private:
    void setUpTwin();

    Ui::AXOControlWindow *ui;
    QWidget *window;
    bool twinMode;
    UnityWindow *twinWindow = nullptr;
    QUdpSocket *twinSocket = nullptr;
    qint32 motorPosMin = 0;
    qint32 motorPosMax = 0;
};
