/*
 * Declares the serial Modbus RTU transport behind the Wirehub interface. It holds a raw libmodbus
 * context and an owned default set of serial settings, which connect() uses when called without
 * arguments.
 */
#pragma once

#include "wirehub.h"

#include <memory>

// libmodbus names its context struct _modbus, so this declaration lets the header hold the pointer
// without including libmodbus.
struct _modbus;

// Modbus RTU on a serial port through libmodbus.
class WIREHUB_EXPORT ModbusRTU : public Wirehub
{
    Q_OBJECT

public:
    ModbusRTU();
    ~ModbusRTU() override;

    CommunicationType getCommunicationType() override;
    bool connect(ConnectParam *param) override;
    bool connect() override;
    bool disconnect() override;
    int write(int slave, int address, int count, const unsigned short *source) override;
    int write(int slave, int address, unsigned short value) override;
    int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                     int readAddress, int readCount, unsigned short *destination) override;
    int read(int slave, int address, int count, unsigned short *destination) override;
    RTUConnectParam *getConnectParam() override;

private:
    bool open(const RTUConnectParam &param);

    // Null until a connect succeeds.
    _modbus *m_context = nullptr;
    std::unique_ptr<RTUConnectParam> m_param;
};
