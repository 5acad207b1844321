#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Ui {
class AXOControlWindow;
}

class AXOFrameModbusRTUSettings;
class BusScanDialog;
struct LinkSettings;
class AXOFrameModbusTCPSettings;
class CommunicationThread;
struct ConnectionDescription;
class QStatusBar;
class QWidget;

// The connection panel: the mode, the settings page of each mode, "Connect"
// and its lamp, and what the status bar says when a connection is made,
// fails or is lost.
class ConnectionPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    ConnectionPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                    CommunicationThread *commThread);

    void showModePage(int index);
    // "Connect" prepares the connection of the chosen mode and starts the
    // worker; "Disconnect" stops it.
    void connectOrDisconnect();
    void connectFailed();
    // The link is up: the settings are locked and the button offers "Disconnect".
    void showConnected();
    // The settings are free again; true when the panel showed a connection
    // until now (the first report of a loss).
    bool showDisconnected();
    // Says why the connection ended, unless the operator ended it; returns
    // what it said (empty when the operator ended it).
    QString reportLoss();
    // Where the connection goes, as the panel names it.
    QString target() const { return connectTarget; }
    // The last connection ended at the operator's "Disconnect".
    bool disconnectWasRequested() const { return disconnectRequested; }
    void replyArrived() { replySinceConnect = true; }
    // Lists the serial ports again while the RTU page is shown.
    void refreshPortList();
    void retranslate();

    // "Find drives…": the scan dialog, made on first use and kept with its rows.
    void openBusScan();
    BusScanDialog *busScanDialog() const { return scanDialog; }
    // Fills the panel with a drive the scan found and connects to it.
    void connectToScanned(const LinkSettings &line, int unit);

    AXOFrameModbusRTUSettings *rtuFrame() const { return rtuSettingsFrame; }
    AXOFrameModbusTCPSettings *tcpFrame() const { return tcpSettingsFrame; }

private:
    bool prepareModbusRTU();
    bool prepareModbusTCP();
    bool preparePassThroughTCP();
    bool installConnection(const ConnectionDescription &description);
    bool checkUnits(int deviceId, int deviceNum, bool serialLine);
    LinkSettings shownLine() const;

    Ui::AXOControlWindow *ui;
    QWidget *window;
    QStatusBar *statusBar;
    CommunicationThread *commThread;
    AXOFrameModbusRTUSettings *rtuSettingsFrame;
    AXOFrameModbusTCPSettings *tcpSettingsFrame;
    BusScanDialog *scanDialog = nullptr;

    // What the panel tells the operator when a connection fails.
    QString connectTarget;
    unsigned connectMode = 0;
    bool disconnectRequested = false;
    bool replySinceConnect = false;
};
