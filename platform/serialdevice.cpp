/*
 * Maps an operator-picked port name to the device path the operating system opens; an empty name
 * yields an empty path on every platform.
 */
#include "serialdevice.h"

#include <QSerialPortInfo>

namespace Platform {

QString serialDevicePath(const QString &portName)
{
    if (portName.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    // The device namespace prefix also reaches COM10 and above.
    if (portName.startsWith(QLatin1String("\\\\.\\")))
        return portName;
    return QStringLiteral("\\\\.\\") + portName;
#else
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    // Qt's own lookup wins, and /dev/ plus the name is the fallback when Qt does not know the
    // port.
    const QSerialPortInfo info(portName);
    if (!info.isNull() && !info.systemLocation().isEmpty())
        return info.systemLocation();
    return QStringLiteral("/dev/") + portName;
#endif
}

} // namespace Platform
