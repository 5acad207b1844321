// Renders the history view after a run against the simulated drive with an
// alarm cycle and wandering motion, in one language:
//   QT_QPA_PLATFORM=offscreen history_screenshots <folder> <0 zh_CN | 1 en_GB>
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "historydialog.h"
#include "panelfixture.h"
#include "screenshotrun.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

#include <cstdio>

using namespace PanelFixture;

// Exits with 2 on a rejected command line, with 1 when the drive does not start, the lamp stays
// dark for 5 seconds, or the dialog never shows; otherwise prints three image paths.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotRun run;
    if (!run.start(argc, argv))
        return 2;
    const QString folder = run.folder;
    const int language = run.language;

    SimDrive drive({ QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--alarm-cycle"),
                     QStringLiteral("0x21,700,1300"), QStringLiteral("--wander") });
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
    // The history is built from fixed waits: about one second connected, then 4.5 seconds enabled,
    // during which the alarm cycle and the wandering motion keep running.
    QTest::qWait(1000);
    button(&window, "btnEnable")->click();
    QTest::qWait(4500);
    // The fault is armed only around the Restart press and cleared 1.5 seconds later, so the run
    // ends with the drive answering normally.
    drive.ok(QStringLiteral("fault exception 2 0x2001 0x2001 writes"));
    button(&window, "btnRestart")->click();
    QTest::qWait(1500);
    drive.ok(QStringLiteral("fault none"));
    // Pressing Connect again disconnects; the dark lamp marks the end of the run before History
    // opens.
    button(&window, "btnConnect")->click();
    waitFor([&] { return !connected(&window); }, 5000);

    button(&window, "btnHistory")->click();
    auto *dialog = window.findChild<HistoryDialog *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return 1;
    QTest::qWait(300);
    const QString locale = AppSettings::localeName(language);
    const QString all = QDir(folder).filePath(QStringLiteral("history_%1.png").arg(locale));
    dialog->grab().save(all);
    auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("cBoxHistoryKind"));
    // Picking the second kind gives the view saved as history_alarms_raised.
    kinds->setCurrentIndex(1);
    QTest::qWait(200);
    const QString raised = QDir(folder).filePath(QStringLiteral("history_alarms_raised_%1.png").arg(locale));
    dialog->grab().save(raised);
    const QString main = QDir(folder).filePath(QStringLiteral("history_window_%1.png").arg(locale));
    window.grab().save(main);
    std::printf("%s\n%s\n%s\n", qPrintable(all), qPrintable(raised), qPrintable(main));
    window.close();
    return 0;
}
