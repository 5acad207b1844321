/*
 * Checks a ConnectionDescription and turns it into a working connection. problem() runs through
 * the fields the chosen kind uses and returns the first reason it finds, or an empty string.
 * createConnection() builds the transport class for the kind and passes it to applyTo(). applyTo()
 * copies the values into the connection's own parameter record through the fill helpers. Both of
 * them check problem() first, so a description with a problem never builds or changes a
 * connection.
 */
#include "connectiondescription.h"

#include "modbusrtu.h"
#include "modbustcp.h"
#include "passthroughtcpclient.h"

namespace {

// Only RTU uses the serial fields; once problem() has ruled out unknown kinds, every other kind is
// handled as a TCP target.
bool isSerial(CommunicationType kind)
{
    return kind == TYPE_MODBUS_RTU;
}

bool isKnown(CommunicationType kind)
{
    return kind == TYPE_MODBUS_RTU || kind == TYPE_MODBUS_TCP || kind == TYPE_PASS_THROUGH_TCP;
}

void fillCommon(const ConnectionDescription &description, ConnectParam &param)
{
    param.deviceId = description.deviceId;
    param.deviceNum = description.deviceNum;
}

// TCPConnectParam and PassThroughTCPConnectParam have the same fields but no common base.
template<class Param> void fillTcp(const ConnectionDescription &description, Param &param)
{
    fillCommon(description, param);
    param.ip = description.host;
    param.port = description.port;
    // A timeout of 0 keeps the value the record already holds, for example 3000 in a fresh TCP
    // record; problem() has already refused negative values.
    if (description.timeoutMs > 0)
        param.timeout = description.timeoutMs;
}

void fillSerial(const ConnectionDescription &description, RTUConnectParam &param)
{
    fillCommon(description, param);
    param.portName = description.portName;
    param.baudRate = description.baudRate;
    param.parity = description.parity;
    param.dataBits = description.dataBits;
    param.stopBits = description.stopBits;
    if (description.timeoutMs > 0)
        param.timeout = description.timeoutMs;
}

} // namespace

QString ConnectionDescription::problem() const
{
    if (!isKnown(kind))
        return QStringLiteral("unknown connection kind %1 (1 Modbus RTU, 2 Modbus TCP, 3 pass-through TCP)")
            .arg(int(kind));
    if (deviceId < 0 || deviceId > 255)
        return QStringLiteral("device id %1 is not a Modbus unit id (0 to 255)").arg(deviceId);
    // The last unit is deviceId + deviceNum - 1: from unit 250, 6 drives end at 255 and pass,
    // while 7 would end at 256 and fail. A deviceNum below 1 is refused before that sum matters.
    if (deviceNum < 1 || deviceId + deviceNum - 1 > 255)
        return QStringLiteral("%1 drives from unit %2 do not fit the unit ids 0 to 255")
            .arg(deviceNum)
            .arg(deviceId);
    if (timeoutMs < 0)
        return QStringLiteral("a response timeout of %1 ms is not possible").arg(timeoutMs);
    // The serial branch returns on its own, so host and port are checked only for the TCP kinds.
    if (isSerial(kind)) {
        if (portName.isEmpty())
            return QStringLiteral("no serial port given");
        if (baudRate <= 0)
            return QStringLiteral("a baud rate of %1 is not possible").arg(baudRate);
        if (parity != QLatin1Char('N') && parity != QLatin1Char('E') && parity != QLatin1Char('O'))
            return QStringLiteral("parity '%1' is none of N, E and O").arg(parity);
        if (dataBits < 5 || dataBits > 8)
            return QStringLiteral("%1 data bits is not possible (5 to 8)").arg(dataBits);
        if (stopBits != 1 && stopBits != 2)
            return QStringLiteral("%1 stop bits is not possible (1 or 2)").arg(stopBits);
        return QString();
    }
    if (host.isEmpty())
        return QStringLiteral("no host given");
    if (port < 1 || port > 65535)
        return QStringLiteral("port %1 is not a TCP port (1 to 65535)").arg(port);
    return QString();
}

QString ConnectionDescription::target() const
{
    if (isSerial(kind))
        return portName;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

std::unique_ptr<Wirehub> ConnectionDescription::createConnection() const
{
    // The early return also keeps an unknown kind away from the switch below, which has no case
    // for one.
    if (!problem().isEmpty())
        return nullptr;
    std::unique_ptr<Wirehub> connection;
    switch (kind) {
    case TYPE_MODBUS_RTU:
        connection = std::make_unique<ModbusRTU>();
        break;
    case TYPE_MODBUS_TCP:
        connection = std::make_unique<ModbusTCP>();
        break;
    case TYPE_PASS_THROUGH_TCP:
        connection = std::make_unique<PassThroughTCPClient>();
        break;
    }
    // connection stays null only when no case matched, which problem() has already ruled out.
    if (connection)
        applyTo(*connection);
    return connection;
}

bool ConnectionDescription::applyTo(Wirehub &connection) const
{
    // The kind is compared first so that each case casts to the matching record; if the record is
    // of another class, dynamic_cast yields null and the method returns false without filling
    // anything.
    if (!problem().isEmpty() || connection.getCommunicationType() != kind)
        return false;
    ConnectParam *param = connection.getConnectParam();
    switch (kind) {
    case TYPE_MODBUS_RTU:
        if (auto *serial = dynamic_cast<RTUConnectParam *>(param)) {
            fillSerial(*this, *serial);
            return true;
        }
        break;
    case TYPE_MODBUS_TCP:
        if (auto *tcp = dynamic_cast<TCPConnectParam *>(param)) {
            fillTcp(*this, *tcp);
            return true;
        }
        break;
    case TYPE_PASS_THROUGH_TCP:
        if (auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param)) {
            fillTcp(*this, *gateway);
            return true;
        }
        break;
    }
    return false;
}
