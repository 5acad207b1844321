#pragma once

// Reads a configuration file as the export writes it: per region
// ("Region 1" ...), per key, [register address, [raw words]], and since the
// export describes itself, an "About" member with the drive's identity and
// the values in their units. Files without "About" read as well. A value
// the parameter table would not accept is no fault of the file (the drive it
// was saved from held it); the compare refuses to write it. The window's
// import and clampctl's restore both read through here, so a file one of
// them refuses the other refuses too, with the same message.

#include <QCoreApplication>
#include <QJsonObject>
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

// The first problem found; a file with a problem is refused as a whole.
enum class Problem
{
    None,
    Unreadable, // cannot be opened or read
    Truncated, // the text ends before the configuration does
    NotConfiguration, // not JSON, or not of a configuration's shape
    Mismatch, // a key that is no setting of the drive, or not at its address, words or region
    Duplicate, // a key or region twice
    Empty, // no settings at all
};

struct Contents
{
    Problem problem = Problem::None;
    // The first problem, led by the file's name: "line3.cfg: 'P' appears twice; nothing written".
    QString why;
    // In file order: regions and keys by name.
    QList<ConfigFileEntry> entries;
    // The file's "About" member; empty for a file made before it existed.
    QJsonObject about;

    bool ok() const { return problem == Problem::None; }
};

// "-" reads standard input.
Contents readFile(const QString &path);
// The same from bytes already read; name leads the messages.
Contents parse(const QByteArray &text, const QString &name);

// False with why when the file has a problem.
bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why);

// The first key that appears twice in one JSON object of text, or an empty
// string; the JSON reader itself keeps only the last of them.
QString duplicateKey(const QByteArray &text);

// Text from a file or a drive as a terminal or a message may show it: control
// characters become \xNN (and a backslash \\), so a key or a model name
// cannot move the cursor, clear the screen or fake a line.
QString printable(const QString &text);

} // namespace ConfigFile
