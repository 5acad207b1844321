#pragma once

// Reads a drive live and writes its configuration file through the program's
// own export library, so a file from clampctl and one from the window are the same.

#include "unitresult.h"

#include <QList>
#include <QString>

class DriveLink;

namespace ConfigBackup {

// The read block that holds each exportable region's settings.
bool readBlockOf(int region, int &address, int &count);

// "1,2,8" into region numbers the export takes; false with why.
bool parseRegions(const QString &text, QList<int> &regions, QString &why);

// The file of one unit when several are backed up: "%u" in path becomes the
// unit id; without it, "-unitN" goes before the extension.
QString pathForUnit(const QString &path, int unit, bool severalUnits);

// Writes the bytes to standard output; false with the system's reason.
bool writeToStdout(const QByteArray &contents, QString &why);

// Path "-" writes to standard output.
UnitResult run(DriveLink &link, int unit, const QList<int> &regions, const QString &path);

} // namespace ConfigBackup
