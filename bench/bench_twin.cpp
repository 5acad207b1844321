// What twin mode costs: the control window connected to the simulated drive
// at the default status cadence (a read every 100 ms), first with the drive
// at rest and then moving back and forth, in normal mode, in twin mode with
// our twin program inside it, and in normal mode again (the baseline is the
// mean of the two normal runs, so drift of the machine's speed shows). For
// twin mode it also reports the twin program's own CPU at rest and while its
// jaws move.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench_twin [--seconds N]
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "benchsupport.h"
#include "communicationthread.h"
#include "simdrive.h"
#include "unitywindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace BenchSupport;

namespace {

// User and system time of another process, from /proc/<pid>/stat.
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields from the state on: utime and stime are the 12th and 13th.
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct Phase
{
    double restCpu = 0; // program, seconds per minute
    double movingCpu = 0;
    double twinRestCpu = 0; // twin program, seconds per minute
    double twinMovingCpu = 0;
    bool ok = false;
};

Phase measure(SimDrive &drive, bool twinMode, int seconds)
{
    Phase phase;
    AppSettings::instance()->setRuntimeMode(twinMode ? 1 : 0);
    AXOControlWindow window;
    window.resize(1440, 860);
    window.show();
    qint64 twin = 0;
    if (twinMode) {
        auto *view = window.findChild<UnityWindow *>();
        if (!view || !waitFor([view] { return view->childWindow() != 0; }, 15000)) {
            std::fprintf(stderr, "the twin's window never turned up\n");
            return phase;
        }
        twin = view->startedProcess();
    }
    auto *connectButton = window.findChild<QAbstractButton *>(QStringLiteral("btnConnect"));
    waitFor([&] { return connectButton->isEnabled(); }, 5000);
    auto *modes = window.findChild<QComboBox *>(QStringLiteral("cBoxConnectMode"));
    modes->setCurrentIndex(modes->findData(1));
    auto *tcpFrame = window.findChild<QFrame *>(QStringLiteral("AXOFrameModbusTCPSettings"));
    tcpFrame->findChild<QComboBox *>(QStringLiteral("cBoxServerIP"))
        ->setEditText(QStringLiteral("127.0.0.1"));
    tcpFrame->findChild<QSpinBox *>(QStringLiteral("sBoxPort"))->setValue(drive.tcpPort());
    connectButton->click();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    if (!waitFor([&] { return thread->communicationStatus(); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return phase;
    }
    window.sendTwinProductModel(QStringLiteral("MA-3"));
    runEvents(2000);

    const double half = seconds / 2.0;
    double cpu0 = cpuSeconds();
    double twin0 = processCpuSeconds(twin);
    runEvents(int(half * 1000));
    phase.restCpu = (cpuSeconds() - cpu0) * 60 / half;
    phase.twinRestCpu = (processCpuSeconds(twin) - twin0) * 60 / half;

    // Back and forth across most of the stroke, a new target every 1.5 s.
    auto *position = window.findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxPosition"));
    window.findChild<QSpinBox *>(QStringLiteral("sBoxSpeed"))->setValue(60);
    auto *go = window.findChild<QAbstractButton *>(QStringLiteral("btnGo"));
    QTimer mover;
    bool outward = true;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        position->setValue(outward ? 17.0 : 3.0);
        outward = !outward;
        go->click();
    });
    mover.start(1500);
    cpu0 = cpuSeconds();
    twin0 = processCpuSeconds(twin);
    runEvents(int(half * 1000));
    phase.movingCpu = (cpuSeconds() - cpu0) * 60 / half;
    phase.twinMovingCpu = (processCpuSeconds(twin) - twin0) * 60 / half;
    mover.stop();
    window.close();
    phase.ok = true;
    return phase;
}

double percentOfCore(double secondsPerMinute)
{
    return secondsPerMinute / 60.0 * 100.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argument(app.arguments(), QStringLiteral("--seconds"), 60);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setBootMode(false);
    SimDrive drive;
    if (!drive.start())
        return 1;
    drive.ok(QStringLiteral("put 0x0100 1"));

    std::printf("platform %s, status read every 100 ms, %d s per mode (half at rest, half moving)\n",
                qPrintable(QGuiApplication::platformName()), seconds);
    const Phase before = measure(drive, false, seconds);
    const Phase twin = measure(drive, true, seconds);
    const Phase after = measure(drive, false, seconds);
    if (!before.ok || !twin.ok || !after.ok)
        return 1;

    const double restBase = (before.restCpu + after.restCpu) / 2;
    const double movingBase = (before.movingCpu + after.movingCpu) / 2;
    std::printf("normal mode: at rest %.2f / %.2f %% of one core, moving %.2f / %.2f %% (before / after)\n",
                percentOfCore(before.restCpu), percentOfCore(after.restCpu), percentOfCore(before.movingCpu),
                percentOfCore(after.movingCpu));
    std::printf("twin mode:   at rest %.2f %% of one core (%+.2f points), moving %.2f %% (%+.2f points)\n",
                percentOfCore(twin.restCpu), percentOfCore(twin.restCpu - restBase),
                percentOfCore(twin.movingCpu), percentOfCore(twin.movingCpu - movingBase));
    std::printf("twin program: at rest %.2f %% of one core, jaws moving %.2f %%\n",
                percentOfCore(twin.twinRestCpu), percentOfCore(twin.twinMovingCpu));
    return 0;
}
