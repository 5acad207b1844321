// Renders the live charts fed by the simulated drive: live with the time
// axis, then paused, zoomed in and with the cursor readout, each in both
// languages, as the whole window and as the chart strip alone:
//   QT_QPA_PLATFORM=offscreen scope_screenshots <folder> [width height | default]
#include "appsettings.h"
#include "apptranslator.h"
#include "axochart.h"
#include "axochartview.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "screenshotsize.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>

using namespace PanelFixture;

namespace {

QPoint plotPoint(AXOChartView *view, double fraction)
{
    const QRectF plot = view->chart()->plotArea();
    return view->mapFromScene(
        view->chart()->mapToScene(QPointF(plot.left() + fraction * plot.width(), plot.center().y())));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scope_screenshots <folder> [width height | default]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QSize size = screenshotSize(argc, argv, 2);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setLanguage(1);
    AppTranslator::instance()->load(1);

    // Stepped by nobody: the values put below stay as they are put.
    SimDrive drive(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--tick"), QStringLiteral("0") });
    if (!drive.start())
        return 1;
    // Position 0 .. 20000, speed up to 400, current up to 1000.
    drive.ok(QStringLiteral("put 0x0301 0 0 0 20000 400 1000"));

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    const auto switchLanguage = [&](int index) {
        auto *languages = child<QComboBox>(&window, "cBoxLanguage");
        languages->setCurrentIndex(languages->findData(index));
        button(&window, "btnLanguageSet")->click();
    };
    auto *position = child<QGroupBox>(&window, "groupBox_position");
    auto *current = child<QGroupBox>(&window, "groupBox_current");
    const auto save = [&](const QString &name) {
        for (const QString &suffix : { QString(), QStringLiteral("_zh_CN") }) {
            switchLanguage(suffix.isEmpty() ? 1 : 0);
            QTest::qWait(100);
            const QPixmap shot = window.grab();
            const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
            shot.save(path);
            const QRect strip(position->mapTo(&window, QPoint()),
                              position->geometry().united(current->geometry()).size());
            const QString stripPath = QDir(folder).filePath(name + suffix + QStringLiteral("_charts.png"));
            shot.copy(strip).save(stripPath);
            std::printf("%s\n%s\n", qPrintable(path), qPrintable(stripPath));
        }
        switchLanguage(1);
    };

    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    // A gripper closing and opening every four seconds, its current peaking
    // as the jaws meet the part; the read pauses for two seconds midway.
    QElapsedTimer clock;
    clock.start();
    QTimer motion;
    QObject::connect(&motion, &QTimer::timeout, [&] {
        const double t = clock.elapsed() / 1000.0;
        const int pos = int(10000 + 9000 * std::sin(t * M_PI / 2));
        const int speed = int(std::abs(300 * std::cos(t * M_PI / 2)));
        const int amps = int(200 + 600 * std::pow(std::max(0.0, std::sin(t * M_PI / 2)), 8));
        drive.ok(
            QStringLiteral("put 0x0609 %1 %2 %3 %4").arg(pos >> 16).arg(pos & 0xFFFF).arg(speed).arg(amps));
    });
    motion.start(50);
    QTest::qWait(7000);
    button(&window, "btnChartRead")->click();
    QTest::qWait(2000);
    button(&window, "btnChartRead")->click();
    QTest::qWait(7000);
    save(QStringLiteral("scope_live"));

    QTest::mouseClick(button(&window, "btnChartPause"), Qt::LeftButton);
    auto *speedView = child<AXOChartView>(&window, "widgetChartSpeed");
    for (int notch = 0; notch < 2; ++notch) {
        const QPoint at = plotPoint(speedView, 0.7);
        QWheelEvent wheel(at, speedView->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(speedView->viewport(), &wheel);
    }
    QTest::qWait(2000); // samples go on arriving behind the frozen view
    const QPoint at = plotPoint(speedView, 0.55);
    QMouseEvent move(QEvent::MouseMove, at, speedView->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(speedView->viewport(), &move);
    save(QStringLiteral("scope_paused_zoomed_cursor"));
    motion.stop();
    window.close();
    return 0;
}
