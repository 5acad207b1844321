#pragma once

#include "flashgate_global.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// A firmware file read once: the bytes hashed are the bytes sent, whatever
// happens to the file afterwards.
struct FLASHGATE_EXPORT FirmwareImage
{
    Q_DECLARE_TR_FUNCTIONS(FirmwareImage)

public:
    // The most a drive's flash holds; a larger file is no firmware for it.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    QByteArray bytes;
    QString md5; // 32 lowercase hex digits; empty when the file cannot be sent
    QString problem; // why it cannot be sent, translated; empty when it can

    bool canBeSent() const { return problem.isEmpty() && !md5.isEmpty(); }

    // A missing path, a folder, an unreadable, empty or oversized file comes
    // back with its problem and no bytes.
    static FirmwareImage load(const QString &path);
    // Empty when size is fine for a drive.
    static QString sizeProblem(qint64 size);
    static QString md5Of(const QByteArray &bytes);
};
