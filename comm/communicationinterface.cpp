/*
 * Forwards each connect, read, write and state query to the held Wirehub connection, answering
 * false or -1 when none is set. Replacing or releasing that connection first disconnects it if it
 * is open and then deletes it, and the destructor releases it the same way.
 */
#include "communicationinterface.h"

#include "wirehub.h"
#include "wirehublogging.h"

#include <QDebug>

CommunicationInterface::CommunicationInterface() = default;

CommunicationInterface::CommunicationInterface(Wirehub *communication)
    : m_communication(communication)
{
}

CommunicationInterface::~CommunicationInterface()
{
    releaseCommunication();
    qCDebug(lcComm) << "~CommunicationInterface";
}

bool CommunicationInterface::connectInterface(ConnectParam *param)
{
    return m_communication ? m_communication->connect(param) : false;
}

bool CommunicationInterface::connectInterface()
{
    return m_communication ? m_communication->connect() : false;
}

bool CommunicationInterface::disconnectInterface()
{
    return m_communication ? m_communication->disconnect() : false;
}

int CommunicationInterface::readInterface(int slave, int address, int count, unsigned short *destination)
{
    return m_communication ? m_communication->read(slave, address, count, destination) : -1;
}

int CommunicationInterface::writeInterface(int slave, int address, int value)
{
    // Only the low 16 bits reach the register: 0x12345 is written as 0x2345, and -1 as 0xFFFF.
    return m_communication
        ? m_communication->write(slave, address, static_cast<unsigned short>(value & 0xFFFF))
        : -1;
}

int CommunicationInterface::writeInterface(int slave, int address, int count, const unsigned short *source)
{
    return m_communication ? m_communication->write(slave, address, count, source) : -1;
}

int CommunicationInterface::writeAndReadInterface(int slave, int writeAddress, int writeCount,
                                                  const unsigned short *source, int readAddress,
                                                  int readCount, unsigned short *destination)
{
    return m_communication ? m_communication->writeAndRead(slave, writeAddress, writeCount, source,
                                                           readAddress, readCount, destination)
                           : -1;
}

bool CommunicationInterface::stateInterface() const
{
    return m_communication ? m_communication->isConnect() : false;
}

void CommunicationInterface::setCommunication(Wirehub *communication)
{
    // Setting the same pointer again must return here, or releaseCommunication would delete the
    // connection that is then kept.
    if (communication == m_communication)
        return;
    releaseCommunication();
    m_communication = communication;
}

void CommunicationInterface::releaseCommunication()
{
    if (!m_communication)
        return;
    // An open link is disconnected before the object is deleted; the pointer is then nulled, so a
    // second release, such as the destructor's after an explicit one, does nothing.
    if (m_communication->isConnect())
        m_communication->disconnect();
    delete m_communication;
    m_communication = nullptr;
}
