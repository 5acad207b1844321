/*
 * Serial settings page: the constructor builds the form and a port list owned by the frame,
 * refreshPortList feeds that list's ports into the port combo, and each text change looks the
 * combo's text up among its items to show that port's description.
 */
#include "axoframemodbusrtusettings.h"

#include "devicenumbercoupling.h"
#include "serialportbox.h"
#include "serialportlist.h"
#include "ui_axoframemodbusrtusettings.h"

AXOFrameModbusRTUSettings::AXOFrameModbusRTUSettings(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::AXOFrameModbusRTUSettings)
    , portList(new Platform::SerialPortList(this))
{
    ui->setupUi(this);
    coupleDeviceNumber(ui->sBoxDeviceID, ui->sBoxDeviceNum);
    Platform::allowTypedPortPath(ui->cBoxRtuName);
}

AXOFrameModbusRTUSettings::~AXOFrameModbusRTUSettings()
{
    delete ui;
}

void AXOFrameModbusRTUSettings::refreshPortList()
{
    Platform::refreshPortBox(ui->cBoxRtuName, portList->ports());
}

void AXOFrameModbusRTUSettings::retranslate()
{
    ui->retranslateUi(this);
}

// Only an exact, case-sensitive match of an item counts, and that item's data is the text put in
// the info label.
void AXOFrameModbusRTUSettings::on_cBoxRtuName_currentTextChanged(const QString &)
{
    // A typed path that names no listed port has no description.
    const int index = ui->cBoxRtuName->findText(ui->cBoxRtuName->currentText(),
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->labelPortInfo->setText(index < 0 ? QString() : ui->cBoxRtuName->itemData(index).toString());
}
