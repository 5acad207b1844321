#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Ui {
class AXOControlWindow;
}

class AXODemoThread;
class AXORegionData08;
class CommunicationThread;
class MotionPanel;
class QWidget;
class TwinPanel;

// The About tab and the demo: who the connected gripper is, its product
// model, and how many demo strokes this product has made. Strokes counted by
// the demo wait until a flush adds them to the product's stored count; a
// flush that fails keeps them for the next one.
class IdentityPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    IdentityPanel(Ui::AXOControlWindow *ui, QWidget *window, CommunicationThread *commThread,
                  MotionPanel *motion, TwinPanel *twin);
    // Stops the demo and waits for it; the strokes it counted are flushed at close.
    ~IdentityPanel() override;

    // The demo runs only while connected; a lost connection stops it and
    // empties the identity fields, the drive's id stays for the last flush.
    void setConnected(bool connected);
    void showIdentity(const AXORegionData08 &identity);
    // One phase of the run count's tick: read and write phases alternate.
    void runCountPhase();
    void clearRunCount();
    void changeProductModel();

    void runOrStopDemo();
    bool isDemoRunning() const;
    // Asks the demo to stop and returns at once.
    void stopDemo();
    // Stops the demo, waits for it and flushes the strokes it counted.
    void endDemo();
    void retranslate();

private:
    void showRunCount(qint64 count);
    // Adds the counted strokes to the product's stored count and clears them;
    // keeps them when there is no product id or the database refused.
    bool flushRunCount(const QString &productId);
    void setDemoControlsEnabled(bool enabled);
    void demoStarted();
    void demoFinished();

    Ui::AXOControlWindow *ui;
    QWidget *window;
    CommunicationThread *commThread;
    MotionPanel *motion;
    TwinPanel *twin;
    AXODemoThread *demoThread;
    int demoMoveCount = 0;
    bool runCountReadPhase = true;
    // The product id of the last identity read, kept after a disconnection.
    QString productIdOfDrive;
};
