/*
 * Turns the link settings into the names used in messages and into a ConnectionDescription. A zero
 * timeout falls back to the RTU or TCP connection default.
 */
#include "linksettings.h"

#include "connectparam.h"

bool LinkSettings::setHostPort(const QString &text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    host = colon < 0 ? text : text.left(colon);
    if (colon < 0)
        return !host.isEmpty();
    bool ok = false;
    const int value = text.mid(colon + 1).toInt(&ok);
    if (!ok || value < 1 || value > 65535 || host.isEmpty())
        return false;
    port = value;
    return true;
}

int LinkSettings::effectiveTimeoutMs() const
{
    if (timeoutMs > 0)
        return timeoutMs;
    // Every kind other than Serial, Gateway and None included, takes the TCP default.
    return kind == Serial ? RTUConnectParam().timeout : TCPConnectParam().timeout;
}

QString LinkSettings::endpoint() const
{
    if (kind == Serial)
        return device;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString LinkSettings::where() const
{
    switch (kind) {
    case Serial:
        return QStringLiteral("at %1 baud on %2").arg(baud).arg(device);
    case Gateway:
        return QStringLiteral("behind the gateway %1").arg(endpoint());
    default:
        return QStringLiteral("at %1").arg(endpoint());
    }
}

ConnectionDescription LinkSettings::description(int unit) const
{
    ConnectionDescription description;
    switch (kind) {
    case Serial:
        description.kind = TYPE_MODBUS_RTU;
        break;
    case Tcp:
        description.kind = TYPE_MODBUS_TCP;
        break;
    case Gateway:
        description.kind = TYPE_PASS_THROUGH_TCP;
        break;
    case None:
        break;
    }
    // All fields are copied whatever the kind; with None, kind keeps ConnectionDescription's own
    // default.
    description.deviceId = unit;
    description.portName = device;
    description.baudRate = baud;
    description.parity = parity;
    description.dataBits = dataBits;
    description.stopBits = stopBits;
    description.host = host;
    description.port = port;
    description.timeoutMs = effectiveTimeoutMs();
    return description;
}
