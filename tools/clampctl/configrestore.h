#pragma once

// Puts a configuration file into a drive: reads what the drive holds, shows
// the difference per setting, writes only the settings that differ (one
// request each) and reads them back to verify. Settings the parameter table
// would refuse stop the restore before anything is written.

#include "configfile.h"
#include "unitresult.h"

#include <QList>
#include <QStringList>

class DriveLink;

class ConfigRestore
{
public:
    explicit ConfigRestore(QList<ConfigFileEntry> entries);

    // Keeps only the entries with these keys; false with why when a key is not in the file.
    bool keepOnly(const QStringList &keys, QString &why);

    struct Change
    {
        ConfigFileEntry entry;
        QVector<quint16> drive;
    };
    // Reads the drive and returns the settings that differ; false with the link's error.
    bool differences(DriveLink &link, int unit, QList<Change> &changes, QString &why) const;

    // The difference goes into the result as lines for a person, or as data for
    // --json: building both for every setting would cost as much as the requests.
    enum class Detail
    {
        Lines,
        Json,
    };
    UnitResult run(DriveLink &link, int unit, bool dryRun, Detail detail = Detail::Lines) const;

    // The value of a setting as a person reads it: in its unit and scale.
    static QString shown(const ConfigFileEntry &entry, const QVector<quint16> &words);

private:
    struct Block
    {
        int address;
        int count;
    };
    QList<Block> blocksFor(const QList<ConfigFileEntry> &entries) const;
    bool readBlocks(DriveLink &link, int unit, const QList<ConfigFileEntry> &entries,
                    QHash<int, quint16> &image) const;

    QList<ConfigFileEntry> m_entries;
};
