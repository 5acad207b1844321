#include "systempanel.h"

#include "appsettings.h"
#include "communicationthread.h"
#include "customdoubleclicklineedit.h"
#include "framelessmessagebox.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

#include <QStatusBar>
#include <QTimer>

#include <iterator>

// The administrator lock of the digital I/O codes and the system commands.
//
// The unlock and restore boxes are handed the settings' administrator
// password record, read afresh for every box, and check the entry against it;
// the calibrate box has no reference of its own and checks the entry through
// the verifier the program installs on the kit's message box, which compares
// with the same record.

SystemPanel::SystemPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                         CommunicationThread *commThread)
    : QObject(window)
    , ui(ui)
    , window(window)
    , statusBar(statusBar)
    , commThread(commThread)
{
    // The digital I/O fields stay locked until the administrator password is given.
    for (QWidget *group : { ui->groupBoxDI, ui->groupBoxDO }) {
        for (CustomDoubleClickLineEdit *edit : group->findChildren<CustomDoubleClickLineEdit *>())
            edit->setClickable(false);
    }
}

void SystemPanel::setConnected(bool connected)
{
    if (connected)
        queueConnectReads();
    else
        forgetReread();
}

void SystemPanel::queueConnectReads()
{
    for (const RegisterMap::Block &block : RegisterMap::ConnectReads)
        commThread->enqueueCommandInfoRead(nullptr, block.address, block.count);
}

int SystemPanel::askAdminPassword(const QString &text, const QString &informativeText, bool withReference)
{
    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Warning"));
    box.setText(text);
    box.setInformativeText(informativeText);
    box.setEncryptionMode(true);
    if (withReference)
        box.setPassword(AppSettings::instance()->adminPasswordRecord());
    return box.exec();
}

void SystemPanel::showPasswordError()
{
    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(tr("Error"));
    box.setText(tr("Password Error"));
    box.setInformativeText(tr("Please try again!"));
    box.exec();
}

void SystemPanel::settingsTabDoubleClicked(int index)
{
    if (adminUnlocked != 0 || index != ui->tabWidgetSettings->indexOf(ui->tabDigitalIO))
        return;
    const int result = askAdminPassword(tr("Administrator privileges required"),
                                        tr("Please enter the administrator password."), true);
    if (result == QMessageBox::Yes)
        unlockDigitalIo();
    else if (result == QMessageBox::Abort)
        showPasswordError();
}

void SystemPanel::unlockDigitalIo()
{
    adminUnlocked = 1;
    for (QWidget *group : { ui->groupBoxDI, ui->groupBoxDO }) {
        for (CustomDoubleClickLineEdit *edit : group->findChildren<CustomDoubleClickLineEdit *>())
            edit->setClickable(true);
    }
}

bool SystemPanel::restart()
{
    if (!commThread->communicationStatus())
        return false;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::Restart, { 1 });
    rereadDriveAfter(restartSettleMs, tr("The drive is restarting; its values are read again in a moment."),
                     tr("The pages show the drive's values after the restart."));
    return true;
}

// After a restart, a restore or a calibration the drive holds other values
// than the pages show (unsaved values dropped, factory values loaded, the
// drive disabled): read every region again, as a connect does. A restarting
// drive does not answer for a while, so the status reads pause until then;
// should it still be silent, the failed read ends the connection the usual way.
void SystemPanel::rereadDriveAfter(int settleMs, const QString &waiting, const QString &done)
{
    statusBar->showMessage(waiting);
    driveSettling = true;
    QTimer::singleShot(settleMs, this, [this, done] {
        driveSettling = false;
        if (!commThread->communicationStatus())
            return;
        rereadDoneMessage = done;
        queueConnectReads();
    });
}

bool SystemPanel::rereadArrived(int region)
{
    const int lastRegion = RegisterMap::regionOf(std::end(RegisterMap::ConnectReads)[-1].address);
    if (region != lastRegion || rereadDoneMessage.isEmpty())
        return false;
    statusBar->showMessage(rereadDoneMessage, 5000);
    rereadDoneMessage.clear();
    return true;
}

bool SystemPanel::calibrate()
{
    const int result
        = askAdminPassword(tr("Product software calibration"), tr("Are you sure to calibrate now?"), false);
    if (result == QMessageBox::Yes && commThread->communicationStatus()) {
        commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::Calibrate, 1);
        rereadDriveAfter(0, tr("The drive is calibrating; its values are read again."),
                         tr("The pages show the drive's values after the calibration."));
        return true;
    }
    if (result == QMessageBox::Abort)
        showPasswordError();
    return false;
}

bool SystemPanel::restore()
{
    const int result
        = askAdminPassword(tr("Restore factory settings"), tr("Are you sure to restore now?"), true);
    if (result == QMessageBox::Yes && commThread->communicationStatus()) {
        commThread->enqueueCommandInfoWrite(nullptr, RegisterMap::RestoreFactory, 1);
        rereadDriveAfter(0, tr("The drive is loading its factory settings; its values are read again."),
                         tr("The pages show the drive's factory settings."));
        return true;
    }
    if (result == QMessageBox::Abort)
        showPasswordError();
    return false;
}
