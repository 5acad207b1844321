#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Ui {
class AXOControlWindow;
}

class CommunicationThread;
class QStatusBar;
class QWidget;

// The administrator lock of the digital I/O codes and the system commands
// (restart, calibration, factory settings), after which every region is read
// again as a connect does.
class SystemPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    SystemPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                CommunicationThread *commThread);

    // A double click on the digital I/O tab asks for the administrator password.
    void settingsTabDoubleClicked(int index);
    // Each true when the command went out.
    bool restart();
    bool calibrate();
    bool restore();

    // A connection queues the reads of every region the pages show; a lost
    // one brings no reread to its end.
    void setConnected(bool connected);
    // The reads a connect queues: every region the pages show.
    void queueConnectReads();
    // Says "done" once the last block of a reread is back; true then.
    bool rereadArrived(int region);
    // A lost connection brings no reread to its end.
    void forgetReread() { rereadDoneMessage.clear(); }
    // A restart, restore or calibration was sent and the drive is given time
    // before it is read again; the status reads wait meanwhile.
    bool isDriveSettling() const { return driveSettling; }

private:
    void unlockDigitalIo();
    // Runs a password box: Yes for the administrator password, Abort for
    // another entry. withReference hands the box the settings' password record.
    int askAdminPassword(const QString &text, const QString &informativeText, bool withReference);
    void showPasswordError();
    // Reads every region again once settleMs have passed, telling the
    // operator first the waiting text and, once the last block is back, done.
    void rereadDriveAfter(int settleMs, const QString &waiting, const QString &done);

    Ui::AXOControlWindow *ui;
    QWidget *window;
    QStatusBar *statusBar;
    CommunicationThread *commThread;
    int adminUnlocked = 0;
    bool driveSettling = false;
    int restartSettleMs = 1000;
    QString rereadDoneMessage;
};
