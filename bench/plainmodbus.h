#pragma once

// The baseline of the client-side benches: a bare libmodbus TCP master reading
// the same block back to back.

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <modbus/modbus.h>

// Reads per second of `reads` reads of `count` registers at `address` from
// unit 1 on 127.0.0.1:port, after `warmUp` untimed ones; -1 when a read fails.
inline double plainLibmodbusReadRate(int port, int address, int count, int reads, int warmUp = 500)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot connect to port %d\n", port);
        modbus_free(ctx);
        return -1;
    }
    modbus_set_slave(ctx, 1);
    uint16_t words[MODBUS_MAX_READ_REGISTERS];
    for (int i = 0; i < warmUp; ++i)
        modbus_read_registers(ctx, address, count, words);
    QElapsedTimer timer;
    timer.start();
    double rate = -1;
    int i = 0;
    for (; i < reads; ++i) {
        if (modbus_read_registers(ctx, address, count, words) != count) {
            std::fprintf(stderr, "plain read %d failed: %s\n", i, modbus_strerror(errno));
            break;
        }
    }
    if (i == reads)
        rate = reads / (timer.nsecsElapsed() / 1e9);
    modbus_close(ctx);
    modbus_free(ctx);
    return rate;
}
