#include "simserver.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

DriveSim::Server *running = nullptr;

void onSignal(int)
{
    if (running)
        running->requestQuit();
}

const char usage[]
    = "usage: drivesim [--tcp [HOST:]PORT] [--rtu DEVICE|pty] [--gateway [HOST:]PORT]\n"
      "                [--units N] [--first-unit ID] [--unit-ids LIST] [--store FILE] [--tick MS]\n"
      "                [--control-port PORT] [--fault FAULT]... [--bootloader DEVICE|pty]\n"
      "                [--image-out FILE] [--quiet MS] [--baud N] [--line-baud N]\n"
      "                [--no-stdin] [--verbose]\n"
      "See tools/drivesim/README.md.\n";

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string &a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    DriveSim::Options options;
    std::string why;
    if (!DriveSim::parseOptions(args, options, why)) {
        std::fprintf(stderr, "drivesim: %s\n%s", why.c_str(), usage);
        return 2;
    }
    DriveSim::Server server(options);
    if (!server.start(why)) {
        std::fprintf(stderr, "drivesim: %s\n", why.c_str());
        return 1;
    }
    running = &server;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const int code = server.run();
    running = nullptr;
    return code;
}
