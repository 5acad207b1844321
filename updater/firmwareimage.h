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
    // 32 lowercase hex digits of the bytes read; empty when the file could not be read whole.
    QString md5;
    QString problem; // why it cannot be sent, translated; empty when it can
    // The same in a few words for a small window, where it differs.
    QString shortProblem;
    // The checksum file found beside the image and compared with it; empty when there was none.
    QString md5File;

    bool canBeSent() const { return problem.isEmpty() && !md5.isEmpty(); }

    // A missing path, a folder, an unreadable, empty or oversized file comes
    // back with its problem and no bytes. A file this program wrote (a
    // configuration, its settings, a recording) and an image whose checksum
    // file names another sum come back with their problem and their MD5.
    static FirmwareImage load(const QString &path);
    // Empty when size is fine for a drive.
    static QString sizeProblem(qint64 size);
    static QString md5Of(const QByteArray &bytes);
    // What kind of file of ours the bytes are, translated ("a configuration file");
    // empty when they are none of ours.
    static QString ownFileKind(const QByteArray &bytes);
    // The checksum file the MD5 tool would write for path, if one exists:
    // "fw.bin.md5", else "fw.md5" beside "fw.bin".
    static QString md5FileFor(const QString &path);
};
