#pragma once

// The start the screenshot programs share: "<program> <folder> <0 zh_CN | 1 en_GB>",
// the pictures' folder made, a scratch working folder for the settings the
// window writes, and the language loaded before any window exists.

#include "appsettings.h"
#include "apptranslator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

class ScreenshotRun
{
public:
    // False, after printing how to call the program, when an argument is missing.
    bool start(int argc, char *argv[])
    {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s <folder> <0|1>\n",
                         qPrintable(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()));
            return false;
        }
        folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
        QDir().mkpath(folder);
        language = std::atoi(argv[2]);
        QDir::setCurrent(work.path());
        AppSettings::instance()->setLanguage(language);
        AppTranslator::instance()->load(language);
        return true;
    }

    QString folder;
    int language = 0;

private:
    QTemporaryDir work;
};
