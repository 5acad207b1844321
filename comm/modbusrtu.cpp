/*
 * Drives a Modbus RTU serial link through libmodbus. connect builds a libmodbus RTU context from
 * serial settings and passes it, with the device id and timeout, to the shared
 * LibmodbusConnection::open. Each register call then goes through LibmodbusConnection::run with a
 * new Requester on Line::Serial. The context pointer is the state all calls share, so register
 * calls need a successful connect first. Unlike the TCP variant, the Requester is given no
 * transaction counter.
 */
#include "modbusrtu.h"

#include "libmodbusconnection_p.h"
#include "wirehublogging.h"

#include <QDebug>

using LibmodbusConnection::Line;
using LibmodbusConnection::Requester;

ModbusRTU::ModbusRTU()
    : m_param(new RTUConnectParam)
{
}

ModbusRTU::~ModbusRTU()
{
    // Closes the context only while connected, so destroying an object that was never opened
    // touches no port.
    if (isConnect())
        disconnect();
    qCDebug(lcComm, "~ModbusRTU");
}

CommunicationType ModbusRTU::getCommunicationType()
{
    return TYPE_MODBUS_RTU;
}

bool ModbusRTU::connect(ConnectParam *param)
{
    // Settings of any other kind, such as TCP settings, make connect return false before any port
    // is touched. Valid settings serve this open only and do not replace m_param.
    const auto *rtu = dynamic_cast<RTUConnectParam *>(param);
    if (!rtu)
        return false;
    return open(*rtu);
}

bool ModbusRTU::connect()
{
    return open(*m_param);
}

bool ModbusRTU::open(const RTUConnectParam &param)
{
    // While connected this returns true and ignores the new settings, so changing the port or baud
    // rate needs a disconnect first.
    if (isConnect())
        return true;
    // A short wait when broadcasting since no drive answers then.
    const QByteArray device = param.portName.toUtf8();
    // device must outlive this call because only its constData pointer is passed. The created
    // context, even a null one from a failed creation, goes to LibmodbusConnection::open, whose
    // result is returned.
    modbus_t *created = modbus_new_rtu(device.constData(), param.baudRate, param.parity.cell(),
                                       param.dataBits, param.stopBits);
    return LibmodbusConnection::open(*this, m_context, created, param.deviceId, param.timeout);
}

bool ModbusRTU::disconnect()
{
    // Reports success and clears the connected flag even when nothing was open.
    LibmodbusConnection::close(m_context);
    setConnect(false);
    return true;
}

int ModbusRTU::write(int slave, int address, int count, const unsigned short *source)
{
    return LibmodbusConnection::run(
        *this, m_context, Line::Serial, slave, "Write error no libmodbus context\n", "Write error ", [&] {
            // nullptr is passed where the TCP transport passes its transaction counter, because
            // RTU framing keeps none.
            return Requester(*this, m_context, Line::Serial, nullptr).writeRegisters(address, count, source);
        });
}

int ModbusRTU::write(int slave, int address, unsigned short value)
{
    return LibmodbusConnection::run(
        *this, m_context, Line::Serial, slave, "Write error no libmodbus context\n", "Write error ",
        [&] { return Requester(*this, m_context, Line::Serial, nullptr).writeRegister(address, value); });
}

int ModbusRTU::writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                            int readAddress, int readCount, unsigned short *destination)
{
    return LibmodbusConnection::run(
        *this, m_context, Line::Serial, slave, "Write error no libmodbus context\n", "Write error ", [&] {
            return Requester(*this, m_context, Line::Serial, nullptr)
                .writeAndReadRegisters(writeAddress, writeCount, source, readAddress, readCount, destination);
        });
}

int ModbusRTU::read(int slave, int address, int count, unsigned short *destination)
{
    return LibmodbusConnection::run(*this, m_context, Line::Serial, slave,
                                    "Read error no libmodbus context\n", "Read error ", [&] {
                                        return Requester(*this, m_context, Line::Serial, nullptr)
                                            .readRegisters(address, count, destination);
                                    });
}

RTUConnectParam *ModbusRTU::getConnectParam()
{
    return m_param.get();
}
