#pragma once

// Reads a configuration file as the window's export writes it: per region
// ("Region 1" ...), per key, [register address, [raw words]].

#include <QList>
#include <QString>
#include <QVector>

struct ConfigFileEntry
{
    QString region; // "Region 1"
    QString key; // "Pos 10"
    int address = 0;
    QVector<quint16> words;
};

namespace ConfigFile {

// False with why ("FILE: ...") when the file cannot be read or is not of that shape.
// Entries come in file order: regions and keys by name.
bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why);

} // namespace ConfigFile
