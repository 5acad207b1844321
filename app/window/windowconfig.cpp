/*
 * Exports the drive configuration through three steps: a dialog picks the regions, a preview shows
 * each region's entries, and a save dialog writes the file. on_btnConfigExport_clicked leads to
 * buildConfigExport, and that calls writeConfigFile only after the preview is confirmed. The
 * folder of the last successful save is kept in lastConfigDir and proposed again next time.
 */
#include "applogging.h"
#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "communicationthread.h"
#include "configexport.h"
#include "configmanagerdialog.h"
#include "configpreview.h"
#include "customlistitem.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

// The configuration export of the System tab: choose regions, look at the
// values, pick a file. The values are the ones last read from the drive.

void AXOControlWindow::on_btnConfigImport_clicked() { }

void AXOControlWindow::on_btnConfigExport_clicked()
{
    ConfigManagerDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Config Export"));
    // The export goes on only when the dialog ends with QMessageBox::Yes; closing it in any other
    // way does nothing.
    if (dialog.exec() == QMessageBox::Yes)
        buildConfigExport(dialog.selectedRegions());
}

void AXOControlWindow::buildConfigExport(const QList<int> &regions)
{
    const AXOProtocol *protocol = commThread->getProtocol();
    // With no regions chosen, or no protocol to take values from, the export ends quietly and no
    // preview opens.
    if (regions.isEmpty() || !protocol)
        return;
    // The leading :: calls the free function of the same name rather than this member, which would
    // call itself.
    const ConfigExport result = ::buildConfigExport(regions, *protocol);

    ConfigPreview preview(this);
    for (const ConfigRegionExport &region : result.regions) {
        QList<CustomListItem *> items;
        for (const ConfigEntry &entry : region.entries)
            items.append(new CustomListItem(entry.key, entry.shown));
        preview.addRegionPage(region.name, region.columns, items);
    }
    if (preview.exec() != QMessageBox::Yes)
        return;
    qCDebug(lcWindow, "Export");
    writeConfigFile(result.document);
}

void AXOControlWindow::writeConfigFile(const QJsonObject &document)
{
    // The first export of a run proposes the working directory; later ones propose the folder of
    // the last successful save.
    const QString folder = lastConfigDir.isEmpty() ? QDir::currentPath() : lastConfigDir;
    const QString proposed = QDir(folder).filePath(configFileBaseName(QDateTime::currentDateTime()));
    const QString path = QDir::toNativeSeparators(
        QFileDialog::getSaveFileName(this, tr("Save File"), proposed, QStringLiteral("AXO Config(*.cfg)")));
    // An empty path means the operator cancelled the save dialog.
    if (path.isEmpty())
        return;
    QString error;
    if (!::writeConfigFile(document, path, &error)) {
        qWarning().noquote() << "config export:" << path << error;
        // The system's reason ("No space left on device") tells the operator what to mend.
        statusBar()->showMessage(
            QStringLiteral("%1 %2: %3").arg(tr("Can not write data to file!"), path, error));
        return;
    }
    // Only a successful write moves the remembered folder, so a failed path is not proposed again.
    lastConfigDir = QFileInfo(path).absolutePath();
    statusBar()->showMessage(tr("Config file saved successfully!"), 5000);
}
