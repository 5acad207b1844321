#include "configbackup.h"

#include "axoprotocol.h"
#include "configexport.h"
#include "drivelink.h"
#include "driveops.h"
#include "registermap.h"

#include <QFileInfo>
#include <QStringList>

namespace ConfigBackup {

bool readBlockOf(int region, int &address, int &count)
{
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
    if (path.contains(QLatin1String("%u")))
        return QString(path).replace(QLatin1String("%u"), QString::number(unit));
    if (!severalUnits)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    return QStringLiteral("%1-unit%2%3").arg(base).arg(unit).arg(suffix);
}

UnitResult run(DriveLink &link, int unit, const QList<int> &regions, const QString &path)
{
    AXOProtocol protocol;
    for (int region : regions) {
        int address = 0;
        int count = 0;
        if (readBlockOf(region, address, count) && !DriveOps::readInto(link, unit, address, count, protocol))
            return UnitResult::failure(ExitCode::DriveFailed, link.errorText());
    }
    const ConfigExport exported = buildConfigExport(regions, protocol);
    QString why;
    if (!writeConfigFile(exported.document, path, &why))
        return UnitResult::failure(ExitCode::FileError, QStringLiteral("%1: %2").arg(path, why));
    UnitResult result;
    int settings = 0;
    for (const ConfigRegionExport &region : exported.regions)
        settings += region.entries.size();
    result.data.insert(QStringLiteral("file"), path);
    result.data.insert(QStringLiteral("settings"), settings);
    result.lines << QStringLiteral("  %1 settings of %2 region(s) written to %3")
                        .arg(settings)
                        .arg(exported.regions.size())
                        .arg(path);
    return result;
}

} // namespace ConfigBackup
