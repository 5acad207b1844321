#include "configpanel.h"

#include "applogging.h"
#include "configexport.h"
#include "configmanagerdialog.h"
#include "configpreview.h"
#include "customlistitem.h"
#include "regionrecords.h"
#include "registermap.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

ConfigPanel::ConfigPanel(QWidget *window, QStatusBar *statusBar)
    : QObject(window)
    , window(window)
    , statusBar(statusBar)
{
}

void ConfigPanel::keepRegion(int region, const AXORegionData *record)
{
    // The status read at the tick rate is no part of an export.
    if (isExportableRegion(region))
        regionWords.insert(region, recordWords(region, record));
}

void ConfigPanel::exportConfig(int unitId, const QString &programVersion)
{
    ConfigManagerDialog dialog(window);
    dialog.setWindowTitle(QStringLiteral("Config Export"));
    if (dialog.exec() == QMessageBox::Yes)
        buildConfigExport(dialog.selectedRegions(), unitId, programVersion);
}

QString ConfigPanel::folder() const
{
    return lastConfigDir.isEmpty() ? QDir::currentPath() : lastConfigDir;
}

QString ConfigPanel::writeBackup(int unitId, const QString &programVersion, const QString &folder,
                                 QString &why) const
{
    // Only what the drive answered: a region never read would back up zeros.
    QList<int> regions;
    for (int region : exportableRegions()) {
        if (regionWords.contains(region))
            regions << region;
    }
    if (regions.isEmpty()) {
        why = tr("No settings have been read from the drive yet.");
        return QString();
    }
    ConfigExport result = ::buildConfigExport(regions, regionWords);
    const ConfigAbout about = aboutNow(unitId, programVersion);
    result.about = aboutMember(about, result);
    const QString path = QDir(folder).absoluteFilePath(updateBackupName(about.model, unitId, about.exported));
    QString error;
    if (!::writeConfigFile(result, path, &error)) {
        why = QStringLiteral("%1: %2").arg(path, error);
        return QString();
    }
    return path;
}

// The drive's identity as last read, and who exported it when.
ConfigAbout ConfigPanel::aboutNow(int unitId, const QString &programVersion) const
{
    ConfigAbout about = identityAbout(regionWords.value(RegisterMap::Region::Identity));
    about.unitId = unitId;
    about.exported = QDateTime::currentDateTime();
    about.programVersion = programVersion;
    return about;
}

void ConfigPanel::buildConfigExport(const QList<int> &regions, int unitId, const QString &programVersion)
{
    if (regions.isEmpty())
        return;
    // A region never read shows the zeros its record starts with.
    ConfigRegionWords words = regionWords;
    for (int region : regions) {
        if (!words.contains(region))
            words.insert(region, QVector<quint16>(RegisterMap::RegionWords, 0));
    }
    ConfigExport result = ::buildConfigExport(regions, words);
    result.about = aboutMember(aboutNow(unitId, programVersion), result);

    ConfigPreview preview(window);
    for (const ConfigRegionExport &region : result.regions) {
        QList<CustomListItem *> items;
        for (const ConfigEntry &entry : region.entries)
            items.append(new CustomListItem(entry.key, entry.shown));
        preview.addRegionPage(region.name, region.columns, items);
    }
    if (preview.exec() != QMessageBox::Yes)
        return;
    qCDebug(lcWindow, "Export");
    writeConfigFile(result);
}

void ConfigPanel::writeConfigFile(const ConfigExport &exported)
{
    const QString proposed = QDir(folder()).filePath(configFileBaseName(QDateTime::currentDateTime()));
    // The dialog adds ".cfg" before it asks about replacing a file, so a name
    // typed without it cannot silently replace an existing export.
    QFileDialog dialog(window, tr("Save File"), proposed, QStringLiteral("AXO Config(*.cfg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(withConfigSuffix(dialog.selectedFiles().constFirst()));
    if (path.isEmpty())
        return;
    QString error;
    if (!::writeConfigFile(exported, path, &error)) {
        qWarning().noquote() << "config export:" << path << error;
        // The system's reason ("No space left on device") tells the operator what to mend.
        statusBar->showMessage(
            QStringLiteral("%1 %2: %3").arg(tr("Can not write data to file!"), path, error));
        return;
    }
    lastConfigDir = QFileInfo(path).absolutePath();
    statusBar->showMessage(tr("Config file saved successfully!"), 5000);
}
