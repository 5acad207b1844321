#pragma once

#include "wirehub_global.h"

#include <QChar>
#include <QString>

// Parameters a connection opens its device with. Each connection object owns
// one record of its own kind and hands it out through getConnectParam().
class WIREHUB_EXPORT ConnectParam
{
public:
    virtual ~ConnectParam();

    int deviceId = 1; // unit id of the first drive; 0 selects broadcast mode
    int deviceNum = 1; // drives on consecutive unit ids from deviceId
};

class WIREHUB_EXPORT RTUConnectParam : public ConnectParam
{
public:
    ~RTUConnectParam() override;

    QString portName; // device path as the operating system opens it
    int baudRate = 115200;
    QChar parity = QLatin1Char('N'); // 'N', 'E' or 'O'
    int dataBits = 8;
    int stopBits = 1;
    // Response timeout in milliseconds; the program keeps the one second a
    // drive needs, a line scan waits less for units that are not there.
    int timeout = 1000;
};

class WIREHUB_EXPORT TCPConnectParam : public ConnectParam
{
public:
    ~TCPConnectParam() override;

    QString ip;
    int port = 502;
    int timeout = 3000; // response timeout in milliseconds
};

class WIREHUB_EXPORT PassThroughTCPConnectParam : public ConnectParam
{
public:
    ~PassThroughTCPConnectParam() override;

    QString ip; // address of the serial gateway
    int port = 502;
    int timeout = 3000; // response timeout in milliseconds
};
