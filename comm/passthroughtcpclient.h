/*
 * Declares a Wirehub transport that carries Modbus RTU frames through a serial-to-Ethernet
 * gateway. The client owns its stored connect parameters and the context it opens. Private helpers
 * split each request into choosing the unit, recording the cause of a failure, deciding whether to
 * close, and reporting a broadcast's result.
 */
#pragma once

#include "wirehub.h"

#include <memory>

namespace RtuTcp {
class Context;
}

// Modbus RTU frames through a transparent serial-to-Ethernet gateway.
class WIREHUB_EXPORT PassThroughTCPClient : public Wirehub
{
    Q_OBJECT

public:
    PassThroughTCPClient();
    ~PassThroughTCPClient() override;

    CommunicationType getCommunicationType() override;
    bool connect(ConnectParam *param) override;
    bool connect() override;
    bool disconnect() override;
    int write(int slave, int address, int count, const unsigned short *source) override;
    int write(int slave, int address, unsigned short value) override;
    int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                     int readAddress, int readCount, unsigned short *destination) override;
    int read(int slave, int address, int count, unsigned short *destination) override;
    PassThroughTCPConnectParam *getConnectParam() override;

private:
    bool open(const PassThroughTCPConnectParam &param);
    bool selectUnit(int slave);
    int finish(int slave, int result);
    void noteFailure();
    void closeUnlessRefused();

    // Null while disconnected; every request checks it first.
    std::unique_ptr<RtuTcp::Context> m_context;
    // Created in the constructor, so getConnectParam never returns null.
    std::unique_ptr<PassThroughTCPConnectParam> m_param;
};
