#include "stylesheet.h"

#include "appresources.h"
#include "paneware.h"

#include <QFile>
#include <QTextStream>
#include <QWidget>

namespace StyleSheet {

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
    if (!themePath.isEmpty() && QFile::exists(themePath))
        own += readSheet(themePath);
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
