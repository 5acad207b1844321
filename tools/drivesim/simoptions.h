#pragma once

// The command line of the simulated drive.

#include <string>
#include <termios.h>
#include <vector>

namespace DriveSim {

struct Options
{
    std::vector<std::string> tcp; // [HOST:]PORT
    std::vector<std::string> rtu; // device or "pty"
    std::vector<std::string> gateway; // [HOST:]PORT
    int units = 1;
    int firstUnit = 1;
    // Drives on exactly these unit ids (--unit-ids 1,3,5-7); when empty,
    // parseOptions fills it from units and firstUnit.
    std::vector<int> unitIds;
    std::string store;
    int tickMs = 10;
    int controlPort = -1; // -1: no control port
    std::vector<std::string> faults;
    std::string bootloader; // device or "pty"
    std::string imageOut;
    int quietMs = 1000; // boot-loader silence that ends an image
    int baud = 115200;
    int lineBaud = 0; // emulate the byte times of a line this fast on the RTU side; 0: none
    int ptyBaud = 0; // a pseudo-terminal answers only a client set to this baud rate; 0: any
    // --alarm-cycle BITS,ON_MS,OFF_MS: alarm bits raised and cleared on a schedule.
    int alarmCycleBits = 0;
    int alarmCycleOnMs = 0;
    int alarmCycleOffMs = 0;
    bool wander = false;
    bool verbose = false;
    bool readStdin = true;
};

// Parses the command line; false with the reason in why.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &why);

// "BITS,ON_MS,OFF_MS" of --alarm-cycle: bits 1..0xFFFF, each time 1..3600000 ms.
bool parseAlarmCycle(const std::string &text, int &bits, int &onMs, int &offMs);

// The termios speed of a baud rate, B0 for one a serial device cannot be set to.
speed_t baudConstant(int baud);

} // namespace DriveSim
