// Renders the "Multi Position" tab connected to the simulated drive while a
// point program runs, in both languages, at 1280 x 800 and at the window's
// minimum size scrolled to the table's far corner:
//   QT_QPA_PLATFORM=offscreen multipos_screenshots <folder>
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace PanelFixture;

// The connect button's text depends on the language; its indicator does not.
static bool isConnected(QWidget *window)
{
    return child<QAbstractButton>(window, "statusBoxConnect")->isChecked();
}

// Returns false only when the lamp stays dark for 5 seconds; the results of the later waits are
// ignored, so shots are taken even when the program has not reached its point.
static bool shoot(SimDrive &drive, const QString &folder, int language)
{
    AppSettings::instance()->setLanguage(language);
    AppTranslator::instance()->load(language);
    // The locale is worked out here: language 0 gives zh_CN and any other value en_GB.
    const QString locale = language == 0 ? QStringLiteral("zh_CN") : QStringLiteral("en_GB");

    AXOControlWindow window;
    window.resize(1280, 800);
    // Both tabs are chosen before show, so the window's first paint is already the Multi Position
    // page.
    window.findChild<QTabWidget *>(QStringLiteral("tabWidgetMain"))->setCurrentIndex(1);
    auto *controlTabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetControl"));
    controlTabs->setCurrentWidget(child<QWidget>(&window, "tabMultiPos"));
    window.show();
    const auto save = [&](const QString &name) {
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(locale + QLatin1Char('_') + name + QStringLiteral(".png"));
        window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };

    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return isConnected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return false;
    }
    QTest::qWait(500);
    auto *point = child<QSpinBox>(&window, "sBoxCurrentSelectNum");
    auto *cycles = child<QSpinBox>(&window, "sBoxCurrentCycleNum");
    button(&window, "btnMultiPosRun")->click();
    // Waits for at least one finished cycle and point 3 being current, so the running shot shows a
    // program in progress.
    waitFor([&] { return cycles->value() >= 1 && point->value() == 3; }, 8000);
    save(QStringLiteral("multipos_running"));

    // At minimum size the table no longer fits, and setting both scroll bars to their maximum
    // shows its far corner.
    window.resize(window.minimumSize());
    QTest::qWait(200);
    auto *table = child<QAbstractItemView>(&window, "pointTableView");
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    // Waits for point 2 as the current point, so the narrow shot also shows the program still
    // running.
    waitFor([&] { return point->value() == 2; }, 8000);
    save(QStringLiteral("multipos_narrow_scrolled"));

    // Stopping, disconnecting and waiting for the thread to end let the next language's window
    // start from a stopped worker.
    button(&window, "btnMultiPosStop")->click();
    QTest::qWait(300);
    button(&window, "btnConnect")->click();
    waitFor([&] { return !isConnected(&window); }, 5000);
    threadEnded();
    window.close();
    return true;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: multipos_screenshots <folder>\n");
        return 2;
    }
    // The image folder is made absolute before the working folder changes, so a relative argument
    // still means the folder it was given from.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    SimDrive drive;
    if (!drive.start())
        return 1;
    // An enabled drive in cycle mode over points 1 to 4 until stopped.
    drive.ok(QStringLiteral("put 0x0100 1"));
    drive.ok(QStringLiteral("put 0x0110 1 1 4 1 0 0 1"));

    // The loop stops at the first language whose window does not connect, and main then returns 1.
    for (int language : { 0, 1 }) {
        if (!shoot(drive, folder, language))
            return 1;
    }
    return 0;
}
