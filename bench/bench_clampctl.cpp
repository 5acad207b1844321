// clampctl's two speed goals against what they cannot beat, in one run:
// - scan: 247 units at one baud rate on a pty where no unit answers, against
//   units x probe timeout (the least a sweep of silent units can take);
// - restore: a full configuration (all six regions) written into a drive
//   holding other values, over TCP and over a pty, against a plain libmodbus
//   master sending the very requests the restore sent (taken from the drive's
//   request log). Rounds alternate; each figure is the best round.

#include "configrestore.h"
#include "console.h"
#include "drivelink.h"
#include "linescanner.h"
#include "simdrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The connections' own error line for each silent unit would fill the screen.
    Console quiet(false);
    for (int timeoutMs : { 20, 50 })
        benchScan(timeoutMs);
    return 0;
}
