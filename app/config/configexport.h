#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class AXOProtocol;

// The drive's configuration as an export file: which settings of each region
// go into it, their register words, the values the preview shows, and the
// file's bytes. Nothing here reads the drive or shows a widget, so the program
// and the command-line backup write the same file from the same words.

// One exported setting.
struct ConfigEntry
{
    QString key;
    int address = 0;
    // The register words as the file writes them: unsigned, or signed for the
    // one-word settings that hold signed numbers.
    QList<int> values;
    // What the preview shows: the number the words stand for, or the text.
    QVariant shown;
};

struct ConfigRegionExport
{
    int region = 0;
    QString name; // "Region 1", the member name in the file and the preview's tab
    int columns = 1; // columns of the preview page
    QList<ConfigEntry> entries; // in the order the preview lists them
};

struct ConfigExport
{
    QList<ConfigRegionExport> regions; // in selection order
    QJsonObject document; // the regions' members
    // The file's "About" member, written after the regions; empty: none.
    QJsonObject about;
};

// Where a file came from, for its "About" member.
struct ConfigAbout
{
    QString model;
    QString hardwareVersion;
    QString firmwareVersion;
    int unitId = 0;
    QDateTime exported;
    QString programVersion; // "Clampdesk 1.4.6.0", "clampctl 1.4.6"
};

// The words of one region indexed by offset from its first register
// (0x0100 is index 0 of region 1).
using ConfigRegionWords = QMap<int, QVector<quint16>>;

// The regions an export can hold, in the order the selection dialog offers them.
QList<int> exportableRegions();
bool isExportableRegion(int region);

// The entries of one region from its words; empty for a region that is not
// exported. Missing words read as 0.
QList<ConfigEntry> configEntries(int region, const QVector<quint16> &words);

// Builds the export of the selected regions, in selection order; regions that
// are not exported are skipped.
ConfigExport buildConfigExport(const QList<int> &regions, const ConfigRegionWords &words);
// The same from the words last decoded into the protocol's records; each
// region's words are copied under its lock.
ConfigExport buildConfigExport(const QList<int> &regions, const AXOProtocol &protocol);

// A copy of one region record's words taken under its lock; empty for a
// region without a record.
QVector<quint16> recordWords(const AXOProtocol &protocol, int region);

// The identity texts of the identity region's words (index 0 at 0x0800).
ConfigAbout identityAbout(const QVector<quint16> &identityWords);

// The "About" member: the source's fields and "Values", every exported
// setting's value as the operator reads it, in its unit ("20.00 mm").
QJsonObject aboutMember(const ConfigAbout &about, const ConfigExport &exported);

// The file's bytes: Qt's indented JSON, members ordered by name.
QByteArray configFileContents(const QJsonObject &document);
// The same with the "About" member after the regions, so that every region
// keeps its bytes and place whatever the member holds; none when about is empty.
QByteArray configFileContents(const ConfigExport &exported);

// Writes the document to a temporary file beside path and renames it over
// path once whole. On failure path is untouched; returns false and, if error
// is given, the system's reason.
bool writeConfigFile(const QJsonObject &document, const QString &path, QString *error = nullptr);
bool writeConfigFile(const ConfigExport &exported, const QString &path, QString *error = nullptr);

// The proposed file name for an export made at that moment: "config_file_yyyyMMddhhmmss".
QString configFileBaseName(const QDateTime &when);
// The file name of the backup taken before a firmware update, "<model>-unit<n>-yyyyMMdd-HHmmss.cfg";
// the model is cut down to characters that are safe in a file name.
QString updateBackupName(const QString &model, int unit, const QDateTime &when);
// The path with ".cfg" added when its file name has no extension.
QString withConfigSuffix(const QString &path);
