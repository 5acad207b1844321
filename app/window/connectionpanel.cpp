/*
 * Runs the connection controls of the main window: the mode combo picks which settings page the
 * stacked widget shows, "Connect" checks that page, hands a ConnectionDescription to the
 * communication thread and starts it, and "Disconnect" asks the thread to stop. Each press stores
 * the target, the mode and two flags. connectFailed, showConnected, showDisconnected and
 * reportLoss later read these to word the status bar. The lamp statusBoxConnect is the panel's
 * record of whether a link is shown, and both connectOrDisconnect and connectToScanned branch on
 * it. The bus scan dialog is made once and fills the same forms before pressing Connect in code.
 */
#include "connectionpanel.h"

#include "axoframemodbusrtusettings.h"
#include "axoframemodbustcpsettings.h"
#include "busscandialog.h"
#include "communicationthread.h"
#include "connectiondescription.h"
#include "controlpanellogic.h"
#include "framelessmessagebox.h"
#include "linksettings.h"
#include "serialaccess.h"
#include "serialdevice.h"
#include "ui_axocontrolwindow.h"
#include "ui_axoframemodbusrtusettings.h"
#include "ui_axoframemodbustcpsettings.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>

// Only warnings and above are on by default, so the qCDebug lines below stay silent until this
// category is enabled.
Q_LOGGING_CATEGORY(lcPanel, "clampdesk.window.connection", QtWarningMsg)

namespace {

// These are the item data of the mode combo. CAN is stored as 3 and has no entry here, so every
// switch in this file sends it to its default branch.
enum ConnectMode
{
    ModeRTU = 0,
    ModeTCP = 1,
    ModePassThrough = 2,
};

// Turns combo data into the link kind the scan dialog uses. Any value other than TCP or
// pass-through, CAN's 3 included, counts as serial.
LinkSettings::Kind kindOfMode(unsigned mode)
{
    switch (mode) {
    case ModeTCP:
        return LinkSettings::Tcp;
    case ModePassThrough:
        return LinkSettings::Gateway;
    default:
        return LinkSettings::Serial;
    }
}

// The reverse of kindOfMode for the three kinds. It picks the combo entry for a drive the scan
// found.
unsigned modeOfKind(LinkSettings::Kind kind)
{
    return kind == LinkSettings::Tcp ? ModeTCP : kind == LinkSettings::Gateway ? ModePassThrough : ModeRTU;
}

// Only combo and spin boxes are locked or freed, found at any depth under the frame; other
// children keep their state.
void setSettingsEnabled(QWidget *frame, bool enabled)
{
    for (QComboBox *box : frame->findChildren<QComboBox *>())
        box->setEnabled(enabled);
    for (QSpinBox *box : frame->findChildren<QSpinBox *>())
        box->setEnabled(enabled);
}

} // namespace

ConnectionPanel::ConnectionPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                                 CommunicationThread *commThread)
    : QObject(window)
    , ui(ui)
    , window(window)
    , statusBar(statusBar)
    , commThread(commThread)
    , rtuSettingsFrame(new AXOFrameModbusRTUSettings)
    , tcpSettingsFrame(new AXOFrameModbusTCPSettings)
{
    // The stacked widget holds both pages for the panel's whole life; showModePage only switches
    // which one is current.
    ui->sWidgetConnectSettings->addWidget(rtuSettingsFrame);
    ui->sWidgetConnectSettings->addWidget(tcpSettingsFrame);

    {
        // The window hands the mode's changes over once this panel exists.
        const QSignalBlocker quiet(ui->cBoxConnectMode);
        // The switches compare the item data, not the row, with ConnectMode.
        ui->cBoxConnectMode->addItem(QStringLiteral("Modbus RTU"), 0);
        ui->cBoxConnectMode->addItem(QStringLiteral("Modbus TCP"), 1);
        ui->cBoxConnectMode->addItem(QStringLiteral("Pass Through TCP"), 2);
        ui->cBoxConnectMode->addItem(QStringLiteral("CAN"), 3);
    }
    // Signals were blocked while the combo was filled, so the first page is chosen here by hand.
    showModePage(ui->cBoxConnectMode->currentIndex());

    QComboBox *parity = rtuSettingsFrame->form()->cBoxParity;
    // The data stays untranslated; only its first letter becomes the line's parity, so translating
    // the shown text cannot change what is sent.
    parity->addItem(tr("None"), QStringLiteral("None"));
    parity->addItem(tr("Odd"), QStringLiteral("Odd"));
    parity->addItem(tr("Even"), QStringLiteral("Even"));
    parity->setCurrentIndex(0);

    QObject::connect(ui->btnFindDrives, &QAbstractButton::clicked, this, &ConnectionPanel::openBusScan);
}

void ConnectionPanel::showModePage(int index)
{
    // index is a combo row, and its item data picks the page. CAN (3) falls to default and leaves
    // the current page as it was.
    switch (ui->cBoxConnectMode->itemData(index, Qt::UserRole).toUInt()) {
    case ModeRTU:
        ui->sWidgetConnectSettings->setCurrentWidget(rtuSettingsFrame);
        break;
    case ModeTCP:
    case ModePassThrough:
        ui->sWidgetConnectSettings->setCurrentWidget(tcpSettingsFrame);
        break;
    default:
        break;
    }
}

void ConnectionPanel::connectOrDisconnect()
{
    // What the panel shows decides: only a press on "Disconnect" ends the
    // connection. The worker may already be connected while the button still
    // reads "Connect"; a second press on it then must not disconnect.
    if (ui->statusBoxConnect->isChecked()) {
        // Marks this end as the operator's, so reportLoss stays silent about it.
        disconnectRequested = true;
        commThread->stopThread();
        return;
    }
    // Still connecting, connected but not shown yet, or a lost connection
    // still winding down: the worker may be using the connection object,
    // which preparing could replace.
    if (commThread->isRunning()) {
        // Nothing is prepared or started; the operator presses again once the thread has ended.
        statusBar->showMessage(tr("Busy with the previous connection, please wait a moment."), 3000);
        return;
    }

    bool ready = false;
    // The mode combo stays editable while connecting; a failure reports the mode pressed.
    connectMode = ui->cBoxConnectMode->currentData(Qt::UserRole).toUInt();
    switch (connectMode) {
    case ModeRTU:
        ready = prepareModbusRTU();
        break;
    case ModeTCP:
        ready = prepareModbusTCP();
        break;
    case ModePassThrough:
        ready = preparePassThroughTCP();
        break;
    default:
        statusBar->showMessage(tr(
            "The CAN connection is not supported here; choose Modbus RTU, Modbus TCP or Pass Through TCP."));
        // Returns before the flags are reset, so a CAN press changes no state.
        return;
    }
    // A failed preparation has already shown its own message box or status text.
    if (!ready)
        return;
    // Both flags start fresh for each connection. reportLoss uses replySinceConnect to tell a
    // drive that never answered from one lost later.
    disconnectRequested = false;
    replySinceConnect = false;
    statusBar->showMessage(tr("Connecting to %1 ...").arg(connectTarget));
    qCDebug(lcPanel) << "connecting to" << connectTarget;
    commThread->start(QThread::InheritPriority);
}

bool ConnectionPanel::prepareModbusRTU()
{
    // Trimming makes a name of only spaces count as empty.
    const QString port = rtuSettingsFrame->form()->cBoxRtuName->currentText().trimmed();
    if (port.isEmpty()) {
        FramelessMessageBox box(window);
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(tr("Warning"));
        box.setText(tr("The device port cannot be empty"));
        box.setInformativeText(tr("Please choice the device port!"));
        box.exec();
        return false;
    }
    const Ui::AXOFrameModbusRTUSettings *form = rtuSettingsFrame->form();
    // true marks a serial line, where unit 255 is refused.
    if (!checkUnits(form->sBoxDeviceID->value(), form->sBoxDeviceNum->value(), true))
        return false;
    ConnectionDescription description;
    description.kind = TYPE_MODBUS_RTU;
    description.portName = Platform::serialDevicePath(port);
    description.baudRate = form->cBoxBaud->currentText().toInt(nullptr, 10);
    const QString parity = form->cBoxParity->currentData(Qt::UserRole).toString();
    // Parity is one character taken from the item data, and empty data falls back to 'N'.
    description.parity = parity.isEmpty() ? QLatin1Char('N') : parity.at(0);
    description.dataBits = form->cBoxDataBits->currentText().toInt();
    description.stopBits = form->cBoxStopBits->currentText().toInt();
    description.deviceId = form->sBoxDeviceID->value();
    description.deviceNum = form->sBoxDeviceNum->value();
    return installConnection(description);
}

namespace {

// Refuses anything that is not a dotted decimal address, so a host name never gets through, and
// shows the warning box before returning false.
bool checkServerAddress(QWidget *parent, const QString &text)
{
    if (ControlPanelLogic::isServerAddress(text))
        return true;
    FramelessMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(ConnectionPanel::tr("Warning"));
    box.setText(ConnectionPanel::tr("IP address error"));
    box.setInformativeText(ConnectionPanel::tr("Please confirm IP address correctly!"));
    box.exec();
    return false;
}

// Modbus TCP and pass-through take the same fields from the TCP page.
ConnectionDescription tcpDescription(const Ui::AXOFrameModbusTCPSettings *form, CommunicationType kind)
{
    ConnectionDescription description;
    description.kind = kind;
    description.host = form->cBoxServerIP->currentText();
    description.port = form->sBoxPort->value();
    description.deviceId = form->sBoxDeviceID->value();
    description.deviceNum = form->sBoxDeviceNum->value();
    description.timeoutMs = form->sBoxTimeout->value();
    return description;
}

} // namespace

bool ConnectionPanel::prepareModbusTCP()
{
    const Ui::AXOFrameModbusTCPSettings *form = tcpSettingsFrame->form();
    // The address is checked first, so at most one warning box appears. false lets TCP-style links
    // also reach unit 255.
    if (!checkServerAddress(window, form->cBoxServerIP->currentText())
        || !checkUnits(form->sBoxDeviceID->value(), form->sBoxDeviceNum->value(), false))
        return false;
    return installConnection(tcpDescription(form, TYPE_MODBUS_TCP));
}

bool ConnectionPanel::preparePassThroughTCP()
{
    const Ui::AXOFrameModbusTCPSettings *form = tcpSettingsFrame->form();
    // These are the same checks as for Modbus TCP; only the kind handed on differs.
    if (!checkServerAddress(window, form->cBoxServerIP->currentText())
        || !checkUnits(form->sBoxDeviceID->value(), form->sBoxDeviceNum->value(), false))
        return false;
    return installConnection(tcpDescription(form, TYPE_PASS_THROUGH_TCP));
}

// The thread builds the transport, or keeps the one it holds when it is of
// the same kind, so that settings the form has no field for stay as they were.
bool ConnectionPanel::installConnection(const ConnectionDescription &description)
{
    QString why;
    // On refusal the thread fills why, which the status bar shows in full.
    if (!commThread->installConnection(description, &why)) {
        qCWarning(lcPanel).noquote() << "connection refused:" << why;
        statusBar->showMessage(tr("The connection settings cannot be used: %1").arg(why));
        return false;
    }
    // The target is set only when the thread accepts, so a refused attempt leaves the previous
    // target for later messages.
    connectTarget = description.target();
    return true;
}

// Writes go to every unit from the Device ID on; a unit the connection
// cannot address would fail the first write to it and drop the connection.
bool ConnectionPanel::checkUnits(int deviceId, int deviceNum, bool serialLine)
{
    // For Device ID 246 with Device Num 3, the units are 246, 247 and 248. The loop returns 248 on
    // any line, because 255 is the only extra unit TCP allows.
    const int unit = ControlPanelLogic::firstUnaddressableUnit(deviceId, deviceNum, serialLine);
    if (unit < 0)
        return true;
    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Warning"));
    box.setText(tr("Device ID %1 with Device Num %2 reaches unit %3, which this connection cannot address")
                    .arg(deviceId)
                    .arg(deviceNum)
                    .arg(unit));
    // The hint names the range of the line in use, matching the serialLine rule above.
    box.setInformativeText(
        serialLine ? tr("A serial line addresses units 0 to 247. Lower the Device ID or the Device Num.")
                   : tr("Modbus TCP and Pass Through TCP address units 0 to 247 and 255. Lower the "
                        "Device ID or the Device Num."));
    box.exec();
    return false;
}

void ConnectionPanel::connectFailed()
{
    QString why;
    // A serial failure is split three ways: no such port, a reason from serialAccessAdvice, or a
    // generic "in use" text.
    if (connectMode == ModeRTU) {
#ifdef Q_OS_WIN
        // On Windows the port is never treated as missing, so the reason comes from the advice or
        // the generic text.
        const bool missing = false;
#else
        // On other systems the target is a device path, which is looked up in the file system.
        const bool missing = !QFileInfo::exists(connectTarget);
#endif
        // Advice is asked for only when the port exists. Empty advice falls through to the generic
        // text.
        const QString advice = missing ? QString() : Platform::serialAccessAdvice(connectTarget);
        if (missing)
            why = tr("Could not open %1: there is no such serial port.").arg(connectTarget);
        else if (!advice.isEmpty())
            why = advice;
        else
            why = tr("Could not open %1: the port is in use by another program or not accessible.")
                      .arg(connectTarget);
    } else {
        // Every non-serial mode gets this same host message.
        why = tr("Could not connect to %1: the host is unreachable or nothing listens on that port.")
                  .arg(connectTarget);
    }
    qCDebug(lcPanel).noquote() << "connect failed:" << connectTarget;
    statusBar->showMessage(why);
}

void ConnectionPanel::showConnected()
{
    statusBar->showMessage(tr("Connected to %1.").arg(connectTarget), 5000);
    // Locking the mode and both pages keeps the shown settings matching the live link. The checked
    // lamp is what makes the next press disconnect.
    ui->cBoxConnectMode->setEnabled(false);
    setSettingsEnabled(rtuSettingsFrame, false);
    setSettingsEnabled(tcpSettingsFrame, false);
    ui->btnConnect->setText(tr("Disconnect"));
    ui->statusBoxConnect->setChecked(true);
}

bool ConnectionPanel::showDisconnected()
{
    // The lamp is read before it is cleared, so only the first call after a shown connection
    // returns true.
    const bool wasConnected = ui->statusBoxConnect->isChecked();
    ui->cBoxConnectMode->setEnabled(true);
    setSettingsEnabled(rtuSettingsFrame, true);
    setSettingsEnabled(tcpSettingsFrame, true);
    ui->btnConnect->setText(tr("Connect"));
    ui->statusBoxConnect->setChecked(false);
    return wasConnected;
}

QString ConnectionPanel::reportLoss()
{
    // A stop the operator asked for is silent and yields an empty text.
    if (disconnectRequested)
        return QString();
    // replySinceConnect is set through replyArrived. Before any reply, the message points at the
    // device ID and the line settings instead.
    const QString why = replySinceConnect
        ? tr("The connection to the drive was lost; reconnect when it is back.")
        : tr("The drive at %1 did not answer; check the device ID and the line settings.").arg(connectTarget);
    qCDebug(lcPanel).noquote() << "connection lost:" << connectTarget;
    statusBar->showMessage(why);
    return why;
}

void ConnectionPanel::refreshPortList()
{
    // Ports are listed again only while the RTU page is visible.
    if (ui->sWidgetConnectSettings->currentWidget() == rtuSettingsFrame)
        rtuSettingsFrame->refreshPortList();
}

void ConnectionPanel::retranslate()
{
    rtuSettingsFrame->retranslate();
    tcpSettingsFrame->retranslate();
    QComboBox *parity = rtuSettingsFrame->form()->cBoxParity;
    // Parity texts are reset by position while their data stays untranslated. The loop stops at
    // the shorter of the two lists.
    const QStringList parities = { tr("None"), tr("Odd"), tr("Even") };
    for (int i = 0; i < parities.size() && i < parity->count(); ++i)
        parity->setItemText(i, parities.at(i));
    // The button text follows the thread's communicationStatus rather than the lamp.
    ui->btnConnect->setText(commThread->communicationStatus() ? tr("Disconnect") : tr("Connect"));
}

LinkSettings ConnectionPanel::shownLine() const
{
    // Both pages are read whatever the mode, so the scan dialog gets serial and TCP fields
    // together. Only kind comes from the combo.
    LinkSettings line;
    const Ui::AXOFrameModbusRTUSettings *rtu = rtuSettingsFrame->form();
    const Ui::AXOFrameModbusTCPSettings *tcp = tcpSettingsFrame->form();
    line.kind = kindOfMode(ui->cBoxConnectMode->currentData(Qt::UserRole).toUInt());
    const QString port = rtu->cBoxRtuName->currentText().trimmed();
    // An empty port gives an empty device rather than a converted path.
    line.device = port.isEmpty() ? QString() : Platform::serialDevicePath(port);
    line.baud = rtu->cBoxBaud->currentText().toInt();
    const QString parity = rtu->cBoxParity->currentData(Qt::UserRole).toString();
    line.parity = parity.isEmpty() ? QLatin1Char('N') : parity.at(0);
    line.dataBits = rtu->cBoxDataBits->currentText().toInt();
    line.stopBits = rtu->cBoxStopBits->currentText().toInt();
    line.host = tcp->cBoxServerIP->currentText().trimmed();
    line.port = tcp->sBoxPort->value();
    return line;
}

void ConnectionPanel::openBusScan()
{
    // Made on first use with the window as parent and kept afterwards, so its rows survive between
    // openings; it is non-modal.
    if (!scanDialog) {
        scanDialog = new BusScanDialog(window);
        scanDialog->setModal(false);
        QObject::connect(scanDialog, &BusScanDialog::driveChosen, this, &ConnectionPanel::connectToScanned);
    }
    // Prefilled on every opening with what the forms show now.
    scanDialog->prefill(shownLine());
    scanDialog->show();
    scanDialog->raise();
    scanDialog->activateWindow();
}

void ConnectionPanel::connectToScanned(const LinkSettings &line, int unit)
{
    // These are the same guards as connectOrDisconnect, so the forms are never changed under a
    // live or winding-down connection.
    if (ui->statusBoxConnect->isChecked() || commThread->isRunning()) {
        statusBar->showMessage(tr("Disconnect first to connect to the drive at unit %1.").arg(unit), 5000);
        return;
    }
    const unsigned mode = modeOfKind(line.kind);
    ui->cBoxConnectMode->setCurrentIndex(ui->cBoxConnectMode->findData(mode));
    if (mode == ModeRTU) {
        Ui::AXOFrameModbusRTUSettings *rtu = rtuSettingsFrame->form();
        // A line found by its by-id name or a pseudo-terminal may not be listed.
        if (rtu->cBoxRtuName->findText(line.device) < 0)
            rtu->cBoxRtuName->addItem(line.device);
        // The Device ID becomes the scanned unit while Device Num keeps its value.
        rtu->cBoxRtuName->setCurrentText(line.device);
        rtu->cBoxBaud->setCurrentText(QString::number(line.baud));
        rtu->sBoxDeviceID->setValue(unit);
    } else {
        Ui::AXOFrameModbusTCPSettings *tcp = tcpSettingsFrame->form();
        tcp->cBoxServerIP->setCurrentText(line.host);
        tcp->sBoxPort->setValue(line.port);
        tcp->sBoxDeviceID->setValue(unit);
    }
    // With the lamp unchecked and the thread idle, this press takes the connect path and runs all
    // its checks.
    connectOrDisconnect();
}
