#include "stylesheet.h"

#include "applogging.h"
#include "appresources.h"
#include "paneware.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QWidget>

namespace StyleSheet {

namespace {

// A style sheet is kilobytes; anything much larger is not one.
constexpr qint64 maxThemeSize = 1024 * 1024;

// The theme path comes from a hand-editable file: only a regular file of
// sheet size is read, so a device or a FIFO named there cannot fill memory or
// block start-up.
QString readTheme(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (!info.isFile() || info.size() > maxThemeSize) {
        qCWarning(lcWindow).noquote() << "Theme ignored, not a style sheet file:" << path;
        return QString();
    }
    return readSheet(path);
}

} // namespace

QString readSheet(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // A byte-order mark left in the middle of the composed text would spoil
    // the first selector after it; QTextStream drops it.
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    return in.readAll();
}

QString kitStyleSheet()
{
    // The kit reads its component sheet, then its frame sheet.
    return Paneware::styleSheet();
}

QString ownStyleSheet(const QString &themePath)
{
    initAppResources();
    QString own = readSheet(QStringLiteral(":/qss/Resource/qss/main.qss"));
    if (!themePath.isEmpty())
        own += readTheme(themePath);
    return own;
}

QString compose(const QString &own, const QString &extra)
{
    QString style = kitStyleSheet() + own;
    if (!extra.isEmpty())
        style += extra;
    return style;
}

void apply(QWidget *target, const QString &own, const QString &extra)
{
    target->setStyleSheet(compose(own, extra));
}

} // namespace StyleSheet
