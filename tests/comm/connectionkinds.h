#pragma once

#include "modbusrtu.h"
#include "modbustcp.h"
#include "passthroughtcpclient.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(CommunicationType)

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

// The data rows of a case run once per kind, in a column "type".
inline void addKinds()
{
    QTest::addColumn<CommunicationType>("type");
    QTest::newRow("rtu") << TYPE_MODBUS_RTU;
    QTest::newRow("tcp") << TYPE_MODBUS_TCP;
    QTest::newRow("pass-through") << TYPE_PASS_THROUGH_TCP;
}
