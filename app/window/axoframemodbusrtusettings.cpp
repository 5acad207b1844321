#include "axoframemodbusrtusettings.h"

#include "devicenumbercoupling.h"
#include "serialportlist.h"
#include "ui_axoframemodbusrtusettings.h"

#include <QMap>

AXOFrameModbusRTUSettings::AXOFrameModbusRTUSettings(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::AXOFrameModbusRTUSettings)
    , portList(new Platform::SerialPortList(this))
{
    ui->setupUi(this);
    coupleDeviceNumber(ui->sBoxDeviceID, ui->sBoxDeviceNum);
#ifndef Q_OS_WIN
    // Pseudo-terminals and /dev/serial/by-* links are not enumerated; the
    // operator may type such a path.
    ui->cBoxRtuName->setEditable(true);
    ui->cBoxRtuName->setInsertPolicy(QComboBox::NoInsert);
#endif
}

AXOFrameModbusRTUSettings::~AXOFrameModbusRTUSettings()
{
    delete ui;
}

void AXOFrameModbusRTUSettings::refreshPortList()
{
    const QMap<QString, QString> ports = portList->ports();

    QComboBox *box = ui->cBoxRtuName;
    if (ports.size() == box->count()) {
        bool changed = false;
        for (auto it = ports.cbegin(); it != ports.cend() && !changed; ++it) {
            const int index = box->findText(it.key(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            changed = index < 0 || box->itemData(index).toString() != it.value();
        }
        if (!changed)
            return;
    }
    // A typed device path outlives the change of the list.
    const QString typed
        = box->isEditable() && box->findText(box->currentText()) < 0 ? box->currentText() : QString();
    box->clear();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        box->addItem(it.key(), it.value());
    if (!typed.isEmpty())
        box->setEditText(typed);
}

void AXOFrameModbusRTUSettings::retranslate()
{
    ui->retranslateUi(this);
}

void AXOFrameModbusRTUSettings::on_cBoxRtuName_currentTextChanged(const QString &)
{
    // A typed path that names no listed port has no description.
    const int index = ui->cBoxRtuName->findText(ui->cBoxRtuName->currentText(),
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->labelPortInfo->setText(index < 0 ? QString() : ui->cBoxRtuName->itemData(index).toString());
}
