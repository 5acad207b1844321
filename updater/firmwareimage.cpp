/*
 * Reads a firmware file into memory once, up to MaxBytes, and decides whether it may be sent. load
 * checks that the path is a readable, non-empty file of allowed size, hashes its bytes, and
 * refuses files this program writes. When a checksum file sits beside the image, load also
 * compares the image's MD5 with the sum in it. Early refusals come back with no bytes and no MD5;
 * later ones keep both, with a translated problem.
 */
#include "firmwareimage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// An image carrying only the problem: with an empty md5, canBeSent is false.
FirmwareImage refused(const QString &problem)
{
    FirmwareImage image;
    image.problem = problem;
    return image;
}
} // namespace

FirmwareImage FirmwareImage::load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refused(tr("The file does not exist."));
    if (info.isDir())
        return refused(tr("This is a folder, not a firmware file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(tr("The file cannot be read: %1").arg(file.errorString()));
    // One byte more than allowed tells a file that grew since it was looked at.
    FirmwareImage image;
    image.bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(tr("The file cannot be read: %1").arg(file.errorString()));
    // A larger file is cut off at MaxBytes + 1, so the size reported is the larger of the stat
    // size and the bytes read: a 2 MiB file reads 1048577 bytes, stat says 2097152, and 2097152 is
    // shown.
    const qint64 size
        = image.bytes.size() > MaxBytes ? qMax<qint64>(info.size(), image.bytes.size()) : image.bytes.size();
    image.problem = sizeProblem(size);
    if (!image.problem.isEmpty())
        return refused(image.problem);
    // Hashed before the own-file check, so that refusal still carries an MD5.
    image.md5 = md5Of(image.bytes);

    const QString kind = ownFileKind(image.bytes);
    if (!kind.isEmpty()) {
        image.problem = tr("This is %1 written by this program, not firmware.").arg(kind);
        return image;
    }

    // Without a checksum file, the image stands on its own MD5.
    image.md5File = md5FileFor(path);
    if (image.md5File.isEmpty())
        return image;
    QFile sumFile(image.md5File);
    const QString sumName = QFileInfo(image.md5File).fileName();
    if (!sumFile.open(QIODevice::ReadOnly)) {
        image.problem = tr("The checksum file %1 cannot be read: %2").arg(sumName, sumFile.errorString());
        return image;
    }
    // The MD5 tool writes the bare sum; md5sum adds the file name after it.
    const QString expected
        = QString::fromLatin1(sumFile.read(4096))
              .section(QRegularExpression(QStringLiteral("\\s+")), 0, 0, QString::SectionSkipEmpty)
              .toLower();
    // The first whitespace-separated token must be exactly 32 hex digits; an empty checksum file
    // gives an empty token and lands here.
    if (!QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(expected).hasMatch())
        image.problem = tr("The checksum file %1 holds no MD5 sum.").arg(sumName);
    else if (expected != image.md5) {
        // Only a mismatch gets a short form; other problems are shown whole.
        image.shortProblem = tr("MD5 mismatch with %1").arg(sumName);
        image.problem = tr("MD5 mismatch: the file's sum is %1, %2 says %3. The file is damaged or not the "
                           "one the sum was made for.")
                            .arg(image.md5, sumName, expected);
    }
    return image;
}

QString FirmwareImage::ownFileKind(const QByteArray &bytes)
{
    if (bytes.startsWith("# Clampdesk"))
        return tr("a recording");
    const QByteArray head = bytes.left(4096).trimmed();
    if (head.startsWith('{')) {
        // The whole buffer is parsed, not just the head; text that is not a JSON object gives an
        // empty object and no match.
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == QLatin1String("About") || it.key().startsWith(QLatin1String("Region ")))
                return tr("a configuration file");
        }
    }
    // Settings open with a group header line: "[General]".
    const int lineEnd = head.indexOf('\n');
    // The head was trimmed, so leading blank lines are skipped before the first line is taken.
    const QByteArray firstLine = (lineEnd < 0 ? head : head.left(lineEnd)).trimmed();
    if (QRegularExpression(QStringLiteral("^\\[[A-Za-z0-9_ %]+\\]$"))
            .match(QString::fromLatin1(firstLine))
            .hasMatch())
        return tr("a settings file");
    return QString();
}

QString FirmwareImage::md5FileFor(const QString &path)
{
    const QFileInfo info(path);
    // The first regular file wins: for "a.b.bin" that is "a.b.bin.md5", then "a.b.md5", since
    // completeBaseName drops only the last suffix.
    for (const QString &candidate :
         { info.absoluteFilePath() + QStringLiteral(".md5"),
           info.dir().absoluteFilePath(info.completeBaseName() + QStringLiteral(".md5")) }) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString FirmwareImage::sizeProblem(qint64 size)
{
    if (size == 0)
        return tr("The file is empty: there is nothing to send.");
    if (size > MaxBytes)
        return tr("Too large: %1 bytes (a drive holds %2).").arg(size).arg(MaxBytes);
    return QString();
}

QString FirmwareImage::md5Of(const QByteArray &bytes)
{
    // toHex gives lower-case digits, matching the lower-cased sum from a checksum file.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
