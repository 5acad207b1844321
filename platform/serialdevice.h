#pragma once

#include <QString>

namespace Platform {

// The path the operating system opens a serial port by, from the port name
// the operator picked ("COM3", "ttyUSB0"). An empty name stays empty.
QString serialDevicePath(const QString &portName);

} // namespace Platform
