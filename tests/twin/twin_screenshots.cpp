// Renders the control window in twin mode, connected to the simulated drive,
// with our twin program inside it: two moments of a move and two product
// models, in English and in Chinese. Needs a real X server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb twin_screenshots <folder> [default | w h]
// "default" leaves the window at the size it opens at. Each shot's sizes of the
// control area and the twin view go to the standard output.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "panelfixture.h"
#include "registermap.h"
#include "screenshotsize.h"
#include "simdrive.h"
#include "unitywindow.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace PanelFixture;

namespace {

// A shot taken a bit early is still worth having; say so and go on.
void waitOrSay(const std::function<bool()> &condition, int timeoutMs, const char *what)
{
    if (!QTest::qWaitFor(condition, timeoutMs))
        std::fprintf(stderr, "gave up waiting for %s\n", what);
}

bool shoot(const QString &folder, const QString &language, int languageIndex, QSize size)
{
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setLanguage(languageIndex);
    AppSettings::instance()->setRuntimeMode(1);
    AppSettings::instance()->setBootMode(false);
    AppTranslator::instance()->load(languageIndex);

    SimDrive drive;
    if (!drive.start())
        return false;
    drive.ok(QStringLiteral("put 0x0100 1"));

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    const auto save = [&](const QString &name) {
        QTest::qWait(400);
        const QString path = QDir(folder).filePath(QStringLiteral("twin_%1_%2.png").arg(language, name));
        window.screen()->grabWindow(window.winId()).save(path);
        const auto *control = child<QWidget>(&window, "layoutWidget");
        const auto *twin = window.findChild<UnityWindow *>();
        std::printf("%s: window %dx%d, control area %dx%d (needs %d), twin view %dx%d\n", qPrintable(path),
                    window.width(), window.height(), control->width(), control->height(),
                    control->minimumSizeHint().width(), twin ? twin->width() : 0, twin ? twin->height() : 0);
    };
    auto *view = window.findChild<UnityWindow *>();
    if (!view || !QTest::qWaitFor([view] { return view->childWindow() != 0; }, 15000)) {
        std::fprintf(stderr, "the twin's window never turned up\n");
        return false;
    }
    save(QStringLiteral("started"));

    waitOrSay([&] { return button(&window, "btnConnect")->isEnabled(); }, 5000, "the connect button");
    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    if (!QTest::qWaitFor([&] { return thread->communicationStatus(); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return false;
    }
    thread->enqueueCommandInfoRead(nullptr, RegisterMap::MotorRead.address, RegisterMap::MotorRead.count);
    window.sendTwinProductModel(QStringLiteral("MA-2"));
    window.findChild<QTabWidget *>(QStringLiteral("tabWidgetMain"))->setCurrentIndex(0);

    waitOrSay([&] { return button(&window, "btnGo")->isEnabled(); }, 5000, "the Go button");
    const auto moveTo = [&](double millimetres) {
        child<QDoubleSpinBox>(&window, "dSBoxPosition")->setValue(millimetres);
        child<QSpinBox>(&window, "sBoxSpeed")->setValue(20);
        button(&window, "btnGo")->click();
        waitOrSay([&] { return drive.get(0x060B).value(0) != 0; }, 3000, "the move to start");
    };
    // Mid-move: a third of the stroke behind, the target not reached yet.
    moveTo(16.0);
    waitOrSay([&] { return drive.get(0x060D, 2).value(1) > 700; }, 10000, "the jaws to pass 7 mm");
    save(QStringLiteral("ma2_opening"));
    waitOrSay([&] { return drive.get(0x060B).value(0) == 0; }, 10000, "the move to end");
    save(QStringLiteral("ma2_open"));

    window.sendTwinProductModel(QStringLiteral("MA-4"));
    moveTo(3.0);
    waitOrSay([&] { return drive.get(0x060B).value(0) == 0; }, 10000, "the move to end");
    save(QStringLiteral("ma4_closed"));

    window.sendTwinProductModel(QStringLiteral("MA-9"));
    save(QStringLiteral("unlisted_model"));
    window.close();
    AppSettings::instance()->setRuntimeMode(0);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: twin_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QSize size = screenshotSize(argc, argv, 2);
    const bool done
        = shoot(folder, QStringLiteral("en_GB"), 1, size) && shoot(folder, QStringLiteral("zh_CN"), 0, size);
    return done ? 0 : 1;
}
