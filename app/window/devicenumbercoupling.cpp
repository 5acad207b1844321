#include "devicenumbercoupling.h"

#include <QSpinBox>

void coupleDeviceNumber(QSpinBox *deviceId, QSpinBox *deviceNum)
{
    // Only a typed 0 counts: the empty text of a box being cleared to type a
    // new ID would otherwise reset the Device Num on the way.
    QObject::connect(deviceId, &QSpinBox::textChanged, deviceNum, [deviceNum](const QString &text) {
        bool isNumber = false;
        if (text.trimmed().toInt(&isNumber) == 0 && isNumber)
            deviceNum->setValue(1);
    });
    QObject::connect(deviceNum, &QSpinBox::textChanged, deviceNum, [deviceId, deviceNum] {
        if (deviceId->value() == 0)
            deviceNum->setValue(1);
    });
}
