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

// False with why ("FILE: ...") when the file cannot be read, is not of that
// shape, or does not agree with the parameter table: every key must be a
// parameter of the drive, at its own address, with its own number of words,
// in its own region, and only once. A file that fails is refused as a whole.
// Entries come in file order: regions and keys by name. "-" reads standard input.
bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why);

// The first key that appears twice in one JSON object of text, or an empty
// string; the JSON reader itself keeps only the last of them.
QString duplicateKey(const QByteArray &text);

} // namespace ConfigFile
