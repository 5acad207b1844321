// Renders the window after the simulated drive refused a "Set" on the PID
// page, in one language:
//   QT_QPA_PLATFORM=offscreen refusal_screenshots <folder> <0 zh_CN | 1 en_GB>
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "screenshotrun.h"
#include "simdrive.h"

#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdio>

using namespace PanelFixture;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotRun run;
    // start prints the usage and returns false when the folder or language is missing; the program
    // then exits with code 2.
    if (!run.start(argc, argv))
        return 2;
    const QString folder = run.folder;
    const int language = run.language;

    SimDrive drive;
    if (!drive.start())
        return 1;
    AXOControlWindow window;
    window.show();
    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(800);

    child<QTabWidget>(&window, "tabWidgetMain")->setCurrentWidget(child<QWidget>(&window, "tabSettings"));
    child<QTabWidget>(&window, "tabWidgetSettings")->setCurrentWidget(child<QWidget>(&window, "tabPID"));
    // Armed only after the connect and its first reads, so that the Set below is the request that
    // meets the refusal.
    drive.ok(QStringLiteral("fault exception 3 0x0200 0x0206 writes"));
    auto *p = child<QSpinBox>(&window, "sBoxPID_P");
    // Raised by 5 so that the Set carries a changed value.
    p->setValue(p->value() + 5);
    button(&window, "btnPIDSet")->click();
    // Any status-bar message counts as the refusal arriving; after 5 s without one the run fails.
    if (!waitFor([&] { return !window.statusBar()->currentMessage().isEmpty(); }, 5000)) {
        std::fprintf(stderr, "no message\n");
        return 1;
    }
    QTest::qWait(500);
    const QString path
        = QDir(folder).filePath(QStringLiteral("refused_set_%1.png").arg(AppSettings::localeName(language)));
    window.grab().save(path);
    // The message text is printed after the path, so the wording can be checked without opening
    // the picture.
    std::printf("%s\n%s\n", qPrintable(path), qPrintable(window.statusBar()->currentMessage()));
    window.close();
    return 0;
}
