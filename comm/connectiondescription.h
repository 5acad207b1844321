#pragma once

#include "wirehub.h"
#include "wirehub_global.h"

#include <QChar>
#include <QString>

#include <memory>

// Everything that picks and sets up a connection, as one value: which kind,
// where it goes, which units, how long it waits. A caller fills one and hands
// it over (CommunicationThread::installConnection); which transport class
// that takes, and how its parameter record is filled, stays in Wirehub.
struct WIREHUB_EXPORT ConnectionDescription
{
    // No kind until one is chosen: an unfilled description is refused.
    CommunicationType kind {};

    int deviceId = 1; // unit id of the first drive; 0 selects broadcast mode
    int deviceNum = 1; // drives on consecutive unit ids from deviceId

    // Modbus RTU
    QString portName; // device path as the operating system opens it
    int baudRate = 115200;
    QChar parity = QLatin1Char('N'); // 'N', 'E' or 'O'
    int dataBits = 8;
    int stopBits = 1;

    // Modbus TCP and pass-through: the drive, or the serial gateway before it
    QString host; // IPv4 address in dotted form
    int port = 502;

    // Response timeout in milliseconds; 0 keeps the connection's own (for a new
    // one its default: 1000 on a serial line, 3000 over TCP).
    int timeoutMs = 0;

    // Why this description cannot make a connection, in plain words; empty when it can.
    QString problem() const;
    // "/dev/ttyUSB0" or "192.168.1.10:502": where the connection goes.
    QString target() const;

    // A new, unconnected connection of this kind filled with these values;
    // null when problem() is not empty.
    std::unique_ptr<Wirehub> createConnection() const;
    // Fills the parameter record of a connection of this kind with these
    // values; false, and nothing changed, for a connection of another kind or
    // a description with a problem. Only while nothing uses the connection.
    bool applyTo(Wirehub &connection) const;
};
