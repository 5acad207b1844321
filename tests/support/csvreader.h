#pragma once

// A small RFC 4180 reader for the recording tests: the file is read as a
// spreadsheet would, so a stray separator or a cut line shows as a wrong
// field count instead of passing unnoticed.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

struct CsvFile
{
    QStringList comments; // lines starting with '#', without the '#'
    QVector<QStringList> records; // the header first
    bool complete = true; // false: the text ends inside a quote or without a line end
};

inline CsvFile parseCsv(const QByteArray &bytes)
{
    CsvFile csv;
    const QString text = QString::fromUtf8(bytes);
    QStringList record;
    QString field;
    bool quoted = false;
    bool atLineStart = true;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (atLineStart && c == QLatin1Char('#')) {
            const int end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0) {
                csv.complete = false;
                break;
            }
            csv.comments.append(text.mid(i + 1, end - i - 1).remove(QLatin1Char('\r')).trimmed());
            i = end + 1;
            continue;
        }
        atLineStart = false;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            record.append(field);
            field.clear();
            csv.records.append(record);
            record.clear();
            atLineStart = true;
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
        ++i;
    }
    if (quoted || !atLineStart)
        csv.complete = false;
    return csv;
}

inline CsvFile readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CsvFile none;
        none.complete = false;
        return none;
    }
    return parseCsv(file.readAll());
}
