/*
 * Backs up a drive's configuration. The requested regions are parsed, the connect-time read block
 * of each region is read from the drive into a protocol object, and the program's export library
 * turns those words into the configuration file. The file goes to one path per unit, named by
 * pathForUnit when several units are backed up, or to standard output for path "-". The unit's
 * result carries the file and the number of settings both as a text line and as data.
 */
#include "configbackup.h"

#include "axoprotocol.h"
#include "configexport.h"
#include "drivelink.h"
#include "driveops.h"
#include "registermap.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace ConfigBackup {

bool readBlockOf(int region, int &address, int &count)
{
    // The first ConnectReads block whose start address lies in the region wins; with none, the
    // function returns false and leaves address and count untouched.
    for (const RegisterMap::Block &block : RegisterMap::ConnectReads) {
        if (RegisterMap::regionOf(block.address) == region) {
            address = block.address;
            count = block.count;
            return true;
        }
    }
    return false;
}

bool parseRegions(const QString &text, QList<int> &regions, QString &why)
{
    regions.clear();
    for (const QString &item : text.split(QLatin1Char(','))) {
        bool ok = false;
        // Base 0 accepts a hex prefix too, so "0x8" and "8" name the same region; repeats are then
        // dropped, keeping the first order.
        const int region = item.trimmed().toInt(&ok, 0);
        if (!ok || !isExportableRegion(region)) {
            QStringList offered;
            for (int each : exportableRegions())
                offered << QString::number(each);
            why = QStringLiteral("'%1' is not a region of a configuration file (%2)")
                      .arg(item, offered.join(QLatin1Char(',')));
            return false;
        }
        if (!regions.contains(region))
            regions.append(region);
    }
    return true;
}

QString pathForUnit(const QString &path, int unit, bool severalUnits)
{
    // With "%u" the unit always goes in its place: "cfg-%u.json" for unit 3 gives "cfg-3.json",
    // even for a single unit.
    if (path.contains(QLatin1String("%u")))
        return QString(path).replace(QLatin1String("%u"), QString::number(unit));
    if (!severalUnits)
        return path;
    // Without "%u" the unit goes before the last extension: "backup.json" for unit 3 becomes
    // "backup-unit3.json", and "backup" becomes "backup-unit3".
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    return QStringLiteral("%1-unit%2%3").arg(base).arg(unit).arg(suffix);
}

bool writeToStdout(const QByteArray &contents, QString &why)
{
    // Flushing C's buffered standard output first keeps anything already printed through it ahead
    // of the raw bytes written to the same descriptor.
    std::fflush(stdout);
    QFile out;
    bool ok = out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The loop carries on after partial writes and stops at the first write that makes no
    // progress, whose error text becomes why.
    for (qint64 done = 0; ok && done < contents.size();) {
        const qint64 written = out.write(contents.constData() + done, contents.size() - done);
        ok = written > 0;
        done += written;
    }
    if (!ok)
        why = out.errorString();
    return ok;
}

UnitResult run(DriveLink &link, int unit, const QList<int> &regions, const QString &path)
{
    AXOProtocol protocol;
    for (int region : regions) {
        int address = 0;
        int count = 0;
        // A region without a read block is passed over, not treated as an error; any failed read
        // ends the unit with DriveFailed and the link's error.
        if (readBlockOf(region, address, count) && !DriveOps::readInto(link, unit, address, count, protocol))
            return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    }
    // The identity for "About" even when its region is not exported; a drive
    // that does not answer it gets a file that says nothing of it.
    int address = 0;
    int count = 0;
    if (!regions.contains(RegisterMap::Region::Identity)
        && readBlockOf(RegisterMap::Region::Identity, address, count))
        DriveOps::readInto(link, unit, address, count, protocol);
    ConfigExport exported = buildConfigExport(regions, protocol);
    ConfigAbout about = identityAbout(recordWords(protocol, RegisterMap::Region::Identity));
    about.unitId = unit;
    about.exported = QDateTime::currentDateTime();
    about.programVersion = QStringLiteral("clampctl %1").arg(QStringLiteral(CLAMPCTL_VERSION));
    exported.about = aboutMember(about, exported);
    QString why;
    // Only the exact path "-" means standard output; the file is written from the same contents
    // either way.
    const bool toStdout = path == QLatin1String("-");
    if (!(toStdout ? writeToStdout(configFileContents(exported), why)
                   : writeConfigFile(exported, path, &why)))
        return UnitResult::failure(
            ExitCode::FileError,
            QStringLiteral("%1: %2").arg(toStdout ? QStringLiteral("standard output") : path, why));
    UnitResult result;
    int settings = 0;
    // The count is the sum of entries over the exported regions, so a region that yields no
    // entries adds nothing.
    for (const ConfigRegionExport &region : exported.regions)
        settings += region.entries.size();
    // For standard output the data keeps "-" as the file, while the text line names standard
    // output.
    result.data.insert(QStringLiteral("file"), path);
    result.data.insert(QStringLiteral("settings"), settings);
    result.lines << QStringLiteral("  %1 settings of %2 region(s) written to %3")
                        .arg(settings)
                        .arg(exported.regions.size())
                        .arg(toStdout ? QStringLiteral("standard output") : path);
    return result;
}

} // namespace ConfigBackup
