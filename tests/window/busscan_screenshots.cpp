// Renders "Find drives…" after a scan of a gateway line with three drives, one
// of them with an alarm and a garbled reply at another id, in one language:
//   QT_QPA_PLATFORM=offscreen busscan_screenshots <folder> <0 zh_CN | 1 en_GB>
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "busscandialog.h"
#include "panelfixture.h"
#include "screenshotrun.h"
#include "simdrive.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>

using namespace PanelFixture;

// Exits with 2 when run.start rejects the command line, with 1 when the simulated drive does not
// start or the dialog never shows, and with 0 after both images are saved and their paths printed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotRun run;
    if (!run.start(argc, argv))
        return 2;
    const QString folder = run.folder;
    const int language = run.language;

    // Four ids answer, with id 5 given the badcrc fault. That gives the three drives at ids 1, 2
    // and 4 and the garbled reply at id 5.
    SimDrive drive({ QStringLiteral("--gateway"), QStringLiteral("0"), QStringLiteral("--unit-ids"),
                     QStringLiteral("1,2,4,5"), QStringLiteral("--fault"), QStringLiteral("badcrc 5"),
                     QStringLiteral("--alarm-cycle"), QStringLiteral("0x21,600000,1000") });
    if (!drive.start())
        return 1;
    AXOControlWindow window;
    window.show();
    fillSettings(&window, PassThrough, QStringLiteral("127.0.0.1"), drive.gatewayPort());
    auto *profiles = child<QComboBox>(&window, "cBoxConnectProfile");
    profiles->setEditText(QStringLiteral("Press 4 gateway"));
    button(&window, "btnProfileSave")->click();
    button(&window, "btnFindDrives")->click();
    // The dialog is looked up as a child of the window; a null result or a dialog that is never
    // exposed ends the run with 1.
    auto *dialog = window.findChild<BusScanDialog *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return 1;
    // Raising the last id to 16 makes the scan run past the highest simulated id, so silent ids
    // are part of the result too.
    child<QSpinBox>(dialog, "sBoxScanLastUnit")->setValue(16);
    child<QPushButton>(dialog, "btnScanStart")->click();
    // Start is disabled while the scan runs, so its being enabled again marks the end. The wait's
    // result is not checked, so after 20 seconds the grab happens anyway.
    waitFor([&] { return child<QPushButton>(dialog, "btnScanStart")->isEnabled(); }, 20000);
    QTest::qWait(300);
    const QString locale = AppSettings::localeName(language);
    // localeName turns the language number into the file suffix; language 1 gives
    // busscan_en_GB.png.
    const QString shot = QDir(folder).filePath(QStringLiteral("busscan_%1.png").arg(locale));
    dialog->grab().save(shot);
    const QString main = QDir(folder).filePath(QStringLiteral("busscan_window_%1.png").arg(locale));
    window.grab().save(main);
    std::printf("%s\n%s\n", qPrintable(shot), qPrintable(main));
    window.close();
    return 0;
}
