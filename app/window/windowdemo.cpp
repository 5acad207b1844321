#include "axocontrolwindow.h"
#include "axodemothread.h"
#include "ui_axocontrolwindow.h"

// The demo of the "Advanced" tab: the jaws run to the ends of the stroke and
// back until stopped. The demo thread only paces; the moves are queued here,
// and every move counts one stroke for the product's run count.

void AXOControlWindow::setUpDemo()
{
    demoThread = new AXODemoThread;
    connect(demoThread, &QThread::started, this, &AXOControlWindow::demoStarted);
    connect(demoThread, &QThread::finished, this, &AXOControlWindow::demoFinished);
    connect(demoThread, &AXODemoThread::demoBackSignal, this, &AXOControlWindow::demoBack);
    connect(demoThread, &AXODemoThread::demoForwardSignal, this, &AXOControlWindow::demoForward);
}

void AXOControlWindow::on_btnDemoRun_clicked()
{
    if (ui->btnDemoRun->text() == tr("Run")) {
        demoThread->setForwardWait(ui->sBoxDemoForwardWait->value());
        demoThread->setBackWait(ui->sBoxDemoBackWait->value());
        demoThread->start();
        ui->btnDemoRun->setText(tr("Stop"));
    } else {
        demoThread->requestStop();
        ui->btnDemoRun->setText(tr("Run"));
    }
}

void AXOControlWindow::on_checkBoxRecordData_stateChanged(int) { }

void AXOControlWindow::setDemoControlsEnabled(bool enabled)
{
    ui->sBoxDemoForwardWait->setEnabled(enabled);
    ui->sBoxDemoBackWait->setEnabled(enabled);
    ui->checkBoxRecordData->setEnabled(enabled);
}

void AXOControlWindow::demoStarted()
{
    setDemoControlsEnabled(false);
}

void AXOControlWindow::demoFinished()
{
    setDemoControlsEnabled(true);
    flushRunCount(productIdOfDrive());
}

void AXOControlWindow::demoForward()
{
    on_btnJogForward_clicked();
    ++demoMoveCount;
}

void AXOControlWindow::demoBack()
{
    on_btnJogBack_clicked();
    ++demoMoveCount;
}

bool AXOControlWindow::isDemoRunning() const
{
    return demoThread && demoThread->isRunning();
}

void AXOControlWindow::stopDemo()
{
    if (demoThread)
        demoThread->requestStop();
}

// At close: the last strokes reach the database before the program ends.
void AXOControlWindow::endDemo()
{
    if (!demoThread)
        return;
    if (demoThread->isRunning()) {
        demoThread->requestStop();
        demoThread->wait();
    }
    flushRunCount(productIdOfDrive());
}
