// Reads of the 32 status registers per second that drivesim serves on loopback
// TCP to one plain libmodbus master, against a bare libmodbus TCP server
// (modbus_receive + modbus_reply) measured in the same run as the baseline.

#include "plainmodbus.h"
#include "simdrive.h"

#include <QCoreApplication>

#include <cstdio>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Reads = 50000;
constexpr int Address = 0x0600;
constexpr int Count = 32;

// The baseline: libmodbus's own server loop, one client, nothing else.
int startBaseline(std::thread &thread)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", 0);
    const int listener = modbus_tcp_listen(ctx, 1);
    sockaddr_in addr {};
    socklen_t length = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &length);
    thread = std::thread([ctx, listener] {
        modbus_mapping_t *mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0x2010, 0, 0);
        int listenSocket = listener;
        modbus_tcp_accept(ctx, &listenSocket);
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int rc = modbus_receive(ctx, query);
            if (rc > 0)
                modbus_reply(ctx, query, rc, mapping);
            else if (rc == -1)
                break;
        }
        modbus_mapping_free(mapping);
        modbus_close(ctx);
        modbus_free(ctx);
        ::close(listener);
    });
    return ntohs(addr.sin_port);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::thread baselineThread;
    const int baselinePort = startBaseline(baselineThread);
    const double baseline = plainLibmodbusReadRate(baselinePort, Address, Count, Reads, 1000);
    baselineThread.join();

    SimDrive sim;
    if (!sim.start()) {
        std::fprintf(stderr, "drivesim did not start\n");
        return 1;
    }
    const double drivesim = plainLibmodbusReadRate(sim.tcpPort(), Address, Count, Reads, 1000);
    sim.stop();

    std::printf("reads of %d registers at 0x%04X on loopback TCP, %d per run\n", Count, Address, Reads);
    std::printf("libmodbus server (baseline): %.0f reads/s\n", baseline);
    std::printf("drivesim:                    %.0f reads/s (%.2f x baseline)\n", drivesim,
                baseline > 0 ? drivesim / baseline : 0.0);
    return drivesim > 0 && baseline > 0 ? 0 : 1;
}
