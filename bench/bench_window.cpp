// The control window connected to the simulated drive (Modbus TCP on
// loopback) at the default status cadence:
//   - CPU time per minute and resident memory, against the same window left
//     disconnected for the baseline period;
//   - the time from pressing "Go" to the motion read-back reaching the window,
//     against the drive's own round trip as seen by the worker;
//   - the caller's time to queue a write to 255 units;
//   - with "Record" on, at the status rate and fast: CPU against the connected
//     minutes above, rows written per second and the rate the window shows;
//   - the same with the charts' history full (--history-minutes of samples
//     fed in first): live over the default span, then live over the whole
//     history, the widest span a user can zoom out to;
//   - with the traffic view open (--traffic-minutes, 0 leaves it out): CPU
//     against the connected minutes with it closed, frames in the view;
//   - then over Modbus RTU on an emulated 9600 baud line (the simulated
//     drive holds every byte back for its time on the line): the length of
//     the command queue, sampled every 10 ms, and "Go" to read-back there.
//
//   bench_window [--minutes N] [--baseline-seconds S] [--presses N] [--line-minutes N]
//                [--record-seconds S] [--history-minutes N] [--traffic-minutes N]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g.
// under xvfb-run -a with QT_QPA_PLATFORM=xcb).
#include "appsettings.h"
#include "axochart.h"
#include "axochartview.h"
#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "benchsupport.h"
#include "charttimeline.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "connectparam.h"
#include "simdrive.h"
#include "trafficdialog.h"
#include "trafficmodel.h"
#include "wirehub.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace BenchSupport;

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[index];
}

// Paint events per widget while the window runs, to show what a status
// result makes the window repaint.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QString name = watched->objectName().isEmpty()
                ? QString::fromLatin1(watched->metaObject()->className())
                : watched->objectName();
            ++counts[name];
            ++total;
        }
        return false;
    }

    void print(double seconds, int shown) const
    {
        std::vector<std::pair<int, QString>> sorted;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            sorted.emplace_back(it.value(), it.key());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        std::printf("paint events: %.1f per second in %d widgets; most painted:\n", total / seconds,
                    int(counts.size()));
        for (size_t i = 0; i < sorted.size() && int(i) < shown; ++i)
            std::printf("  %6.1f/s  %s\n", sorted[i].first / seconds, qPrintable(sorted[i].second));
    }

private:
    QHash<QString, int> counts;
    int total = 0;
};

struct GoTimes
{
    std::vector<double> toWindow; // ms from the press until the window has the read-back
    std::vector<double> toWorker; // ms until the worker emitted it: the drive's round trip
};

// Presses "Go" and times the motion read-back of each press; empty when a
// read-back never came. The worker's emit time is the drive's round trip; the
// receiver below is connected after the window, so it runs once the window
// has handled the same result.
GoTimes goToReadBack(AXOControlWindow &window, CommunicationThread *thread, int presses)
{
    std::atomic<qint64> workerNs { 0 };
    QElapsedTimer clock;
    clock.start();
    QObject receiver;
    QObject::connect(
        thread, &CommunicationThread::readInterfaceResultSignal, &receiver,
        [&](QObject *, int region, AXORegionData *) {
            if (region == 1)
                workerNs.store(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    qint64 windowNs = 0;
    QEventLoop *waiting = nullptr;
    QObject::connect(thread, &CommunicationThread::readInterfaceResultSignal, &receiver,
                     [&](QObject *, int region, AXORegionData *) {
                         if (region != 1)
                             return;
                         windowNs = clock.nsecsElapsed();
                         if (waiting)
                             waiting->quit();
                     });
    auto *go = window.findChild<QAbstractButton *>(QStringLiteral("btnGo"));
    GoTimes times;
    for (int i = 0; i < presses; ++i) {
        windowNs = 0;
        workerNs.store(0);
        const qint64 pressed = clock.nsecsElapsed();
        go->click();
        if (windowNs == 0) {
            QEventLoop loop;
            waiting = &loop;
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            waiting = nullptr;
        }
        if (windowNs == 0) {
            std::fprintf(stderr, "no read-back for press %d\n", i);
            return {};
        }
        times.toWindow.push_back((windowNs - pressed) / 1e6);
        times.toWorker.push_back((workerNs.load() - pressed) / 1e6);
        runEvents(i % 7 == 0 ? 35 : 10); // not in step with the status read
    }
    return times;
}

// Presses "Record" and answers its save dialog with path.
bool startRecording(AXOControlWindow &window, const QString &path, bool fast)
{
    window.findChild<QCheckBox *>(QStringLiteral("checkBoxRecordFast"))->setChecked(fast);
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start();
    auto *record = window.findChild<QAbstractButton *>(QStringLiteral("btnRecord"));
    record->click();
    return record->text() != QLatin1String("Record");
}

int rowsIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int rows = -1; // the header
    for (const QByteArray &line : file.readAll().split('\n'))
        rows += !line.isEmpty() && !line.startsWith('#');
    return rows;
}

// The window recording the drive, at the status rate and fast, each for
// seconds: CPU beside the connected minutes without recording, the rows that
// reached the file per second and the rate the window states.
bool benchRecording(AXOControlWindow &window, const QString &folder, int seconds, double connectedPerMinute,
                    const char *link)
{
    auto *rateLabel = window.findChild<QLabel *>(QStringLiteral("labelRecordRate"));
    for (const bool fast : { false, true }) {
        // A name of its own per link: the save dialog would ask before replacing a file.
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1 %2.csv")
                .arg(QLatin1String(link), fast ? QLatin1String("fast") : QLatin1String("status")));
        if (!startRecording(window, path, fast)) {
            std::fprintf(stderr, "recording did not start\n");
            return false;
        }
        runEvents(1000);
        const double cpu0 = cpuSeconds();
        const int rows0 = rowsIn(path);
        QElapsedTimer clock;
        clock.start();
        runEvents(seconds * 1000);
        const double used = cpuSeconds() - cpu0;
        const double elapsed = clock.elapsed() / 1000.0;
        // Counted before the stop's flush: only what the one-second flushes wrote.
        const int rows = rowsIn(path) - rows0;
        const QString shown = rateLabel->text();
        window.findChild<QAbstractButton *>(QStringLiteral("btnRecord"))->click();
        const double perMinute = used * 60.0 / elapsed;
        const QString beside = connectedPerMinute > 0 ? QStringLiteral(", %1x connected without recording")
                                                            .arg(perMinute / connectedPerMinute, 0, 'f', 2)
                                                      : QString();
        std::printf("%s, recording %s, %d s: cpu %.2f s/min (%.2f %% of one core%s), %.1f rows/s reached the "
                    "file, window shows \"%s\"\n",
                    link, fast ? "fast" : "at the status rate", seconds, perMinute, perMinute / 60.0 * 100.0,
                    qPrintable(beside), rows / elapsed, qPrintable(shown));
        std::fflush(stdout);
    }
    return true;
}

// CPU time of one minute and the paint events of its last ten seconds.
void measureMinute(QApplication &app, const char *label, double idlePerMinute)
{
    const double cpu0 = cpuSeconds();
    runEvents(50 * 1000);
    PaintCounter paints;
    app.installEventFilter(&paints);
    runEvents(10 * 1000);
    app.removeEventFilter(&paints);
    const double used = cpuSeconds() - cpu0;
    std::printf("%s: cpu %.2f s/min (%.2f %% of one core, %.1fx baseline), rss %.1f MiB\n", label, used,
                used / 60.0 * 100.0, idlePerMinute > 0 ? used / idlePerMinute : 0.0, residentMiB());
    paints.print(10, 4);
    std::fflush(stdout);
}

// The charts' cost with a full history: the reads stopped, minutes of
// samples fed in before now at the status rate, the reads started again.
void measureFullHistory(QApplication &app, AXOControlWindow &window, int minutes, double idlePerMinute)
{
    auto *readButton = window.findChild<QAbstractButton *>(QStringLiteral("btnChartRead"));
    readButton->click();
    runEvents(500);
    QList<AXOChart *> charts;
    for (const char *name : { "widgetChartPosition", "widgetChartSpeed", "widgetChartCurrent" })
        charts.append(
            qobject_cast<AXOChart *>(window.findChild<AXOChartView *>(QLatin1String(name))->chart()));
    ChartTimeline *timeline = charts.first()->timeline();
    const qint64 now = timeline->now();
    const int samples = minutes * 60 * 10;
    for (AXOChart *chart : qAsConst(charts)) {
        chart->clearData();
        for (int i = 0; i < samples; ++i)
            chart->addSample(now - qint64(samples - i) * 100, 100 + 80 * ((i / 25) % 2));
    }
    readButton->click();
    runEvents(2000);
    std::printf("charts' history: %d samples each (capacity %d, %.0f KiB for the three)\n",
                charts.first()->history().size(), AXOChart::HistoryCapacity,
                3.0 * AXOChart::HistoryCapacity * sizeof(ChartHistory::Sample) / 1024.0);
    measureMinute(app, "full history, live over 10 s", idlePerMinute);

    const ChartHistory &history = charts.first()->history();
    timeline->zoom(1e9, timeline->viewEndMs(), history.oldest().ms);
    timeline->setLive(true);
    runEvents(1000);
    std::printf("span now %.0f s\n", timeline->spanMs() / 1000.0);
    measureMinute(app, "full history, live over the whole history", idlePerMinute);
    timeline->zoom(double(ChartTimeline::DefaultSpanMs) / timeline->spanMs(), timeline->viewEndMs(),
                   history.oldest().ms);
    timeline->setLive(true);
}

// The window's cost with the traffic view open over the status reads, then closed again.
void measureTraffic(AXOControlWindow &window, int minutes, double closedPerMinute)
{
    window.findChild<QAbstractButton *>(QStringLiteral("btnTraffic"))->click();
    auto *traffic = window.findChild<TrafficDialog *>();
    runEvents(2000);
    for (int minute = 1; minute <= minutes; ++minute) {
        const int rows0 = traffic->model()->rowCount();
        const double cpu0 = cpuSeconds();
        runEvents(60 * 1000);
        const double used = cpuSeconds() - cpu0;
        std::printf("traffic view open, minute %d: cpu %.2f s (%.2f %% of one core, %.2fx closed), "
                    "%d frames into the view, %d held, rss %.1f MiB\n",
                    minute, used, used / 60.0 * 100.0, closedPerMinute > 0 ? used / closedPerMinute : 0.0,
                    traffic->model()->rowCount() - rows0, traffic->model()->rowCount(), residentMiB());
        std::fflush(stdout);
    }
    traffic->close();
    runEvents(500);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int minutes = argument(args, QStringLiteral("--minutes"), 3);
    const int baselineSeconds = argument(args, QStringLiteral("--baseline-seconds"), 30);
    const int presses = argument(args, QStringLiteral("--presses"), 500);
    const int lineMinutes = argument(args, QStringLiteral("--line-minutes"), 1);
    const int recordSeconds = argument(args, QStringLiteral("--record-seconds"), 30);
    const int historyMinutes = argument(args, QStringLiteral("--history-minutes"), 10);
    const int trafficMinutes = argument(args, QStringLiteral("--traffic-minutes"), 1);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance();

    SimDrive drive;
    if (!drive.start())
        return 1;

    AXOControlWindow window;
    window.resize(1280, 800);
    window.show();
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();

    // Baseline: the window shown, not connected.
    runEvents(1000);
    double cpu0 = cpuSeconds();
    const double rssIdle = residentMiB();
    runEvents(baselineSeconds * 1000);
    const double idlePerMinute = (cpuSeconds() - cpu0) * 60.0 / baselineSeconds;
    std::printf("platform %s, status read every 100 ms\n", qPrintable(QGuiApplication::platformName()));
    std::printf("baseline (disconnected, %d s): cpu %.2f s/min (%.2f %% of one core), rss %.1f MiB\n",
                baselineSeconds, idlePerMinute, idlePerMinute / 60.0 * 100.0, rssIdle);

    auto *modes = window.findChild<QComboBox *>(QStringLiteral("cBoxConnectMode"));
    modes->setCurrentIndex(modes->findData(1));
    auto *tcpFrame = window.findChild<QFrame *>(QStringLiteral("AXOFrameModbusTCPSettings"));
    tcpFrame->findChild<QComboBox *>(QStringLiteral("cBoxServerIP"))
        ->setEditText(QStringLiteral("127.0.0.1"));
    tcpFrame->findChild<QSpinBox *>(QStringLiteral("sBoxPort"))->setValue(drive.tcpPort());
    auto *connectButton = window.findChild<QAbstractButton *>(QStringLiteral("btnConnect"));
    connectButton->click();
    if (!waitFor([&] { return thread->communicationStatus(); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    int statusResults = 0;
    QObject counter;
    QObject::connect(thread, &CommunicationThread::readInterfaceResultSignal, &counter,
                     [&](QObject *, int region, AXORegionData *) { statusResults += region == 6; });

    runEvents(2000);
    const double rssStart = residentMiB();
    std::printf("connected: rss at start %.1f MiB\n", rssStart);
    double worst = 0;
    double connectedCpu = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        cpu0 = cpuSeconds();
        const int results0 = statusResults;
        runEvents(60 * 1000);
        const double used = cpuSeconds() - cpu0;
        worst = std::max(worst, used);
        connectedCpu += used;
        std::printf("minute %d: cpu %.2f s (%.2f %% of one core, %.1fx baseline), %d status results, "
                    "rss %.1f MiB\n",
                    minute, used, used / 60.0 * 100.0, idlePerMinute > 0 ? used / idlePerMinute : 0.0,
                    statusResults - results0, residentMiB());
        std::fflush(stdout);
    }
    const double rssEnd = residentMiB();
    std::printf("connected: rss at end %.1f MiB (%+.1f MiB), worst minute %.2f %% of one core\n", rssEnd,
                rssEnd - rssStart, worst / 60.0 * 100.0);
    if (trafficMinutes > 0)
        measureTraffic(window, trafficMinutes, connectedCpu / std::max(1, minutes));

    {
        PaintCounter paints;
        app.installEventFilter(&paints);
        const int seconds = 10;
        runEvents(seconds * 1000);
        app.removeEventFilter(&paints);
        paints.print(seconds, 12);
    }
    if (historyMinutes > 0)
        measureFullHistory(app, window, historyMinutes, idlePerMinute);

    if (!benchRecording(window, work.path(), recordSeconds, connectedCpu / std::max(1, minutes),
                        "Modbus TCP"))
        return 1;

    const GoTimes go = goToReadBack(window, thread, presses);
    if (go.toWindow.empty())
        return 1;
    const std::vector<double> &toWindow = go.toWindow;
    const std::vector<double> &toWorker = go.toWorker;
    const double p50 = percentile(toWindow, 0.5);
    const double p99 = percentile(toWindow, 0.99);
    const double b50 = percentile(toWorker, 0.5);
    const double b99 = percentile(toWorker, 0.99);
    std::printf("Go to read-back in the window (%d presses): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                presses, p50, p99, *std::max_element(toWindow.begin(), toWindow.end()));
    std::printf(
        "baseline, Go to read-back at the worker: p50 %.2f ms, p99 %.2f ms (window share p50 %.2f ms, "
        "ratio %.2fx)\n",
        b50, b99, p50 - b50, b50 > 0 ? p50 / b50 : 0.0);

    // The caller's share of a write to many units: queueing only, the worker
    // paces the units on the wire. The drive has one unit, so the link drops
    // at the second; only the time to queue counts here.
    ConnectParam *param = thread->getCommunicationHelper()->getCommunication()->getConnectParam();
    param->deviceNum = 255;
    QElapsedTimer queueing;
    queueing.start();
    thread->enqueueCommandInfoWriteMultiple(nullptr, 0x0102, { 0, 1000, 50, 50, 50, 50, 1 });
    const double queueMs = queueing.nsecsElapsed() / 1e6;
    param->deviceNum = 1;
    std::printf("queueing a write to 255 units: %.3f ms in the caller (10 ms apart on the wire: %.0f ms)\n",
                queueMs, 255 * 10.0);
    waitFor([&] { return !thread->isRunning(); }, 10000);

    // The same window on a 9600 baud serial line.
    SimDrive slowDrive({ QStringLiteral("--rtu"), QStringLiteral("pty"), QStringLiteral("--line-baud"),
                         QStringLiteral("9600") });
    if (!slowDrive.start())
        return 1;
    modes->setCurrentIndex(modes->findData(0));
    auto *rtuFrame = window.findChild<QFrame *>(QStringLiteral("AXOFrameModbusRTUSettings"));
    rtuFrame->findChild<QComboBox *>(QStringLiteral("cBoxRtuName"))->setEditText(slowDrive.rtuPath());
    if (!waitFor([&] { return connectButton->isEnabled() && !thread->isRunning(); }, 5000))
        return 1;
    connectButton->click();
    if (!waitFor([&] { return thread->communicationStatus(); }, 5000)) {
        std::fprintf(stderr, "no connection on the serial line\n");
        return 1;
    }
    // The reads after connecting take about a second at 9600 baud.
    waitFor([&] { return thread->isReady(); }, 10000);
    int longest = 0;
    std::vector<int> lengths(8, 0);
    const int results0 = statusResults;
    QElapsedTimer sampling;
    sampling.start();
    while (sampling.elapsed() < lineMinutes * 60 * 1000) {
        runEvents(10);
        const int length = thread->queueLength();
        longest = std::max(longest, length);
        ++lengths[static_cast<size_t>(std::min(length, 7))];
    }
    std::printf("9600 baud line, %d min: queue length at most %d (samples at 0/1/2/3+: %d/%d/%d/%d), "
                "%.1f status results per second\n",
                lineMinutes, longest, lengths[0], lengths[1], lengths[2],
                lengths[3] + lengths[4] + lengths[5] + lengths[6] + lengths[7],
                (statusResults - results0) * 1000.0 / sampling.elapsed());
    const std::vector<double> slowGo = goToReadBack(window, thread, 50).toWindow;
    if (slowGo.empty())
        return 1;
    std::printf("9600 baud line, Go to read-back in the window (50 presses): p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                percentile(slowGo, 0.5), percentile(slowGo, 0.99),
                *std::max_element(slowGo.begin(), slowGo.end()));
    if (!benchRecording(window, work.path(), std::min(recordSeconds, 10), 0, "9600 baud line"))
        return 1;

    window.close();
    return 0;
}
