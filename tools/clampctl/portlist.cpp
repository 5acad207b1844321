/*
 * Lists the serial ports sorted by device path. Each port is matched to its by-id link by
 * resolving both the port and the link to canonical paths.
 */
#include "portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace PortList {

QMap<QString, QString> byIdNames(const QString &folder)
{
    QMap<QString, QString> names;
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo &link : links) {
        // Empty for a link whose target does not exist, so such links are skipped. Entries come
        // sorted by name, so the first link to a device wins.
        const QString target = link.canonicalFilePath();
        if (link.isSymLink() && !target.isEmpty() && !names.contains(target))
            names.insert(target, link.absoluteFilePath());
    }
    return names;
}

QList<SerialPortEntry> ports()
{
    const QMap<QString, QString> byId = byIdNames();
    QList<SerialPortEntry> found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry entry;
        entry.device = info.systemLocation();
        // Also canonicalized, so the lookup matches even when the reported location is itself a
        // link. byId stays empty without a match.
        entry.byId = byId.value(QFileInfo(entry.device).canonicalFilePath());
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier())
            entry.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            entry.productId = info.productIdentifier();
        found.append(entry);
    }
    // Plain string order: "/dev/ttyUSB10" sorts before "/dev/ttyUSB2".
    std::sort(found.begin(), found.end(),
              [](const SerialPortEntry &a, const SerialPortEntry &b) { return a.device < b.device; });
    return found;
}

} // namespace PortList
