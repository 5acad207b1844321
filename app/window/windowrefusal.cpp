#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "configimportpanel.h"
#include "historyrecorder.h"
#include "recordpanel.h"
#include "refusalnotice.h"
#include "registermap.h"
#include "wirehub.h"

#include <QStatusBar>

// A request the drive refused proves the link works, so the connection stays.
// Every write of a value the window shows is followed by a read-back of its
// block, which then shows what the drive holds; the status bar says which
// registers were refused and why.

void AXOControlWindow::wireRefusals()
{
    refusalNotice = new RefusalNotice(statusBar(), this);
    connect(commThread, &CommunicationThread::requestRefusedSignal, this, &AXOControlWindow::requestRefused);
    connect(commThread, &CommunicationThread::requestQueuedSignal, this,
            [this](QObject *, int address, int count) { refusalNotice->requestQueued(address, count); });
}

void AXOControlWindow::requestRefused(QObject *requester, const RequestRefusal &refusal)
{
    if (requester && requester == recordPanel) {
        recordPanel->ownReadRefused(refusal);
    } else if (requester && requester == configImportPanel) {
        configImportPanel->ownRequestRefused(refusal);
    } else if (refusal.function == 0x03
               && RegisterMap::regionOf(refusal.address) == RegisterMap::Region::Status) {
        // A refused status read brings no result to clear the way for the next one.
        statusReadOutstanding = false;
    }
    Wirehub *connection = commThread->getCommunicationHelper()->getCommunication();
    const bool severalDrives = connection && connection->getConnectParam()->deviceNum > 1;
    refusalNotice->show(refusal, severalDrives);
    historyRecorder->writeRefused(refusal.unit, refusal.function, refusal.address, refusal.count,
                                  RefusalNotice::message(refusal, true));
}
