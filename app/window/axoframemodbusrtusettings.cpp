#include "axoframemodbusrtusettings.h"

#include "devicenumbercoupling.h"
#include "ui_axoframemodbusrtusettings.h"

#include <QMap>
#include <QSerialPortInfo>

AXOFrameModbusRTUSettings::AXOFrameModbusRTUSettings(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::AXOFrameModbusRTUSettings)
{
    ui->setupUi(this);
    coupleDeviceNumber(ui->sBoxDeviceID, ui->sBoxDeviceNum);
}

AXOFrameModbusRTUSettings::~AXOFrameModbusRTUSettings()
{
    delete ui;
}

void AXOFrameModbusRTUSettings::refreshPortList()
{
    QMap<QString, QString> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.insert(info.portName(), info.description());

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
    box->clear();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        box->addItem(it.key(), it.value());
}

void AXOFrameModbusRTUSettings::retranslate()
{
    ui->retranslateUi(this);
}

void AXOFrameModbusRTUSettings::on_cBoxRtuName_currentTextChanged(const QString &)
{
    ui->labelPortInfo->setText(ui->cBoxRtuName->currentData().toString());
}
