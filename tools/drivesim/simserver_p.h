#pragma once

// What the files of the server share: the kinds of descriptor the poll loop
// serves, the connection record and small helpers.

#include "simserver.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace DriveSim {

enum Kind
{
    TcpListen,
    GatewayListen,
    ControlListen,
    ModbusTcp,
    Rtu,
    Control,
    Stdin,
    Bootloader,
    Wake,
};

constexpr int TcpStaleMs = 500; // a partial TCP frame this old is dropped
constexpr int RtuSilenceMs = 100; // a gap this long ends an RTU frame, as the line's silence would
constexpr std::size_t MaxBuffered = 1 << 16;

std::int64_t nowMs();
std::vector<std::string> splitWords(const std::string &line);
std::string hex4(int value); // "0x0600"

struct Server::Conn
{
    int fd = -1;
    int kind = 0;
    std::string name;
    std::string rbuf;
    std::string wbuf;
    std::deque<Chunk> pending;
    std::int64_t lastRx = 0;
    int requests = 0;
    bool closeWhenFlushed = false;
    bool dead = false;
    bool ownsFd = true;
    bool inImage = false;
    bool deaf = false; // the boot loader no longer reads its line
    std::string image;
    int keptSlave = -1; // our own hold on a pseudo-terminal's far end
};

} // namespace DriveSim
