/*
 * TCP settings page: the constructor builds the form, limits the server address combo to texts
 * addressPattern can match, and couples the two device number boxes; retranslate refreshes the
 * form's texts.
 */
#include "axoframemodbustcpsettings.h"

#include "devicenumbercoupling.h"
#include "ui_axoframemodbustcpsettings.h"

#include <QRegExp>
#include <QRegExpValidator>

AXOFrameModbusTCPSettings::AXOFrameModbusTCPSettings(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::AXOFrameModbusTCPSettings)
{
    ui->setupUi(this);
    ui->cBoxServerIP->setValidator(new QRegExpValidator(QRegExp(addressPattern()), this));
    coupleDeviceNumber(ui->sBoxDeviceID, ui->sBoxDeviceNum);
}

AXOFrameModbusTCPSettings::~AXOFrameModbusTCPSettings()
{
    delete ui;
}

QString AXOFrameModbusTCPSettings::addressPattern()
{
    // Each octet tries 250-255, 200-249, 100-199, 10-99 and then a single digit, so 255 matches
    // while 256 or 01 do not; the escaped dot matches only a dot.
    return QStringLiteral("((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}"
                          "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])");
}

void AXOFrameModbusTCPSettings::retranslate()
{
    ui->retranslateUi(this);
}
