// Renders the traffic view over a gateway to the simulated drive, a frame
// picked and a checksum gone bad, in one language:
//   QT_QPA_PLATFORM=offscreen traffic_screenshots <folder> <0 zh_CN | 1 en_GB>
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "screenshotrun.h"
#include "simdrive.h"
#include "trafficdialog.h"
#include "trafficmodel.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

#include <cstdio>

using namespace PanelFixture;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotRun run;
    if (!run.start(argc, argv))
        return 2;
    const QString folder = run.folder;
    const int language = run.language;

    // A gateway in front of the simulated drive, on a port picked at start, which the window
    // reaches by pass-through.
    SimDrive drive({ QStringLiteral("--gateway"), QStringLiteral("0"), QStringLiteral("--wander") });
    if (!drive.start())
        return 1;
    AXOControlWindow window;
    window.show();
    fillSettings(&window, PassThrough, QStringLiteral("127.0.0.1"), drive.gatewayPort());
    // The traffic view is open and exposed before the connect, so it records the frames of the
    // connect itself.
    button(&window, "btnTraffic")->click();
    auto *dialog = window.findChild<TrafficDialog *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return 1;
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    // 2.5 s of normal traffic, then 1.5 s of frames with a bad checksum, then normal frames again,
    // so the list holds both kinds.
    QTest::qWait(2500);
    drive.ok(QStringLiteral("fault badcrc"));
    QTest::qWait(1500);
    drive.ok(QStringLiteral("fault none"));

    auto *view = dialog->findChild<QTableView *>(QStringLiteral("trafficView"));
    const TrafficModel *model = dialog->model();
    int pick = -1;
    // The search runs from the last row backwards, so the newest good reply to function 0x03 is
    // picked; if there is none, pick stays -1 and no row is clicked.
    for (int row = model->rowCount() - 1; row >= 0 && pick < 0; --row)
        if (model->frame(row).direction == FrameDirection::Reply && model->frame(row).function == 0x03
            && model->frame(row).crc == FrameCrc::Ok)
            pick = row;
    if (pick >= 0) {
        // The model row is mapped through the filter, because the view shows the filter's rows and
        // not the model's.
        const QModelIndex index = dialog->filter()->mapFromSource(model->index(pick, 0));
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    QTest::qWait(300);
    const QString locale = AppSettings::localeName(language);
    const QString all = QDir(folder).filePath(QStringLiteral("traffic_%1.png").arg(locale));
    dialog->grab().save(all);

    button(dialog, "checkBoxTrafficErrors")->click();
    QTest::qWait(200);
    // The last row that the filter still shows once the errors box is toggled is selected.
    view->selectRow(dialog->filter()->rowCount() - 1);
    QTest::qWait(200);
    const QString errors = QDir(folder).filePath(QStringLiteral("traffic_errors_%1.png").arg(locale));
    dialog->grab().save(errors);
    // The main window is grabbed with the traffic view still open over it.
    const QString main = QDir(folder).filePath(QStringLiteral("traffic_window_%1.png").arg(locale));
    window.grab().save(main);
    std::printf("%s\n%s\n%s\n", qPrintable(all), qPrintable(errors), qPrintable(main));
    window.close();
    return 0;
}
