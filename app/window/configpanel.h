#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class AXORegionData;
struct ConfigAbout;
struct ConfigExport;

class QStatusBar;
class QWidget;

// The configuration export of the System tab: choose regions, look at the
// values, pick a file. The values are the words of each region's last result
// the panel was given.
class ConfigPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    ConfigPanel(QWidget *window, QStatusBar *statusBar);

    // Keeps the words of a region the export can hold, from its latest record.
    void keepRegion(int region, const AXORegionData *record);
    // The file's "About" member names the unit and the program that wrote it.
    void exportConfig(int unitId, const QString &programVersion);
    // Where the last export went; Import starts there too.
    QString folder() const;
    // The export of every region read from the drive, without asking, into
    // folder as "<model>-unit<N>-<date>.cfg"; its path, or empty with why.
    QString writeBackup(int unitId, const QString &programVersion, const QString &folder, QString &why) const;

private:
    void buildConfigExport(const QList<int> &regions, int unitId, const QString &programVersion);
    ConfigAbout aboutNow(int unitId, const QString &programVersion) const;
    void writeConfigFile(const ConfigExport &exported);

    QWidget *window;
    QStatusBar *statusBar;
    QString lastConfigDir;
    QMap<int, QVector<quint16>> regionWords;
};
