#pragma once

#include "modbusrtu.h"
#include "modbustcp.h"
#include "passthroughtcpclient.h"

#include <memory>

// A new connection object of the given kind, as the window makes one.
inline std::unique_ptr<Wirehub> createConnection(CommunicationType type)
{
    switch (type) {
    case TYPE_MODBUS_RTU:
        return std::unique_ptr<Wirehub>(new ModbusRTU);
    case TYPE_MODBUS_TCP:
        return std::unique_ptr<Wirehub>(new ModbusTCP);
    case TYPE_PASS_THROUGH_TCP:
        return std::unique_ptr<Wirehub>(new PassThroughTCPClient);
    }
    return nullptr;
}
