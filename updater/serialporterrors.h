#pragma once

#include "flashgate_global.h"

#include <QSerialPort>
#include <QString>

// What the operator reads when the boot loader's serial port fails, in the
// language of the program: the one place for these texts.
FLASHGATE_EXPORT QString serialPortErrorText(QSerialPort::SerialPortError error);
