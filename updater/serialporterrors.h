#pragma once

#include "flashgate_global.h"

#include <QSerialPort>
#include <QString>

// What the operator reads when the boot loader's serial port fails: the one
// place for these texts (they are not translated).
FLASHGATE_EXPORT QString serialPortErrorText(QSerialPort::SerialPortError error);
