#pragma once

// The single-unit actions of clampctl: identity, status, raw reads and
// writes. Each reads the drive through a DriveLink, decodes with Wirehub's
// AXOProtocol and returns lines for a person and data for --json.

#include "unitresult.h"

#include <QString>
#include <QVector>

class DriveLink;
class AXOProtocol;

namespace DriveOps {

struct Identity
{
    QString model;
    QString driverVersion;
    QString hardwareVersion;
};

// Reads the identity region into protocol and decodes its texts; false with the link's error.
bool readIdentity(DriveLink &link, int unit, AXOProtocol &protocol, Identity &identity);

// Identity of the drive (region 8) and its own serial settings (region 7).
UnitResult info(DriveLink &link, int unit);
// The live status region decoded, alarms by name.
UnitResult status(DriveLink &link, int unit);
UnitResult read(DriveLink &link, int unit, int address, int count);
// Values are already checked (or --raw); they go out as one block.
UnitResult write(DriveLink &link, int unit, int address, const QVector<quint16> &values);

// Names of the alarm bits set in flags, lowest bit first.
QStringList alarmNames(int flags);

// Reads a block into the protocol's records; false with the link's error.
bool readInto(DriveLink &link, int unit, int address, int count, AXOProtocol &protocol);

} // namespace DriveOps
