#include "firmwareimage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {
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
    const qint64 size
        = image.bytes.size() > MaxBytes ? qMax<qint64>(info.size(), image.bytes.size()) : image.bytes.size();
    image.problem = sizeProblem(size);
    if (!image.problem.isEmpty())
        return refused(image.problem);
    image.md5 = md5Of(image.bytes);
    return image;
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
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
