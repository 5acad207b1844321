// Build helper: turns a password held in a file into a C header that defines
// its salted hash record, so a program carries only the record. A header that
// already holds a record of the same password is left as it is, which keeps
// rebuilds from salting anew.

#include "passwordrecord.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <password file> <header> <macro name>\n", argv[0]);
        return 2;
    }
    QFile input(QFile::decodeName(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString password = QString::fromUtf8(input.readAll());
    const QString headerPath = QFile::decodeName(argv[2]);
    const QString macro = QString::fromLatin1(argv[3]);

    QFile existing(headerPath);
    if (existing.open(QIODevice::ReadOnly)) {
        const QRegularExpression recordLine(QStringLiteral("#define %1 \"([^\"]*)\"").arg(macro));
        const QRegularExpressionMatch match = recordLine.match(QString::fromLatin1(existing.readAll()));
        if (match.hasMatch() && Paneware::verifyPassword(password, match.captured(1)))
            return 0;
    }

    QSaveFile header(headerPath);
    if (!header.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const QString record = Paneware::hashPassword(password);
    header.write(QStringLiteral("#pragma once\n// Generated at build time.\n#define %1 \"%2\"\n")
                     .arg(macro, record)
                     .toLatin1());
    return header.commit() ? 0 : 1;
}
