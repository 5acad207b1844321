#pragma once

// The machine's serial ports as an engineer needs them to pick the right
// adapter: the device, its stable /dev/serial/by-id name (which survives
// re-plugging, unlike ttyUSB0), and the adapter's maker and serial number.

#include <QList>
#include <QMap>
#include <QString>

struct SerialPortEntry
{
    QString device; // "/dev/ttyUSB0"
    QString byId; // "/dev/serial/by-id/usb-FTDI_..." or empty
    QString description;
    QString manufacturer;
    QString serialNumber;
    int vendorId = -1; // USB ids; -1 when the port has none
    int productId = -1;
};

namespace PortList {

// Device path -> the by-id link pointing at it, from the links in folder.
QMap<QString, QString> byIdNames(const QString &folder = QStringLiteral("/dev/serial/by-id"));

QList<SerialPortEntry> ports();

} // namespace PortList
