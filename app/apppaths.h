#pragma once

#include <QString>

// Where the program's files live. Run from its build folder (or copied into a
// folder of its own) it keeps everything in the working folder. Installed on
// Linux, it keeps the settings and the database in the user's own folders
// (~/.config/Clampdesk, ~/.local/share/Clampdesk) and reads its shipped data
// from the installed share folder.
namespace AppPaths {

// True when the program runs from an installation (its share folder exists
// beside its bin folder).
bool installed();

QString settingsFile();
QString databaseFolder();
QString bootAnimationFile();
// A theme named by a relative path is looked up beside the settings file.
QString themeFile(const QString &name);
QString twinProgram();

} // namespace AppPaths
