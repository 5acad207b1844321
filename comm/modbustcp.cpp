/*
 * Drives a Modbus TCP link through libmodbus in the same shape as the RTU transport. connect
 * builds a TCP context from address and port and passes it, with the device id and timeout, to
 * LibmodbusConnection::open. Each register call runs a new Requester on Line::Tcp through
 * LibmodbusConnection::run. Unlike RTU, every Requester gets a pointer to m_transactionId, which,
 * alongside the context, is the state shared by all requests of one connection.
 */
#include "modbustcp.h"

#include "libmodbusconnection_p.h"
#include "wirehublogging.h"

#include <QDebug>

using LibmodbusConnection::Line;
using LibmodbusConnection::Requester;

ModbusTCP::ModbusTCP()
    : m_param(new TCPConnectParam)
{
}

ModbusTCP::~ModbusTCP()
{
    if (isConnect())
        disconnect();
    qCDebug(lcComm, "~ModbusTCP");
}

CommunicationType ModbusTCP::getCommunicationType()
{
    return TYPE_MODBUS_TCP;
}

bool ModbusTCP::connect(ConnectParam *param)
{
    // Non-TCP settings are refused with false. Valid ones serve this open only and leave m_param
    // unchanged.
    const auto *tcp = dynamic_cast<TCPConnectParam *>(param);
    if (!tcp)
        return false;
    return open(*tcp);
}

bool ModbusTCP::connect()
{
    return open(*m_param);
}

bool ModbusTCP::open(const TCPConnectParam &param)
{
    // An open connection is kept as it is and reported as success, whatever settings are passed.
    if (isConnect())
        return true;
    // The connection attempt itself is bounded by libmodbus's default response
    // timeout (0.5 s); ours is applied only once connected.
    const QByteArray ip = param.ip.toUtf8();
    modbus_t *created = modbus_new_tcp(ip.constData(), param.port);
    // Each new connection starts the transaction count again at 0, before the context is opened,
    // so a session does not carry on the count of an earlier one.
    m_transactionId = 0;
    return LibmodbusConnection::open(*this, m_context, created, param.deviceId, param.timeout);
}

bool ModbusTCP::disconnect()
{
    // Like the RTU variant, this always returns true and clears the connected flag.
    LibmodbusConnection::close(m_context);
    setConnect(false);
    return true;
}

int ModbusTCP::write(int slave, int address, int count, const unsigned short *source)
{
    return LibmodbusConnection::run(*this, m_context, Line::Tcp, slave, "Write error no libmodbus context\n",
                                    "", [&] {
                                        // m_transactionId is passed by address so the Requester
                                        // can advance the count that persists between requests of
                                        // the connection.
                                        return Requester(*this, m_context, Line::Tcp, &m_transactionId)
                                            .writeRegisters(address, count, source);
                                    });
}

int ModbusTCP::write(int slave, int address, unsigned short value)
{
    return LibmodbusConnection::run(
        *this, m_context, Line::Tcp, slave, "Write error no libmodbus context\n", "Write error ", [&] {
            return Requester(*this, m_context, Line::Tcp, &m_transactionId).writeRegister(address, value);
        });
}

int ModbusTCP::writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                            int readAddress, int readCount, unsigned short *destination)
{
    return LibmodbusConnection::run(
        *this, m_context, Line::Tcp, slave, "Write error no libmodbus context\n", "Write error ", [&] {
            return Requester(*this, m_context, Line::Tcp, &m_transactionId)
                .writeAndReadRegisters(writeAddress, writeCount, source, readAddress, readCount, destination);
        });
}

int ModbusTCP::read(int slave, int address, int count, unsigned short *destination)
{
    return LibmodbusConnection::run(*this, m_context, Line::Tcp, slave, "Read error no libmodbus context\n",
                                    "", [&] {
                                        return Requester(*this, m_context, Line::Tcp, &m_transactionId)
                                            .readRegisters(address, count, destination);
                                    });
}

TCPConnectParam *ModbusTCP::getConnectParam()
{
    return m_param.get();
}
