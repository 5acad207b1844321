#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "connectionpanel.h"
#include "identitypanel.h"
#include "recordpanel.h"
#include "registermap.h"
#include "statuspanel.h"
#include "systempanel.h"
#include "ui_axocontrolwindow.h"

// Each handler runs on every (period / tick) + 1-th tick; the counters are
// independent so a slow handler never shifts another one's phase.

void AXOControlWindow::startTickTimer()
{
    tickTimer.setInterval(tickIntervalMs);
    connect(&tickTimer, &QTimer::timeout, this, &AXOControlWindow::tickPortRefresh);
    connect(&tickTimer, &QTimer::timeout, this, &AXOControlWindow::tickRunCount);
    connect(&tickTimer, &QTimer::timeout, this, &AXOControlWindow::tickStatusRead);
    ui->sBoxRunCount->clear();
    ui->sBoxCurrentCycleNum->clear();
    ui->sBoxCurrentSelectNum->clear();
    tickTimer.start();
}

void AXOControlWindow::tickPortRefresh()
{
    if (commThread->communicationStatus())
        return;
    ++portRefreshTicks;
    const int n = portRefreshPeriodMs / tickIntervalMs;
    if (portRefreshTicks == n)
        connectionPanel->refreshPortList();
    if (portRefreshTicks > n)
        portRefreshTicks = 0;
}

void AXOControlWindow::tickRunCount()
{
    ++runCountTicks;
    const int n = runCountPeriodMs / tickIntervalMs;
    if (runCountTicks % n == 0)
        identityPanel->runCountPhase();
    if (runCountTicks > n)
        runCountTicks = 0;
}

// At most one status read is in the queue: on a slow line a read can take
// longer than the cycle, and reads queued meanwhile would pile up in front of
// the operator's commands. A due tick that finds the last read still out is
// skipped; its result or the connection's loss clears the way.
void AXOControlWindow::tickStatusRead()
{
    ++chartReadTicks;
    const int n = statusPanel->readCycleMs() / tickIntervalMs;
    if (chartReadTicks == n && statusPanel->isReading() && !statusReadOutstanding
        && !systemPanel->isDriveSettling() && commThread->communicationStatus()) {
        statusReadOutstanding = true;
        recordPanel->beforeStatusRead((n + 1) * tickIntervalMs);
        commThread->enqueueCommandInfoRead(nullptr, RegisterMap::StatusRead.address,
                                           RegisterMap::StatusRead.count);
    }
    if (chartReadTicks > n)
        chartReadTicks = 0;
}
