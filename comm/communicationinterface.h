#pragma once

#include "wirehub_global.h"

class ConnectParam;
class Wirehub;

// Holds and owns the one active connection and forwards each operation to it,
// answering false or -1 when no connection is set.
class WIREHUB_EXPORT CommunicationInterface
{
public:
    CommunicationInterface();
    explicit CommunicationInterface(Wirehub *communication);
    virtual ~CommunicationInterface();

    bool connectInterface(ConnectParam *param);
    bool connectInterface();
    bool disconnectInterface();

    int readInterface(int slave, int address, int count, unsigned short *destination);
    int writeInterface(int slave, int address, int value);
    int writeInterface(int slave, int address, int count, const unsigned short *source);
    int writeAndReadInterface(int slave, int writeAddress, int writeCount, const unsigned short *source,
                              int readAddress, int readCount, unsigned short *destination);

    bool stateInterface() const;

    Wirehub *getCommunication() const { return m_communication; }
    // Takes ownership; the connection held so far is closed and deleted.
    void setCommunication(Wirehub *communication);
    void releaseCommunication();

private:
    CommunicationInterface(const CommunicationInterface &) = delete;
    CommunicationInterface &operator=(const CommunicationInterface &) = delete;

    Wirehub *m_communication = nullptr;
};
