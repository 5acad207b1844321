#pragma once

#include "framelesswindow.h"
#include "regionrecords.h"

#include <QPointer>
#include <QString>
#include <QTimer>

namespace Ui {
class AXOControlWindow;
}

class AXORegionData;
class AXOValueDialog;
class CommunicationThread;
class ConfigImportPanel;
class ConfigPanel;
class ConnectionPanel;
class EventHistory;
class HistoryDialog;
class HistoryRecorder;
class IdentityPanel;
class MotionPanel;
class MultiPositionPanel;
class ParameterPanel;
class QCloseEvent;
class RecordPanel;
class RefusalNotice;
class StatusPanel;
class SystemPanel;
class TrafficDialog;
class TwinPanel;
struct RequestRefusal;

namespace UnityInfo {
class NIMBData;
}

// The program's only main window: it owns the form, one panel per page and
// the tick timer that drives the background reads. It wires the form to the
// panels, hands every read result to the panels that show it, and keeps what
// a connection made or lost changes across the pages; each page's slot hands
// over to its panel (windowpages.cpp).
class AXOControlWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit AXOControlWindow(QWidget *parent = nullptr);
    ~AXOControlWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The program version shown in the status bar.
    static QString versionText();

    // Twin messages; nothing is sent outside twin mode.
    // type is a UnityInfo::MessageType.
    void sendTwinData(int type, const UnityInfo::NIMBData *data);
    // The product model for the drive's model text: the first model of that
    // name, Empty for any other text.
    void sendTwinProductModel(const QString &modelText);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnConnect_clicked();
    void readInterfaceResultSlot(QObject *object, int region, AXORegionData *data);
    void on_btnGo_clicked();
    void on_connect();
    void on_disconnect();
    void on_btnEnable_clicked();
    void on_btnChartClear_clicked();
    void on_btnAlarmReset_clicked();
    void motorDirection_changed(int direction);
    void motorZeroAuto_changed(int mode);
    void motorMovementMode_changed(int mode);
    void motorLockedRotorHandeler_changed(int mode);
    void motorZeroMode_changed(int mode);
    void refreshPID_clicked();
    void setPID_clicked();
    void on_btnModbusConfigSet_clicked();
    void on_btnDemoRun_clicked();
    void on_btnChartRead_clicked();
    void on_btnReturnZero_clicked();
    void on_btnProductModelChange_clicked();
    void on_btnVisualization_clicked();
    void on_cBoxConnectMode_currentIndexChanged(int index);
    void on_btnRunCountClear_clicked();
    void on_checkBoxRecordData_stateChanged(int arg1);
    void on_btnCalibrate_clicked();
    void on_btnModbusConfigRefresh_clicked();
    void on_btnRestore_clicked();
    void on_btnPowerOffStorage_clicked();
    void on_checkBoxBootAnimation_clicked();
    void on_btnLanguageSet_clicked();
    void showValueDialog();
    void on_btnMultiPosRun_clicked();
    void on_btnMultiPosStop_clicked();
    void on_btnStrokeMappingRefresh_clicked();
    void on_btnStrokeMappingSet_clicked();
    void on_btnMotorParamRefresh_clicked();
    void on_btnMotorParamSet_clicked();
    void on_btnZeroParamRefresh_clicked();
    void on_btnZeroParamSet_clicked();
    void on_btnErrorPrecisionRefresh_clicked();
    void on_btnErrorPrecisionSet_clicked();
    void on_btnOffsetCompensationRefresh_clicked();
    void on_btnOffsetCompensationSet_clicked();
    void on_btnRestart_clicked();
    void tabWidgetSettings_tabBarClicked(int index);
    void tabWidgetSettings_currentChanged(int index);
    void tabWidgetSettings_tabBarDoubleClicked(int index);
    void on_btnDIOParamSet_clicked();
    void on_btnDIOParamRefresh_clicked();
    void on_btnDeviceParamRefresh_clicked();
    void on_btnDeviceParamSet_clicked();
    void on_btnConfigImport_clicked();
    void on_btnConfigExport_clicked();
    void on_btnFlashgateShow_clicked();
    void on_btnBuildInDemoSet_clicked();
    void on_btnBuildInDemoRefresh_clicked();
    void on_btnOtherParamRefresh_clicked();
    void on_btnOtherParamSet_clicked();
    void on_btnJogBack_clicked();
    void on_btnJogForward_clicked();
    void on_btnHistory_clicked();
    void on_btnTraffic_clicked();

private:
    // Construction (axocontrolwindow.cpp)
    void initialise();
    void wire();
    void wireExplicitConnections();
    void wireValueFields();
    void setUpStatusBar();
    void fillLanguageCombo();

    // Tick handlers (windowticks.cpp)
    void startTickTimer();
    void tickPortRefresh();
    void tickRunCount();
    void tickStatusRead();

    // Language and style (windowlanguage.cpp)
    void setUpStyle();
    void retranslateStateTexts();

    // What a connection made or lost changes across the pages, and the read
    // results handed to the pages that show them (windowconnection.cpp)
    void resetPanel();
    void takeRegionWords(QObject *requester, int region, int address, const QVector<quint16> &words);
    void showRegion(int region, const AXORegionData *record);

    // Requests the drive refused (windowrefusal.cpp)
    void wireRefusals();
    void requestRefused(QObject *requester, const RequestRefusal &refusal);

    // The alarm and event history (windowhistory.cpp)
    void wireHistory();
    int connectedUnit() const;
    // After the updater closed: compare the drive with the backup taken before, and restore it.
    void offerRestoreAfterUpdate(const QString &backup);

    // Value dialog (windowvaluedialog.cpp)
    void prepareValueDialog(AXOValueDialog &dialog, int address, const QString &current) const;
    QString valueDialogTitle(int address) const;

    // Geometry and connection fields kept across runs (windowmemory.cpp)
    void restoreRemembered();
    void rememberOnClose();
    // Saved connections: the combo lists them, choosing one fills the panel.
    void wireConnectionProfiles();
    void fillProfileCombo(const QString &current);
    void saveConnectionProfile();
    void deleteConnectionProfile();
    void chooseConnectionProfile(const QString &name);

    Ui::AXOControlWindow *ui;
    ConnectionPanel *connectionPanel = nullptr;
    ConfigPanel *configPanel = nullptr;
    ConfigImportPanel *configImportPanel = nullptr;
    StatusPanel *statusPanel = nullptr;
    SystemPanel *systemPanel = nullptr;
    MotionPanel *motionPanel = nullptr;
    ParameterPanel *parameterPanel = nullptr;
    MultiPositionPanel *multiPositionPanel = nullptr;
    TwinPanel *twinPanel = nullptr;
    IdentityPanel *identityPanel = nullptr;
    RecordPanel *recordPanel = nullptr;
    QTimer tickTimer;
    int portRefreshPeriodMs = 250;
    int runCountPeriodMs = 2000;
    int tickIntervalMs = 50;
    CommunicationThread *commThread = nullptr;
    // What the drive holds as far as the results seen so far tell; GUI thread only.
    RegionRecords driveRecords;

    RefusalNotice *refusalNotice = nullptr;

    EventHistory *eventHistory = nullptr;
    HistoryRecorder *historyRecorder = nullptr;
    QPointer<HistoryDialog> historyDialog;
    // Kept once opened: closing only hides it, so its rows stay for the next look.
    TrafficDialog *trafficDialog = nullptr;

    // Counters of the tick handlers; each starts at 0.
    int portRefreshTicks = 0;
    int runCountTicks = 0;
    int chartReadTicks = 0;
    // A periodic status read is queued and its result or failure has not come back.
    bool statusReadOutstanding = false;
};
