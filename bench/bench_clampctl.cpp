// clampctl's two speed goals against what they cannot beat, in one run:
// - scan: 247 units at one baud rate on a pty where no unit answers, against
//   units x probe timeout (the least a sweep of silent units can take);
// - restore: a full configuration (all six regions) written into a drive
//   holding other values, over TCP and over a pty, against a plain libmodbus
//   master sending the very requests the restore sent (taken from the drive's
//   request log). Rounds alternate; each figure is the best round.

#include "configbackup.h"
#include "configexport.h"
#include "configrestore.h"
#include "console.h"
#include "drivelink.h"
#include "linescanner.h"
#include "simdrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <modbus/modbus.h>

namespace {

void benchScan(int timeoutMs)
{
    SimDrive sim({ "--rtu", "pty", "--fault", "noreply" });
    if (!sim.start()) {
        std::fprintf(stderr, "no simulated drive\n");
        return;
    }
    LinkSettings line;
    line.kind = LinkSettings::Serial;
    line.device = sim.rtuPath();
    QList<int> units;
    for (int id = 1; id <= 247; ++id)
        units << id;
    LineScanner scanner({ line }, units, timeoutMs);
    scanner.run();
    const double floorMs = double(units.size()) * timeoutMs;
    std::printf("scan, 247 silent units at %d ms each on a pty: %.2f s, units x timeout %.2f s, ratio %.3f\n",
                timeoutMs, scanner.elapsedMs() / 1000.0, floorMs / 1000.0, scanner.elapsedMs() / floorMs);
}

constexpr int Rounds = 15;

// Puts the drive into a state where every setting of the file differs (no checks, not timed).
bool scramble(SimDrive &sim, const QList<ConfigFileEntry> &entries)
{
    for (const ConfigFileEntry &entry : entries) {
        QString line = QStringLiteral("put %1").arg(entry.address);
        for (quint16 word : entry.words)
            line += QStringLiteral(" %1").arg(word ^ 1);
        if (!sim.ok(line))
            return false;
    }
    return sim.ok(QStringLiteral("requests clear"));
}

modbus_t *plainContext(const LinkSettings &link)
{
    const QByteArray where = (link.kind == LinkSettings::Serial ? link.device : link.host).toUtf8();
    modbus_t *ctx = link.kind == LinkSettings::Serial ? modbus_new_rtu(where.constData(), 115200, 'N', 8, 1)
                                                      : modbus_new_tcp(where.constData(), link.port);
    if (!ctx || modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 1, 0);
    return ctx;
}

// The logged requests ("03:0x0100:122:1", "10:0x0200:1:1") sent again by a bare
// libmodbus master, the written values taken from the file; ms, or -1.
double replay(modbus_t *ctx, const QStringList &requests, const QHash<int, quint16> &fileWords)
{
    QElapsedTimer clock;
    clock.start();
    uint16_t words[MODBUS_MAX_READ_REGISTERS];
    for (const QString &request : requests) {
        const QStringList parts = request.split(QLatin1Char(':'));
        const int address = parts.at(1).toInt(nullptr, 16);
        const int count = parts.at(2).toInt();
        int result = -1;
        if (parts.at(0) == QLatin1String("03")) {
            result = modbus_read_registers(ctx, address, count, words);
        } else {
            for (int i = 0; i < count; ++i)
                words[i] = fileWords.value(address + i);
            result = modbus_write_registers(ctx, address, count, words);
        }
        if (result != count) {
            std::fprintf(stderr, "plain %s failed: %s\n", qPrintable(request), modbus_strerror(errno));
            return -1;
        }
    }
    return clock.nsecsElapsed() / 1e6;
}

void benchRestore(SimDrive &sim, const LinkSettings &link, const char *name,
                  const QList<ConfigFileEntry> &entries)
{
    QHash<int, quint16> fileWords;
    for (const ConfigFileEntry &entry : entries) {
        for (int i = 0; i < entry.words.size(); ++i)
            fileWords.insert(entry.address + i, entry.words[i]);
    }
    // Every setting differs, the model and the identity texts too: restore them all.
    ConfigRestore restore(entries);
    restore.setForce(true);
    restore.setIncludeIdentity(true);
    DriveLink drive(link);
    modbus_t *ctx = plainContext(link);
    if (!ctx) {
        std::fprintf(stderr, "plain libmodbus cannot open %s\n", name);
        return;
    }
    double best = 1e9;
    double bestPlain = 1e9;
    int written = 0;
    int requests = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (!scramble(sim, entries))
            return;
        QElapsedTimer clock;
        clock.start();
        const UnitResult result = restore.run(drive, 1, false);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!result.ok()) {
            std::fprintf(stderr, "restore over %s failed: %s\n", name, qPrintable(result.error));
            return;
        }
        written = result.data.value(QStringLiteral("written")).toInt();
        const QStringList log = sim.requests();
        requests = log.size();
        if (!scramble(sim, entries))
            return;
        const double plainMs = replay(ctx, log, fileWords);
        if (plainMs < 0)
            return;
        best = std::min(best, ms);
        bestPlain = std::min(bestPlain, plainMs);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    std::printf(
        "restore of %d settings (%d requests) over %s: %.1f ms, plain libmodbus %.1f ms, ratio %.3f\n",
        written, requests, name, best, bestPlain, best / bestPlain);
}

void benchRestores()
{
    SimDrive sim({ "--tcp", "0", "--rtu", "pty", "--tick", "0" });
    if (!sim.start()) {
        std::fprintf(stderr, "no simulated drive\n");
        return;
    }
    LinkSettings tcp;
    tcp.kind = LinkSettings::Tcp;
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = sim.tcpPort();
    LinkSettings pty;
    pty.kind = LinkSettings::Serial;
    pty.device = sim.rtuPath();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.cfg"));
    DriveLink link(tcp);
    QList<ConfigFileEntry> entries;
    QString why;
    if (!ConfigBackup::run(link, 1, exportableRegions(), path).ok()
        || !ConfigFile::read(path, entries, why)) {
        std::fprintf(stderr, "no full configuration to restore %s\n", qPrintable(why));
        return;
    }
    benchRestore(sim, tcp, "TCP", entries);
    benchRestore(sim, pty, "a pty", entries);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The connections' own error line for each silent unit would fill the screen.
    Console quiet(false);
    const QStringList parts = app.arguments().mid(1); // "restore", "scan"; both when none
    if (parts.isEmpty() || parts.contains(QStringLiteral("restore")))
        benchRestores();
    if (parts.isEmpty() || parts.contains(QStringLiteral("scan"))) {
        for (int timeoutMs : { 20, 50 })
            benchScan(timeoutMs);
    }
    return 0;
}
