#include "axocontrolwindow.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "eventhistory.h"
#include "historydialog.h"
#include "historyrecorder.h"
#include "wirehub.h"

// Every status result, command and connection goes into the history whether
// or not its view is open, so an alarm that came and went unseen stays there.

void AXOControlWindow::wireHistory()
{
    eventHistory = new EventHistory(nullptr, this);
    historyRecorder = new HistoryRecorder(eventHistory);
}

int AXOControlWindow::connectedUnit() const
{
    Wirehub *connection = commThread->getCommunicationHelper()->getCommunication();
    return connection ? connection->getConnectParam()->deviceId : 0;
}

void AXOControlWindow::on_btnHistory_clicked()
{
    if (!historyDialog) {
        historyDialog = new HistoryDialog(eventHistory, this);
        historyDialog->setAttribute(Qt::WA_DeleteOnClose);
        historyDialog->setModal(false);
    }
    historyDialog->show();
    historyDialog->raise();
    historyDialog->activateWindow();
}
