// Back-to-back reads of the 32 status registers against the simulated drive
// on loopback: a plain libmodbus TCP loop (the baseline), ModbusTCP, and
// PassThroughTCPClient through the drive's gateway face, all in one run.
// Rounds alternate between them so that machine load hits them alike; each
// figure is the best round. A raw socket loop through the gateway face shows
// what that face of the drive allows at all. Both connections run once more
// with a traffic observer on them, the window's ring, to show what the tap costs.

#include "modbustcp.h"
#include "passthroughtcpclient.h"
#include "plainmodbus.h"
#include "registermap.h"
#include "rtutcp/rtutcpframe.h"
#include "simdrive.h"
#include "traffictap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Reads = 20000;
constexpr int Rounds = 8;
constexpr int Count = 32;
const int Address = RegisterMap::addressOf(RegisterMap::Region::Status, 0);

// Reads per second of one round, or -1 when a read fails.
double timeReads(const std::function<int(unsigned short *)> &read)
{
    unsigned short words[Count];
    for (int i = 0; i < 500; ++i)
        read(words); // warm-up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Reads; ++i) {
        if (read(words) != Count) {
            std::fprintf(stderr, "read %d failed\n", i);
            return -1;
        }
    }
    return Reads / (timer.nsecsElapsed() / 1e9);
}

double plainLibmodbus(int port)
{
    return plainLibmodbusReadRate(port, Address, Count, Reads);
}

double connection(Wirehub &hub)
{
    if (!hub.connect())
        return -1;
    const double rate
        = timeReads([&hub](unsigned short *words) { return hub.read(1, Address, Count, words); });
    hub.disconnect();
    return rate;
}

double modbusTcp(int port, TrafficObserver *observer = nullptr)
{
    ModbusTCP hub;
    hub.getConnectParam()->ip = QStringLiteral("127.0.0.1");
    hub.getConnectParam()->port = port;
    hub.setTrafficObserver(observer);
    return connection(hub);
}

// What the gateway face of the drive allows at all: a blocking socket that
// sends a prebuilt frame and reads the known reply length, with no checks.
double rawGateway(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    RtuTcp::Request request;
    RtuTcp::buildReadRegisters(request, 1, Address, Count);
    const int replyLength = 2 * Count + 5;
    const double rate = timeReads([&](unsigned short *) {
        uint8_t reply[RtuTcp::MaxAduLength];
        if (::send(fd, request.frame, static_cast<size_t>(request.length), MSG_NOSIGNAL) != request.length)
            return -1;
        for (int got = 0; got < replyLength;) {
            const ssize_t n = ::recv(fd, reply + got, static_cast<size_t>(replyLength - got), 0);
            if (n <= 0)
                return -1;
            got += static_cast<int>(n);
        }
        return Count;
    });
    ::close(fd);
    return rate;
}

double passThrough(int port, TrafficObserver *observer = nullptr)
{
    PassThroughTCPClient hub;
    hub.getConnectParam()->ip = QStringLiteral("127.0.0.1");
    hub.getConnectParam()->port = port;
    hub.setTrafficObserver(observer);
    return connection(hub);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    SimDrive sim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--gateway"), QStringLiteral("0") });
    if (!sim.start()) {
        std::fprintf(stderr, "drivesim did not start\n");
        return 1;
    }
    const int tcpPort = sim.tcpPort();
    const int gatewayPort = sim.gatewayPort();

    // Best round of each; the order rotates so that none always runs first.
    TrafficRing ring;
    constexpr int Runs = 6;
    double best[Runs] = {};
    const std::function<double()> runs[Runs] = {
        [&] { return plainLibmodbus(tcpPort); },   [&] { return modbusTcp(tcpPort); },
        [&] { return passThrough(gatewayPort); },  [&] { return rawGateway(gatewayPort); },
        [&] { return modbusTcp(tcpPort, &ring); }, [&] { return passThrough(gatewayPort, &ring); },
    };
    bool failed = false;
    for (int round = 0; round < Rounds && !failed; ++round) {
        for (int i = 0; i < Runs && !failed; ++i) {
            const int which = (round + i) % Runs;
            const double rate = runs[which]();
            failed = rate < 0;
            best[which] = std::max(best[which], rate);
        }
    }
    const double plain = best[0], tcp = best[1], gateway = best[2], raw = best[3];
    const double tcpTapped = best[4], gatewayTapped = best[5];
    sim.stop();
    if (failed)
        return 1;

    std::printf("reads of %d registers at 0x%04X against drivesim on loopback, %d per round, best of %d\n",
                Count, Address, Reads, Rounds);
    std::printf("plain libmodbus TCP loop (baseline): %8.0f requests/s\n", plain);
    std::printf("ModbusTCP:                           %8.0f requests/s  %.3f x baseline (goal >= 0.98)\n",
                tcp, tcp / plain);
    std::printf("PassThroughTCPClient (gateway):      %8.0f requests/s  %.3f x baseline (goal >= 1.00)\n",
                gateway, gateway / plain);
    std::printf(
        "raw socket loop through the gateway: %8.0f requests/s  %.3f x baseline (the gateway's ceiling;\n"
        "                                     PassThroughTCPClient reaches %.3f of it)\n",
        raw, raw / plain, gateway / raw);
    std::printf("ModbusTCP, tapped into a ring:       %8.0f requests/s  %.3f x baseline (%.3f of untapped)\n",
                tcpTapped, tcpTapped / plain, tcpTapped / tcp);
    std::printf("PassThroughTCPClient, tapped:        %8.0f requests/s  %.3f x baseline (%.3f of untapped)\n",
                gatewayTapped, gatewayTapped / plain, gatewayTapped / gateway);
    return 0;
}
