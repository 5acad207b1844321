/*
 * Hands the command line to ClampCtl, whose result becomes the exit code.
 */
#include "clampctl.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("clampctl"));
    return ClampCtl().run(QCoreApplication::arguments());
}
