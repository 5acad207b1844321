// Samples per second of a recording against what the line allows, in one run:
// the recorder loop of clampctl record (DriveLink, SampleRecorder, the same
// pacing) for a few seconds each
// - fast rows over TCP loopback (paced at 100/s) and unpaced (--rate 1000);
// - fast rows over RTU on a drivesim pty that delivers replies at the pace of
//   a 115200-baud line, against the line limit of one fast read;
// - status rows (status read and enable word) at 10/s over both.
// Prints only; the figures depend on the machine.

#include "drivelink.h"
#include "recordrun.h"
#include "registermap.h"
#include "samplerecorder.h"
#include "simdrive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double SilenceChars = 3.5;
constexpr double BitsPerChar = 10;

// RTU bytes of a read of count registers: request (unit, function, address, count, CRC)
// and reply (unit, function, byte count, data, CRC).
int requestBytes()
{
    return 8;
}
int replyBytes(int count)
{
    return 5 + 2 * count;
}

// Rows per second a baud rate carries when each request and each reply is followed by
// the 3.5-character silence that ends an RTU frame; a row of several reads takes their sum.
// A master that sends its next request as soon as a reply is in (libmodbus does, and drivesim
// does not hold it back) keeps only the silence before the reply.
double lineLimit(int baud, const QList<int> &readCounts, int silences = 2)
{
    double chars = 0;
    for (int count : readCounts)
        chars += requestBytes() + replyBytes(count) + silences * SilenceChars;
    return baud / (chars * BitsPerChar);
}

struct Figures
{
    qint64 rows = 0;
    double seconds = 0;
    double stated = 0;
};

Figures record(const LinkSettings &settings, RecordRun::Options options, const QString &path)
{
    options.path = path;
    DriveLink link(settings);
    RecordRun run(link, options);
    QElapsedTimer clock;
    clock.start();
    if (run.run() != RecordRun::Outcome::Done)
        std::fprintf(stderr, "recording failed: %s\n", qPrintable(run.error()));
    return { run.rows(), clock.elapsed() / 1000.0, run.achievedRate() };
}

void print(const char *what, const Figures &f, double limit)
{
    std::printf("%-46s %6lld rows in %.2f s: %7.1f rows/s, stated %7.1f/s", what, f.rows, f.seconds,
                f.rows / f.seconds, f.stated);
    if (limit > 0)
        std::printf("; line limit %.1f/s, ratio %.2f", limit, f.stated / limit);
    std::printf("\n");
}

// What one second of fast rows costs the caller's thread when it is flushed: the window calls
// flush() from its GUI thread, and the write and fdatasync run on the recorder's writer thread.
void flushCost(const QString &path)
{
    SampleRecorder recorder;
    RecordingSource source;
    source.fast = true;
    QString why;
    if (!recorder.start(path, source, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return;
    }
    constexpr int Flushes = 30;
    RecordSample sample;
    sample.time = QDateTime::currentDateTime();
    sample.hasMotion = true;
    qint64 totalNs = 0;
    qint64 worstNs = 0;
    for (int i = 0; i < Flushes; ++i) {
        for (int row = 0; row < 100; ++row) {
            sample.monotonicMs += 10;
            recorder.append(sample, &why);
        }
        QElapsedTimer clock;
        clock.start();
        recorder.flush(&why);
        const qint64 ns = clock.nsecsElapsed();
        totalNs += ns;
        worstNs = std::max(worstNs, ns);
    }
    recorder.stop();
    std::printf("flush of 100 fast rows (handed to the writer thread) in %s: mean %.2f ms, worst %.2f ms\n",
                qPrintable(QFileInfo(path).absolutePath()), totalNs / 1e6 / Flushes, worstNs / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = app.arguments().size() > 1 ? app.arguments().at(1).toDouble() : 3;
    QTemporaryDir dir;

    SimDrive tcpSim;
    SimDrive rtuSim({ "--rtu", "pty", "--line-baud", "115200" });
    if (!tcpSim.start() || !rtuSim.start()) {
        std::fprintf(stderr, "no simulated drive\n");
        return 1;
    }
    LinkSettings tcp;
    tcp.kind = LinkSettings::Tcp;
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = tcpSim.tcpPort();
    LinkSettings rtu;
    rtu.kind = LinkSettings::Serial;
    rtu.device = rtuSim.rtuPath();
    rtu.baud = 115200;

    const int fastCount = RecordSample::FastRead.count;
    const double fastLimit = lineLimit(115200, { fastCount });
    const double statusLimit = lineLimit(115200, { RegisterMap::StatusRead.count, 1 });
    std::printf("line limit at 115200 baud, 10 bits a character, 3.5-character silences:\n"
                "  fast row: request %d + reply %d bytes -> %.1f rows/s\n"
                "  status row: requests %d + %d, replies %d + %d bytes -> %.1f rows/s\n",
                requestBytes(), replyBytes(fastCount), fastLimit, requestBytes(), requestBytes(),
                replyBytes(RegisterMap::StatusRead.count), replyBytes(1), statusLimit);
    std::printf("  fast row without the silence after the reply (as drivesim paces): %.1f rows/s\n",
                lineLimit(115200, { fastCount }, 1));

    RecordRun::Options fast;
    fast.fast = true;
    fast.durationS = seconds;
    RecordRun::Options status = fast;
    status.fast = false;

    flushCost(dir.filePath("flush.csv"));

    print("fast, TCP loopback (100/s)", record(tcp, fast, dir.filePath("tcp-fast.csv")), 0);
    RecordRun::Options unpaced = fast;
    unpaced.rateHz = 1000;
    print("fast, TCP loopback (--rate 1000)", record(tcp, unpaced, dir.filePath("tcp-1000.csv")), 0);
    RecordRun::Options line = fast;
    line.lineLimited = true;
    print("fast, RTU pty at 115200 (line's pace)", record(rtu, line, dir.filePath("rtu-fast.csv")),
          fastLimit);
    print("status, TCP loopback (10/s)", record(tcp, status, dir.filePath("tcp-status.csv")), 0);
    status.lineLimited = true;
    print("status, RTU pty at 115200 (10/s)", record(rtu, status, dir.filePath("rtu-status.csv")),
          statusLimit);
    return 0;
}
