#include "linksettings.h"

#include "modbusrtu.h"
#include "modbustcp.h"
#include "passthroughtcpclient.h"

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

std::unique_ptr<Wirehub> LinkSettings::createConnection(int unit) const
{
    switch (kind) {
    case Serial: {
        auto connection = std::make_unique<ModbusRTU>();
        RTUConnectParam *param = connection->getConnectParam();
        param->deviceId = unit;
        param->portName = device;
        param->baudRate = baud;
        param->parity = parity;
        param->dataBits = dataBits;
        param->stopBits = stopBits;
        param->timeout = effectiveTimeoutMs();
        return connection;
    }
    case Tcp: {
        auto connection = std::make_unique<ModbusTCP>();
        TCPConnectParam *param = connection->getConnectParam();
        param->deviceId = unit;
        param->ip = host;
        param->port = port;
        param->timeout = effectiveTimeoutMs();
        return connection;
    }
    case Gateway: {
        auto connection = std::make_unique<PassThroughTCPClient>();
        PassThroughTCPConnectParam *param = connection->getConnectParam();
        param->deviceId = unit;
        param->ip = host;
        param->port = port;
        param->timeout = effectiveTimeoutMs();
        return connection;
    }
    case None:
        break;
    }
    return nullptr;
}
