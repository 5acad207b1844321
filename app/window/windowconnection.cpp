#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "configpanel.h"
#include "connectionpanel.h"
#include "controlpanellogic.h"
#include "customled.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "registermap.h"
#include "statuspanel.h"
#include "systempanel.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"
#include "unityinfo.h"

#include <iterator>
#include <optional>

namespace {
template<typename Record> QVector<quint16> wordsOf(const Record &record)
{
    return QVector<quint16>(std::begin(record.words), std::end(record.words));
}
} // namespace

// What a connection made or lost changes across the pages, and the read
// dispatch that hands every result to the pages that show it.

void AXOControlWindow::on_connect()
{
    // statusReadOutstanding stays as it is: the link is up before this slot
    // runs, and a tick in between may already have queued a status read.
    connectionPanel->showConnected();

    for (QWidget *button :
         { static_cast<QWidget *>(ui->btnGo), static_cast<QWidget *>(ui->btnJogBack),
           static_cast<QWidget *>(ui->btnJogForward), static_cast<QWidget *>(ui->btnEnable),
           static_cast<QWidget *>(ui->btnReturnZero), static_cast<QWidget *>(ui->btnDemoRun) })
        button->setEnabled(true);
    systemPanel->queueConnectReads();
}

void AXOControlWindow::on_disconnect()
{
    // The thread reports every failed request this way, so several may arrive
    // for one loss; only the first one after a connection says why.
    const bool wasConnected = connectionPanel->showDisconnected();
    resetPanel();
    if (!wasConnected)
        return;
    const UnityInfo::NIMBDataSetActive empty(0);
    sendTwinData(UnityInfo::SetActiveType, &empty);
    connectionPanel->reportLoss();
}

void AXOControlWindow::resetPanel()
{
    // A failed read ends the connection: nothing queued comes back any more.
    statusReadOutstanding = false;
    systemPanel->forgetReread();
    for (QWidget *button : { static_cast<QWidget *>(ui->btnGo), static_cast<QWidget *>(ui->btnJogBack),
                             static_cast<QWidget *>(ui->btnJogForward), static_cast<QWidget *>(ui->btnEnable),
                             static_cast<QWidget *>(ui->btnReturnZero) })
        button->setEnabled(false);

    for (const QString &name : ControlPanelLogic::choiceIndicatorsReset()) {
        if (auto *box = findChild<QAbstractButton *>(name))
            box->setChecked(false);
    }

    identityPanel->stopDemo();
    ui->btnDemoRun->setText(tr("Run"));
    ui->btnDemoRun->setEnabled(false);

    ui->btnEnable->setText(tr("Enable"));
    for (const QString &name : ControlPanelLogic::stateIndicatorsReset()) {
        if (auto *box = findChild<QAbstractButton *>(name))
            box->setChecked(false);
    }
    ui->LEDPowerOffStorage->setLEDStatusStyle(0);

    for (const QString &name : ControlPanelLogic::lineEditsCleared()) {
        if (auto *edit = findChild<QLineEdit *>(name))
            edit->clear();
    }
    for (const QString &name : ControlPanelLogic::spinBoxTextsCleared()) {
        if (auto *box = findChild<QAbstractSpinBox *>(name))
            box->clear();
    }
    ui->pointTableView->clearPoints();
}

void AXOControlWindow::readInterfaceResultSlot(QObject *, int region, AXORegionData *data)
{
    if (region == RegisterMap::Region::Status)
        statusReadOutstanding = false;
    AXOProtocol *protocol = commThread->getProtocol();
    if (!data || !protocol)
        return;
    connectionPanel->replyArrived();
    systemPanel->rereadArrived(region);
    // Every branch works on a copy: the worker may decode the next result of
    // this region meanwhile, and a handler may look at the region again.
    std::optional<qint32> twinPosition;
    QVector<unsigned short> words;
    {
        auto lock = protocol->lockRegion(region);
        words = ParameterPanel::parameterWords(region, data);
    }
    parameterPanel->showParameters(region, words);
    if (!words.isEmpty())
        configPanel->keepWords(region, words);
    switch (region) {
    case RegisterMap::Region::Motion: {
        const auto motion = protocol->copyRecord<AXORegionData01>(data);
        configPanel->keepWords(region, wordsOf(motion));
        motionPanel->showMotion(motion);
        multiPositionPanel->showMotion(motion);
        break;
    }
    case RegisterMap::Region::Motor: {
        const auto motor = protocol->copyRecord<AXORegionData03>(data);
        statusPanel->applyMotorLimits(motor);
        twinPanel->applyMotorLimits(motor);
        break;
    }
    case RegisterMap::Region::Commands: {
        const auto commands = protocol->copyRecord<AXORegionData04>(data);
        motionPanel->applyStrokeMapping(commands);
        statusPanel->applyStrokeMapping(commands);
        multiPositionPanel->applyStrokeMapping(commands);
        break;
    }
    case RegisterMap::Region::Identity: {
        const auto identity = protocol->copyRecord<AXORegionData08>(data);
        configPanel->keepWords(region, wordsOf(identity));
        identityPanel->showIdentity(identity);
        break;
    }
    case RegisterMap::Region::Status: {
        const auto status = protocol->copyRecord<AXORegionData06>(data);
        statusPanel->showStatus(status);
        twinPosition = status.currentPosition;
        break;
    }
    default:
        break;
    }
    if (twinPosition)
        twinPanel->sendTwinPosition(*twinPosition);
}
