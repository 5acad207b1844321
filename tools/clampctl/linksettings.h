#pragma once

// How clampctl reaches the drives: the kind of link, where it goes and how
// long it waits, and the plain words that name a unit on it in messages.

#include "connectiondescription.h"

#include <QString>

struct LinkSettings
{
    enum Kind
    {
        None,
        Tcp, // Modbus TCP
        Gateway, // RTU frames through a transparent serial-to-Ethernet gateway
        Serial, // Modbus RTU on a serial device
    };

    Kind kind = None;
    QString host;
    int port = 502;
    QString device;
    int baud = 115200;
    QChar parity = QLatin1Char('N');
    int dataBits = 8;
    int stopBits = 1;
    int timeoutMs = 0; // 0: the connection's own default

    // "HOST" or "HOST:PORT" into host and port; false when the port is not a number 1..65535.
    bool setHostPort(const QString &text);

    int effectiveTimeoutMs() const;
    // "at 127.0.0.1:502", "behind the gateway 127.0.0.1:5021", "at 19200 baud on /dev/ttyUSB0"
    QString where() const;
    // "127.0.0.1:502" or "/dev/ttyUSB0"
    QString endpoint() const;

    // The connection to unit on this link, as Wirehub takes it; of no kind for None.
    ConnectionDescription description(int unit) const;
};
