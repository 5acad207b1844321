// The communication thread against the simulated drive on loopback, in one run:
//
// (a) back-to-back reads of the 32 status registers through the thread, as
//     the window does them: queue one, wait for its result signal in the
//     event loop, queue the next; against a plain libmodbus loop in the same
//     run. Rounds alternate so that machine load hits both alike; each
//     figure is the best round.
// (b) queue-to-result latency of single reads queued at random intervals,
//     measured from the enqueue call to the arrival of the result signal.

#include "axoprotocol.h"
#include "communicationinterface.h"
#include "communicationthread.h"
#include "modbustcp.h"
#include "plainmodbus.h"
#include "registermap.h"
#include "simdrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <modbus/modbus.h>
#include <vector>

namespace {

constexpr int Reads = 10000;
constexpr int Rounds = 5;
constexpr int Count = 32;
constexpr int LatencySamples = 1000;
constexpr int MaxIntervalMs = 12;
const int Address = RegisterMap::addressOf(RegisterMap::Region::Status, 0);

double plainLibmodbus(int port)
{
    return plainLibmodbusReadRate(port, Address, Count, Reads);
}

// Connects the thread to the drive and reports its results to the caller.
class Session : public QObject
{
public:
    // inWorker: results are taken in the worker thread itself, which leaves
    // out Qt's delivery into the caller's event loop and so shows what the
    // queue and the worker add on their own.
    explicit Session(int port, bool inWorker = false)
        : m_thread(true)
    {
        auto *tcp = new ModbusTCP;
        tcp->getConnectParam()->ip = QStringLiteral("127.0.0.1");
        tcp->getConnectParam()->port = port;
        m_thread.getCommunicationHelper()->setCommunication(tcp);
        connect(&m_thread, &CommunicationThread::readInterfaceResultSignal, this, &Session::result,
                inWorker ? Qt::DirectConnection : Qt::AutoConnection);
        connect(&m_thread, &CommunicationThread::disconnectInterfaceResultSignal, this, [this] {
            m_failed = true;
            m_loop.quit();
        });
    }
    ~Session() override
    {
        m_thread.stopThread();
        m_thread.wait();
    }

    bool start()
    {
        m_thread.start();
        QElapsedTimer timer;
        timer.start();
        while (!m_thread.communicationStatus() && timer.elapsed() < 5000)
            QThread::msleep(1);
        return m_thread.communicationStatus();
    }

    // Reads per second, queueing each read when the previous result arrived.
    double backToBack()
    {
        m_mode = Mode::BackToBack;
        m_remaining = 500;
        runLoop(); // warm-up
        m_remaining = Reads;
        QElapsedTimer timer;
        timer.start();
        runLoop();
        return m_failed ? -1 : Reads / (timer.nsecsElapsed() / 1e9);
    }

    // Queue-to-result times in microseconds of single reads queued at random intervals.
    std::vector<double> latencies()
    {
        m_mode = Mode::Latency;
        m_remaining = LatencySamples;
        m_samples.clear();
        scheduleNext();
        m_loop.exec();
        return m_samples;
    }

    bool failed() const { return m_failed; }

private:
    enum class Mode
    {
        BackToBack,
        Latency
    };

    void runLoop()
    {
        m_thread.enqueueCommandInfoRead(this, Address, Count);
        m_loop.exec();
    }

    void scheduleNext()
    {
        const int delay = int(QRandomGenerator::global()->bounded(MaxIntervalMs + 1));
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] {
            m_queued.start();
            m_thread.enqueueCommandInfoRead(this, Address, Count);
        });
    }

    void result(QObject *requester, int, AXORegionData *)
    {
        if (requester != this)
            return;
        if (m_mode == Mode::Latency) {
            m_samples.push_back(m_queued.nsecsElapsed() / 1e3);
            if (--m_remaining > 0)
                scheduleNext();
            else
                m_loop.quit();
            return;
        }
        if (--m_remaining > 0)
            m_thread.enqueueCommandInfoRead(this, Address, Count);
        else
            QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    CommunicationThread m_thread;
    QEventLoop m_loop;
    Mode m_mode = Mode::BackToBack;
    int m_remaining = 0;
    bool m_failed = false;
    QElapsedTimer m_queued;
    std::vector<double> m_samples;
};

double percentile(std::vector<double> sorted, double p)
{
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    SimDrive sim;
    if (!sim.start()) {
        std::fprintf(stderr, "drivesim did not start\n");
        return 1;
    }
    const int port = sim.tcpPort();

    double plain = 0;
    double threaded = 0;
    double inWorker = 0;
    bool failed = false;
    std::vector<double> samples;
    {
        for (int round = 0; round < Rounds && !failed; ++round) {
            const double p = plainLibmodbus(port);
            Session session(port);
            const double t = session.start() ? session.backToBack() : -1;
            Session direct(port, true);
            const double w = direct.start() ? direct.backToBack() : -1;
            failed = p < 0 || t < 0 || w < 0;
            plain = std::max(plain, p);
            threaded = std::max(threaded, t);
            inWorker = std::max(inWorker, w);
        }
        if (!failed) {
            Session session(port);
            failed = !session.start();
            if (!failed)
                samples = session.latencies();
            failed = failed || session.failed() || samples.empty();
        }
    }
    sim.stop();
    if (failed) {
        std::fprintf(stderr, "a read failed\n");
        return 1;
    }

    std::sort(samples.begin(), samples.end());
    std::printf("(a) back-to-back reads of %d registers at 0x%04X against drivesim on loopback,\n"
                "    %d per round, best of %d\n",
                Count, Address, Reads, Rounds);
    std::printf("    plain libmodbus TCP loop (baseline):       %8.0f requests/s\n", plain);
    std::printf(
        "    CommunicationThread, queue / result signal: %7.0f requests/s  %.3f x baseline (goal >= 0.9)\n",
        threaded, threaded / plain);
    std::printf("    same, result taken in the worker thread:    %7.0f requests/s  %.3f x baseline\n"
                "    per request: plain read %.1f us; queue and worker +%.1f us; delivery into the\n"
                "    caller's event loop and back +%.1f us\n",
                inWorker, inWorker / plain, 1e6 / plain, 1e6 / inWorker - 1e6 / plain,
                1e6 / threaded - 1e6 / inWorker);
    std::printf("(b) queue-to-result latency, %zu single reads queued 0..%d ms apart\n", samples.size(),
                MaxIntervalMs);
    std::printf("    p50 %.3f ms   p99 %.3f ms (goal < 5)   max %.3f ms\n", percentile(samples, 0.5) / 1e3,
                percentile(samples, 0.99) / 1e3, samples.back() / 1e3);
    return 0;
}
