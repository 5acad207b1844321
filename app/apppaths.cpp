/*
 * Chooses file locations from one test: whether the data folder exists at the build-configured
 * path relative to the executable's folder. When it does not, and always on Windows, the functions
 * return paths relative to the working folder; when it does, settings and database go to the
 * user's writable locations and shipped files are read beside the executable.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

namespace {

QString beside(const QString &relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // Creates the folder so callers can write into it at once; the result is not checked.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

bool installed()
{
#ifdef Q_OS_WIN
    return false;
#else
    return QFileInfo(beside(QStringLiteral(CLAMPDESK_BIN_TO_DATA))).isDir();
#endif
}

QString settingsFile()
{
    if (!installed())
        return QStringLiteral("Settings.ini");
    return userFolder(QStandardPaths::AppConfigLocation) + QStringLiteral("/Settings.ini");
}

QString databaseFolder()
{
    if (!installed())
        return QStringLiteral("./database");
    return userFolder(QStandardPaths::AppDataLocation) + QStringLiteral("/database");
}

QString bootAnimationFile()
{
    if (!installed())
        return QStringLiteral("./boot.gif");
    return beside(QStringLiteral(CLAMPDESK_BIN_TO_DATA "/boot.gif"));
}

QString themeFile(const QString &name)
{
    if (name.isEmpty() || !installed() || QDir::isAbsolutePath(name))
        return name;
    return QFileInfo(settingsFile()).absoluteDir().filePath(name);
}

QString twinProgram()
{
    if (!installed())
        return QStringLiteral("Unity/AXOModel.exe");
    return beside(QStringLiteral(CLAMPDESK_BIN_TO_TWIN "/AXOModel.exe"));
}

} // namespace AppPaths
