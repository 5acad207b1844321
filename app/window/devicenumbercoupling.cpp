#include "devicenumbercoupling.h"

#include <QSpinBox>

void coupleDeviceNumber(QSpinBox *deviceId, QSpinBox *deviceNum)
{
    QObject::connect(deviceId, &QSpinBox::textChanged, deviceNum, [deviceNum](const QString &text) {
        if (text.toInt() == 0)
            deviceNum->setValue(1);
    });
    QObject::connect(deviceNum, &QSpinBox::textChanged, deviceNum, [deviceId, deviceNum] {
        if (deviceId->value() == 0)
            deviceNum->setValue(1);
    });
}
