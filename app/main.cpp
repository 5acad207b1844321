#include "programversion.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

const char helpText[] = "Usage: Clampdesk [--help | --version]\n"
                        "\n"
                        "Commissions, operates and monitors an electric gripper's drive over Modbus RTU,\n"
                        "Modbus TCP or RTU frames through a TCP serial gateway. Every setting is made in\n"
                        "the window and kept in Settings.ini: beyond these two options the program reads\n"
                        "none of its own; Qt's (such as -platform) work as in every Qt program.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help     show this help and exit\n"
                        "  --version      show the version of Clampdesk, Qt and libmodbus, and exit\n";

// Answered before the application object exists: no window, no settings file,
// no database, nothing in the working folder.
bool answeredInfoOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--version") {
            std::fputs(Platform::versionText(QStringLiteral("Clampdesk")).toLocal8Bit().constData(), stdout);
            return true;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(helpText, stdout);
            return true;
        }
    }
    return false;
}

// Run from the build folder the icon theme does not know the program yet.
QIcon builtInIcon()
{
    QIcon icon;
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/clampdesk-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredInfoOption(argc, argv))
        return 0;
    QApplication app(argc, argv);
    // Docks and task bars match the window to its launcher by these.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.clampdesk.Clampdesk"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("clampdesk"), builtInIcon()));
    return runStartup(app);
}
