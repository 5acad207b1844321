#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "configimportpanel.h"
#include "configpanel.h"
#include "connectionpanel.h"
#include "historyrecorder.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "recordpanel.h"
#include "regionrecords.h"
#include "registermap.h"
#include "statuspanel.h"
#include "systempanel.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"

// A connection made or lost, told to every page in turn, and the read
// dispatch that hands every result to the pages that show it.

void AXOControlWindow::on_connect()
{
    // statusReadOutstanding stays as it is: the link is up before this slot
    // runs, and a tick in between may already have queued a status read.
    connectionPanel->showConnected();
    motionPanel->setConnected(true);
    identityPanel->setConnected(true);
    systemPanel->setConnected(true);
    historyRecorder->connected(connectedUnit(), connectionPanel->target());
    recordPanel->setConnected(true);
}

void AXOControlWindow::on_disconnect()
{
    // The thread reports every failed request this way, so several may arrive
    // for one loss; only the first one after a connection says why.
    const bool wasConnected = connectionPanel->showDisconnected();
    configImportPanel->linkLost();
    resetPanel();
    recordPanel->setConnected(false, connectionPanel->disconnectWasRequested());
    if (!wasConnected)
        return;
    twinPanel->setConnected(false);
    historyRecorder->disconnected(connectionPanel->reportLoss());
}

void AXOControlWindow::resetPanel()
{
    // A failed read ends the connection: nothing queued comes back any more.
    statusReadOutstanding = false;
    systemPanel->setConnected(false);
    motionPanel->setConnected(false);
    parameterPanel->setConnected(false);
    identityPanel->setConnected(false);
    statusPanel->setConnected(false);
    multiPositionPanel->setConnected(false);
}

// Kept for the record signal, which the window no longer listens to: the
// words signal brings the same result as a value.
void AXOControlWindow::readInterfaceResultSlot(QObject *object, int region, AXORegionData *data)
{
    AXOProtocol *protocol = commThread->getProtocol();
    if (!data || !protocol) {
        if (region == RegisterMap::Region::Status)
            statusReadOutstanding = false;
        return;
    }
    QVector<quint16> words;
    {
        auto lock = protocol->lockRegion(region);
        words = recordWords(region, data);
    }
    takeRegionWords(object, region, RegisterMap::addressOf(region, 0), words);
}

void AXOControlWindow::takeRegionWords(QObject *requester, int region, int address,
                                       const QVector<quint16> &words)
{
    // The recorder's own reads are no news for the pages.
    if (requester && requester == recordPanel) {
        recordPanel->takeOwnWords(address, words);
        return;
    }
    if (requester && requester == configImportPanel) {
        configImportPanel->takeOwnWords(address, words);
        return;
    }
    if (region == RegisterMap::Region::Status) {
        statusReadOutstanding = false;
        if (!requester)
            recordPanel->takeStatusWords(address, words);
    }
    if (address == RegisterMap::Enable && words.size() == 1)
        historyRecorder->enableReadBack(words.first() != 0);
    if (const AXORegionData *record = driveRecords.store(address, words))
        showRegion(region, record);
}

void AXOControlWindow::showRegion(int region, const AXORegionData *record)
{
    connectionPanel->replyArrived();
    if (systemPanel->rereadArrived(region))
        historyRecorder->rereadAnswered();
    parameterPanel->showParameters(region, ParameterPanel::parameterWords(region, record));
    configPanel->keepRegion(region, record);
    // Every page gets its own copy: a handler may run a nested event loop in
    // which the next result of this region lands in driveRecords.
    switch (region) {
    case RegisterMap::Region::Motion: {
        const AXORegionData01 motion = driveRecords.motion;
        motionPanel->showMotion(motion);
        historyRecorder->enableArrived(motion.enable);
        multiPositionPanel->showMotion(motion);
        break;
    }
    case RegisterMap::Region::Motor: {
        const AXORegionData03 motor = driveRecords.motor;
        statusPanel->applyMotorLimits(motor);
        twinPanel->applyMotorLimits(motor);
        break;
    }
    case RegisterMap::Region::Commands: {
        const AXORegionData04 commands = driveRecords.commands;
        motionPanel->applyStrokeMapping(commands);
        statusPanel->applyStrokeMapping(commands);
        multiPositionPanel->applyStrokeMapping(commands);
        break;
    }
    case RegisterMap::Region::Identity: {
        const AXORegionData08 identity = driveRecords.identity;
        identityPanel->showIdentity(identity);
        historyRecorder->setProduct(QString::fromLatin1(identity.productId));
        break;
    }
    case RegisterMap::Region::Status: {
        const AXORegionData06 status = driveRecords.status;
        historyRecorder->statusArrived(status.alarmFlags, status.powerOffStorageState);
        statusPanel->showStatus(status);
        twinPanel->sendTwinPosition(status.currentPosition);
        break;
    }
    default:
        break;
    }
}
