/*
 * Entry point of the drive simulator: it answers --help and --version by themselves, parses the
 * remaining options, starts the server and runs it until it quits. The server pointer is published
 * to the signal handler only between a successful start and the end of run, so SIGINT and SIGTERM
 * ask that server to quit instead of ending the process. Exit codes are 0 after help or version, 2
 * for bad options, 1 when the server cannot start, and otherwise whatever run returns.
 */
#include "programversion.h"
#include "simserver.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Read by the signal handler; null outside the span in which run is serving.
DriveSim::Server *running = nullptr;

void onSignal(int)
{
    // A signal that arrives while no server is running is swallowed.
    if (running)
        running->requestQuit();
}

// Printed before the help text and again after an option error, so one line serves both.
const char usage[] = "Usage: drivesim [OPTION]...\n";

const char help[] = "\n"
                    "A simulated gripper drive: the drive's registers, a model that moves, homes and\n"
                    "runs its point program, and its firmware boot loader, served over Modbus TCP,\n"
                    "Modbus RTU on a serial device or pseudo-terminal, and a TCP serial gateway.\n"
                    "It prints one line per server it opened, then \"ready\", and serves until it\n"
                    "reads \"quit\", gets SIGINT or SIGTERM, or its control port is told to quit.\n"
                    "\n"
                    "Control commands (standard input or --control-port), one line each, answered\n"
                    "with \"ok ...\" or \"error WHY\": fault none|noreply|badcrc [ID]|exception CODE\n"
                    "FROM TO|wrongunit ID|close-after N|delay MS|trickle MS|badlength; set alarm BITS;\n"
                    "set temperature VALUE|auto; alarm-cycle BITS ON_MS OFF_MS|off; wander [SEED]|off;\n"
                    "get ADDR [COUNT] [UNIT]; put ADDR V1 [V2 ...]\n"
                    "[unit=ID]; requests [clear]; step N; boot answers TOKEN...; boot polls;\n"
                    "boot vanish-after BYTES; boot vanish; quit.\n"
                    "\n"
                    "Options:\n"
                    "  --tcp [HOST:]PORT        Modbus TCP server (HOST 127.0.0.1; port 0 picks one)\n"
                    "  --rtu DEVICE|pty         Modbus RTU on a serial device or a new pseudo-terminal\n"
                    "  --gateway [HOST:]PORT    RTU frames over TCP, as a serial-to-Ethernet gateway\n"
                    "  --units N                N drives on consecutive unit ids (1)\n"
                    "  --first-unit ID          the first of those unit ids (1)\n"
                    "  --unit-ids LIST          drives on exactly these unit ids (1,3,5-7)\n"
                    "  --store FILE             keep stored parameters in FILE across runs\n"
                    "  --tick MS                simulation step (10); 0 steps only on the step command\n"
                    "  --control-port PORT      control commands on a loopback TCP port\n"
                    "  --fault FAULT            a fault from the start, as the fault command (repeatable)\n"
                    "  --alarm-cycle BITS,ON_MS,OFF_MS  raise the alarm bits for ON_MS, clear them for\n"
                    "                           OFF_MS, repeating\n"
                    "  --wander                 move between changing targets while enabled and idle\n"
                    "  --bootloader DEVICE|pty  the firmware boot loader on its own line\n"
                    "  --image-out FILE         where the boot loader writes the image it received\n"
                    "  --quiet MS               silence that ends an image (1000)\n"
                    "  --baud N                 baud rate of a real serial device (115200)\n"
                    "  --line-baud N            deliver RTU replies at the pace of an N-baud line\n"
                    "  --pty-baud N             on a pseudo-terminal, answer only a client set to N baud\n"
                    "  --no-stdin               read no control commands from standard input\n"
                    "  --verbose                one line per request on standard error\n"
                    "  -h, --help               show this help and exit\n"
                    "  --version                show the version of drivesim, Qt and libmodbus, and exit\n"
                    "\n"
                    "Examples:\n"
                    "  drivesim --tcp 5020 --rtu pty --gateway 5021 --control-port 5022 --verbose\n";

} // namespace

int main(int argc, char **argv)
{
    // Skips argv[0]; from here on, options are handled as strings.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version are looked for before parsing, so they work even beside options
    // parseOptions would reject, and whichever comes first wins.
    for (const std::string &a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return 0;
        }
        if (a == "--version") {
            std::fputs(Platform::versionText(QStringLiteral("drivesim")).toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    DriveSim::Options options;
    std::string why;
    if (!DriveSim::parseOptions(args, options, why)) {
        std::fprintf(stderr, "drivesim: %s\n%sTry 'drivesim --help'.\n", why.c_str(), usage);
        return 2;
    }
    DriveSim::Server server(options);
    if (!server.start(why)) {
        std::fprintf(stderr, "drivesim: %s\n", why.c_str());
        return 1;
    }
    // Set only after start succeeded; the handlers are installed after this, so a signal during
    // option parsing or start still has its default effect.
    running = &server;
    // Value-initialised, so no flags such as SA_RESTART are set: a blocking system call
    // interrupted by the signal fails with EINTR instead of restarting.
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const int code = server.run();
    // Cleared once run has returned, so a late signal finds no pointer to a server about to be
    // destroyed.
    running = nullptr;
    return code;
}
