/*
 * Fills the connection's own parameter record so it reaches the simulated drive: the device id
 * always, then, by the record's dynamic type, the RTU port path, or the loopback address, a port
 * and the timeout for TCP and for pass-through, which takes the gateway port.
 */
#pragma once

#include "connectionkinds.h"
#include "simdrive.h"

// Points the connection's own record at the right face of the drive.
inline void aim(Wirehub &connection, const SimDrive &drive, int deviceId, int timeout = 3000)
{
    ConnectParam *param = connection.getConnectParam();
    param->deviceId = deviceId;
    if (auto *rtu = dynamic_cast<RTUConnectParam *>(param)) {
        rtu->portName = drive.rtuPath();
    } else if (auto *tcp = dynamic_cast<TCPConnectParam *>(param)) {
        tcp->ip = QStringLiteral("127.0.0.1");
        tcp->port = drive.tcpPort();
        tcp->timeout = timeout;
    } else if (auto *gateway = dynamic_cast<PassThroughTCPConnectParam *>(param)) {
        gateway->ip = QStringLiteral("127.0.0.1");
        gateway->port = drive.gatewayPort();
        gateway->timeout = timeout;
    }
}
