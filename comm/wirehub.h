#pragma once

#include "connectparam.h"
#include "wirehub_global.h"

#include <QObject>

#include <atomic>

enum CommunicationType
{
    TYPE_MODBUS_RTU = 1,
    TYPE_MODBUS_TCP = 2,
    TYPE_PASS_THROUGH_TCP = 3,
};

// Base of the three connection kinds. Only the communication worker calls the
// device operations; the GUI thread reads the connect flag, hence atomic.
//
// Contract kept by every subclass: connect() returns true at once when already
// connected; requests return -1 on failure and otherwise the number of
// registers read or written; a request to unit 0 returns 0 whatever the device
// answers; a failed request to any other unit closes the connection. A unit id
// the transport cannot address (above 247, except 255 on TCP) fails with -1 and
// a line on standard error but leaves the connection open: nothing was sent.
class WIREHUB_EXPORT Wirehub : public QObject
{
    Q_OBJECT

public:
    Wirehub();
    ~Wirehub() override;

    bool isConnect() const { return m_connected.load(); }
    void setConnect(bool connected) { m_connected.store(connected); }
    bool isBroadcast() const { return m_broadcast.load(); }
    void setBroadcast(bool broadcast) { m_broadcast.store(broadcast); }

public slots:
    virtual CommunicationType getCommunicationType() = 0;
    virtual bool connect(ConnectParam *param) = 0;
    virtual bool connect() = 0;
    virtual bool disconnect() = 0;
    virtual int write(int slave, int address, int count, const unsigned short *source) = 0;
    virtual int write(int slave, int address, unsigned short value) = 0;
    virtual int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                             int readAddress, int readCount, unsigned short *destination)
        = 0;
    virtual int read(int slave, int address, int count, unsigned short *destination) = 0;
    virtual ConnectParam *getConnectParam() = 0;

signals:
    void connectStateChangedSignal(bool isConnect);

private:
    std::atomic_bool m_connected { false };
    std::atomic_bool m_broadcast { false };
};
