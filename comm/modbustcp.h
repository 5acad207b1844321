#pragma once

#include "wirehub.h"

#include <memory>

struct _modbus;

// Modbus TCP (MBAP framing) through libmodbus. Shares the meta-object of its
// base: nothing looks it up by its own class name.
class WIREHUB_EXPORT ModbusTCP : public Wirehub
{
public:
    ModbusTCP();
    ~ModbusTCP() override;

    CommunicationType getCommunicationType() override;
    bool connect(ConnectParam *param) override;
    bool connect() override;
    bool disconnect() override;
    int write(int slave, int address, int count, const unsigned short *source) override;
    int write(int slave, int address, unsigned short value) override;
    int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                     int readAddress, int readCount, unsigned short *destination) override;
    int read(int slave, int address, int count, unsigned short *destination) override;
    TCPConnectParam *getConnectParam() override;

private:
    bool open(const TCPConnectParam &param);

    _modbus *m_context = nullptr;
    unsigned short m_transactionId = 0; // of the last request, counted as libmodbus would
    std::unique_ptr<TCPConnectParam> m_param;
};
