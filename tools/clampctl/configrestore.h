#pragma once

// Puts a configuration file into a drive: reads what the drive holds, shows
// the difference per setting, writes only the settings that differ (one
// request each) and reads them back to verify. What differs and what is
// written is the program's own compare (ConfigCompare), so clampctl and the
// window count alike. A file made for another model stops the restore before
// anything is written. The drive's identity texts and its communication
// settings are left alone unless asked for: restoring one drive's file into
// another must not relabel it nor move it to another unit id or baud rate.

#include "configcompare.h"
#include "configfile.h"
#include "unitresult.h"

#include <QList>
#include <QStringList>

class DriveLink;

class ConfigRestore
{
public:
    explicit ConfigRestore(ConfigFile::Contents file);
    explicit ConfigRestore(const QList<ConfigFileEntry> &entries);

    // Writes the identity texts and the unit id and baud rate too.
    void setIncludeIdentity(bool include) { m_includeIdentity = include; }
    // Restores a file whose model differs from the drive's.
    void setForce(bool force) { m_force = force; }
    // With a dry run: a drive that differs from the file fails with ExitCode::Differs.
    void setDifferIsFailure(bool failure) { m_differIsFailure = failure; }

    // Keeps only the entries with these keys; false with why when a key is not in the file.
    bool keepOnly(const QStringList &keys, QString &why);

    // Reads the drive and compares the file with it; false with the link's error.
    bool compare(DriveLink &link, int unit, ConfigCompare &compare, QString &why) const;

    // The difference goes into the result as lines for a person, or as data for
    // --json: building both for every setting would cost as much as the requests.
    enum class Detail
    {
        Lines,
        Json,
    };
    UnitResult run(DriveLink &link, int unit, bool dryRun, Detail detail = Detail::Lines) const;

    // The value of a setting as a person reads it: in its unit and scale.
    // Texts are decoded, and shown with their control characters escaped.
    static QString shown(int address, const QVector<quint16> &words);

private:
    ConfigFile::Contents m_file;
    bool m_includeIdentity = false;
    bool m_force = false;
    bool m_differIsFailure = false;
};
