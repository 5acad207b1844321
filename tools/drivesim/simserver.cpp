#include "simserver.h"

#include "crc16.h"
#include "registermap.h"

#include <QCryptographicHash>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace DriveSim {

namespace {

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

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string errnoText()
{
    return std::strerror(errno);
}

std::vector<std::string> splitWords(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool splitHostPort(const std::string &arg, std::string &host, int &port)
{
    host = "127.0.0.1";
    std::string portText = arg;
    const auto colon = arg.rfind(':');
    if (colon != std::string::npos) {
        host = arg.substr(0, colon);
        portText = arg.substr(colon + 1);
    }
    long value = 0;
    if (!parseNumber(portText, value) || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

// Total RTU request length for the function in buf[1], 0 while it cannot be
// known yet, -1 for a function this slave cannot frame.
int rtuRequestLength(const std::uint8_t *buf, std::size_t size)
{
    if (size < 2)
        return 0;
    switch (buf[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x11:
        return 4;
    case 0x0F:
    case 0x10:
        return size < 7 ? 0 : 9 + buf[6];
    case 0x16:
        return 10;
    case 0x17:
        return size < 11 ? 0 : 13 + buf[10];
    default:
        return -1;
    }
}

speed_t baudConstant(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

std::string hex4(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

} // namespace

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

// "1,3,5-7" into its unit ids, each 1..247, without repeats.
bool parseUnitIds(const std::string &text, std::vector<int> &ids)
{
    ids.clear();
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto dash = item.find('-');
        long first = 0, last = 0;
        if (!parseNumber(item.substr(0, dash), first))
            return false;
        last = first;
        if (dash != std::string::npos && !parseNumber(item.substr(dash + 1), last))
            return false;
        if (first < 1 || last > 247 || first > last)
            return false;
        for (long id = first; id <= last; ++id) {
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                return false;
            ids.push_back(static_cast<int>(id));
        }
    }
    return !ids.empty();
}

bool parseOptions(const std::vector<std::string> &args, Options &o, std::string &why)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        const auto number = [&](int &out, long low, long high) {
            std::string text;
            long v = 0;
            if (!value(text))
                return false;
            if (!parseNumber(text, v) || v < low || v > high) {
                why = a + ": bad value " + text;
                return false;
            }
            out = static_cast<int>(v);
            return true;
        };
        std::string text;
        if (a == "--tcp") {
            if (!value(text))
                return false;
            o.tcp.push_back(text);
        } else if (a == "--rtu") {
            if (!value(text))
                return false;
            o.rtu.push_back(text);
        } else if (a == "--gateway") {
            if (!value(text))
                return false;
            o.gateway.push_back(text);
        } else if (a == "--units") {
            if (!number(o.units, 1, 247))
                return false;
        } else if (a == "--first-unit") {
            if (!number(o.firstUnit, 1, 247))
                return false;
        } else if (a == "--unit-ids") {
            if (!value(text))
                return false;
            if (!parseUnitIds(text, o.unitIds)) {
                why = a + ": bad list " + text;
                return false;
            }
        } else if (a == "--store") {
            if (!value(o.store))
                return false;
        } else if (a == "--tick") {
            if (!number(o.tickMs, 0, 60000))
                return false;
        } else if (a == "--control-port") {
            if (!number(o.controlPort, 0, 65535))
                return false;
        } else if (a == "--fault") {
            if (!value(text))
                return false;
            o.faults.push_back(text);
        } else if (a == "--bootloader") {
            if (!value(o.bootloader))
                return false;
        } else if (a == "--image-out") {
            if (!value(o.imageOut))
                return false;
        } else if (a == "--quiet") {
            if (!number(o.quietMs, 10, 600000))
                return false;
        } else if (a == "--baud") {
            if (!number(o.baud, 1200, 921600))
                return false;
            if (baudConstant(o.baud) == B0) {
                why = "unsupported baud rate";
                return false;
            }
        } else if (a == "--line-baud") {
            if (!number(o.lineBaud, 300, 921600))
                return false;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--no-stdin") {
            o.readStdin = false;
        } else {
            why = "unknown option " + a;
            return false;
        }
    }
    if (!o.unitIds.empty()) {
        o.units = static_cast<int>(o.unitIds.size());
        o.firstUnit = o.unitIds.front();
        return true;
    }
    if (o.firstUnit + o.units - 1 > 247) {
        why = "unit ids past 247";
        return false;
    }
    for (int i = 0; i < o.units; ++i)
        o.unitIds.push_back(o.firstUnit + i);
    return true;
}

Server::Server(Options options)
    : opts(std::move(options))
{
    output = [](const std::string &line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    if (opts.unitIds.empty()) {
        for (int i = 0; i < opts.units; ++i)
            opts.unitIds.push_back(opts.firstUnit + i);
    }
    for (int id : opts.unitIds) {
        models.push_back(std::make_unique<DriveModel>());
        models.back()->setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(id));
    }
}

Server::~Server()
{
    for (auto &conn : conns) {
        if (!conn->dead && conn->ownsFd && conn->fd >= 0)
            ::close(conn->fd);
    }
    for (int fd : ptySlaves)
        ::close(fd);
    if (tcpReplyCtx)
        modbus_free(tcpReplyCtx);
    if (rtuReplyCtx)
        modbus_free(rtuReplyCtx);
    if (mapping)
        modbus_mapping_free(mapping);
    for (int fd : { replyPair[0], replyPair[1], wakePipe[0], wakePipe[1] }) {
        if (fd >= 0)
            ::close(fd);
    }
}

DriveModel *Server::unit(int id)
{
    const auto found = std::find(opts.unitIds.begin(), opts.unitIds.end(), id);
    if (found == opts.unitIds.end())
        return nullptr;
    return models[static_cast<std::size_t>(found - opts.unitIds.begin())].get();
}

Server::Conn *Server::addConn(int fd, int kind)
{
    auto conn = std::make_unique<Conn>();
    conn->fd = fd;
    conn->kind = kind;
    conn->lastRx = nowMs();
    conns.push_back(std::move(conn));
    return conns.back().get();
}

void Server::closeConn(Conn *conn)
{
    if (conn->dead)
        return;
    conn->dead = true;
    if (conn->ownsFd && conn->fd >= 0)
        ::close(conn->fd);
    conn->fd = -1;
}

bool Server::openListener(const std::string &arg, int kind, std::string &why)
{
    std::string host;
    int port = 0;
    if (!splitHostPort(arg, host, port)) {
        why = "bad address " + arg;
        return false;
    }
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        why = "bad IPv4 address " + host;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = "socket: " + errnoText();
        return false;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
        why = "listen on " + arg + ": " + errnoText();
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    Conn *conn = addConn(fd, kind);
    const char *label = kind == TcpListen ? "tcp" : (kind == GatewayListen ? "gateway" : "control");
    conn->name = label;
    output(std::string(label) + " " + host + " " + std::to_string(ntohs(addr.sin_port)));
    return true;
}

bool Server::openSerial(const std::string &arg, int kind, std::string &why)
{
    int fd = -1;
    int keptSlave = -1;
    std::string shown = arg;
    if (arg == "pty") {
        fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) {
            why = "pseudo-terminal: " + errnoText();
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        char path[256];
        if (ptsname_r(fd, path, sizeof path) != 0) {
            why = "ptsname: " + errnoText();
            ::close(fd);
            return false;
        }
        shown = path;
        const int slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) {
            why = std::string("open ") + path + ": " + errnoText();
            ::close(fd);
            return false;
        }
        termios tio {};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        ptySlaves.push_back(slave);
        keptSlave = slave;
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    } else {
        fd = ::open(arg.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = "open " + arg + ": " + errnoText();
            return false;
        }
        termios tio {};
        if (tcgetattr(fd, &tio) == 0) {
            cfmakeraw(&tio);
            tio.c_cflag |= CLOCAL | CREAD;
            cfsetispeed(&tio, baudConstant(opts.baud));
            cfsetospeed(&tio, baudConstant(opts.baud));
            tcsetattr(fd, TCSANOW, &tio);
        }
    }
    setNonBlocking(fd);
    Conn *conn = addConn(fd, kind);
    conn->name = kind == Bootloader ? "bootloader" : "rtu";
    conn->keptSlave = keptSlave;
    output(conn->name + " " + shown);
    return true;
}

bool Server::start(std::string &why)
{
    std::signal(SIGPIPE, SIG_IGN);
    for (const std::string &arg : opts.faults) {
        if (!faults.apply(arg, why))
            return false;
    }
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replyPair) != 0) {
        why = "pipe: " + errnoText();
        return false;
    }
    setNonBlocking(replyPair[1]);
    addConn(wakePipe[0], Wake)->ownsFd = false;

    tcpReplyCtx = modbus_new_tcp("127.0.0.1", 502);
    rtuReplyCtx = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
    mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, AddressSpace, 0, 0);
    if (!tcpReplyCtx || !rtuReplyCtx || !mapping) {
        why = "libmodbus: " + std::string(modbus_strerror(errno));
        return false;
    }
    modbus_set_socket(tcpReplyCtx, replyPair[0]);
    modbus_set_socket(rtuReplyCtx, replyPair[0]);

    loadStore();

    for (const std::string &arg : opts.tcp) {
        if (!openListener(arg, TcpListen, why))
            return false;
    }
    for (const std::string &arg : opts.rtu) {
        if (!openSerial(arg, Rtu, why))
            return false;
    }
    for (const std::string &arg : opts.gateway) {
        if (!openListener(arg, GatewayListen, why))
            return false;
    }
    if (opts.controlPort >= 0 && !openListener(std::to_string(opts.controlPort), ControlListen, why))
        return false;
    if (!opts.bootloader.empty() && !openSerial(opts.bootloader, Bootloader, why))
        return false;
    if (opts.readStdin) {
        Conn *in = addConn(STDIN_FILENO, Stdin);
        in->ownsFd = false;
        in->name = "stdin";
    }
    nextTick = nowMs() + std::max(1, opts.tickMs);
    output("ready");
    return true;
}

void Server::requestQuit()
{
    if (wakePipe[1] >= 0) {
        const char byte = 'q';
        [[maybe_unused]] const auto written = ::write(wakePipe[1], &byte, 1);
    }
}

int Server::run()
{
    std::vector<pollfd> fds;
    std::vector<Conn *> polled;
    while (!quitting) {
        conns.erase(std::remove_if(conns.begin(), conns.end(), [](const auto &c) { return c->dead; }),
                    conns.end());
        fds.clear();
        polled.clear();
        for (auto &conn : conns) {
            short events = conn->deaf ? 0 : POLLIN;
            if (!conn->wbuf.empty())
                events |= POLLOUT;
            fds.push_back({ conn->fd, events, 0 });
            polled.push_back(conn.get());
        }
        const int ready = ::poll(fds.data(), fds.size(), pollTimeout(nowMs()));
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "drivesim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            Conn *conn = polled[i];
            if (conn->dead || fds[i].revents == 0)
                continue;
            if (fds[i].revents & POLLOUT)
                onWritable(conn);
            if (!conn->dead && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                onReadable(conn);
        }
        const std::int64_t now = nowMs();
        flushDue(now);
        tick(now);
        for (auto &conn : conns) {
            if (conn->kind == Bootloader && !conn->dead && conn->inImage
                && now - conn->lastRx >= opts.quietMs)
                finishImage(conn.get());
        }
    }
    for (auto &conn : conns) {
        if (!conn->dead && !conn->wbuf.empty())
            onWritable(conn.get());
    }
    return 0;
}

int Server::pollTimeout(std::int64_t now) const
{
    std::int64_t wait = 1000;
    if (opts.tickMs > 0)
        wait = std::min(wait, nextTick - now);
    for (const auto &conn : conns) {
        if (!conn->pending.empty())
            wait = std::min(wait, conn->pending.front().due - now);
        if (conn->kind == Bootloader && conn->inImage)
            wait = std::min(wait, conn->lastRx + opts.quietMs - now);
    }
    return static_cast<int>(std::max<std::int64_t>(0, wait));
}

void Server::tick(std::int64_t now)
{
    if (opts.tickMs <= 0)
        return;
    if (now - nextTick > 1000)
        nextTick = now; // we were stopped; do not replay the lost time
    while (now >= nextTick) {
        stepModels(opts.tickMs);
        nextTick += opts.tickMs;
    }
}

void Server::stepModels(int ms)
{
    for (auto &model : models) {
        model->advance(ms);
        afterWrite(*model);
    }
}

void Server::acceptOn(Conn *listener)
{
    const int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (listener->kind == TcpListen) {
        addConn(fd, ModbusTcp)->name = "tcp";
    } else if (listener->kind == ControlListen) {
        addConn(fd, Control)->name = "control";
    } else {
        // A gateway passes the bytes unchanged to an RTU slave behind it and its
        // replies back; the slave reads the connection directly, which is the
        // same byte stream without an extra hop through the server loop.
        addConn(fd, Rtu)->name = "gateway";
    }
}

void Server::onReadable(Conn *conn)
{
    if (conn->kind == TcpListen || conn->kind == GatewayListen || conn->kind == ControlListen) {
        acceptOn(conn);
        return;
    }
    if (conn->deaf)
        return;
    char buf[4096];
    std::size_t wanted = sizeof buf;
    if (conn->kind == Bootloader && deafAfter >= 0)
        wanted = std::clamp<std::size_t>(static_cast<std::size_t>(deafAfter) - conn->image.size(), 1, wanted);
    const ssize_t n = ::read(conn->fd, buf, wanted);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (conn->kind == Wake) {
        quitting = true;
        return;
    }
    if (n == 0 && conn->kind == Stdin) {
        // Whoever started us is gone (a test that crashed, a closed pipe): do not linger.
        quitting = true;
        return;
    }
    if (n <= 0) {
        if (conn->kind == Rtu && conn->name == "rtu") {
            // A serial line or pty stays ours; nothing to close on a hang-up.
            return;
        }
        closeConn(conn);
        return;
    }
    const std::int64_t now = nowMs();
    const std::string data(buf, static_cast<std::size_t>(n));
    switch (conn->kind) {
    case ModbusTcp:
        if (!conn->rbuf.empty() && now - conn->lastRx > TcpStaleMs)
            conn->rbuf.clear();
        conn->lastRx = now;
        conn->rbuf += data;
        handleTcpBytes(conn);
        break;
    case Rtu:
        if (!conn->rbuf.empty() && now - conn->lastRx > RtuSilenceMs)
            conn->rbuf.clear();
        conn->lastRx = now;
        conn->rbuf += data;
        handleRtuBytes(conn);
        break;
    case Control:
    case Stdin:
        conn->rbuf += data;
        handleControlBytes(conn);
        break;
    case Bootloader:
        conn->lastRx = now;
        conn->rbuf = data;
        handleBootloaderBytes(conn);
        break;
    default:
        break;
    }
}

void Server::onWritable(Conn *conn)
{
    while (!conn->wbuf.empty()) {
        const ssize_t n = conn->kind == Rtu || conn->kind == Bootloader
            ? ::write(conn->fd, conn->wbuf.data(), conn->wbuf.size())
            : ::send(conn->fd, conn->wbuf.data(), conn->wbuf.size(), MSG_NOSIGNAL);
        if (n > 0) {
            conn->wbuf.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Nobody reads the other end of the line; do not hoard replies forever.
            if (conn->wbuf.size() > MaxBuffered)
                conn->wbuf.clear();
            return;
        }
        if (conn->kind == Rtu && conn->name == "rtu") {
            conn->wbuf.clear();
            return;
        }
        closeConn(conn);
        return;
    }
    if (conn->closeWhenFlushed && conn->pending.empty())
        closeConn(conn);
}

void Server::queueBytes(Conn *conn, std::string bytes, std::int64_t due)
{
    if (conn->dead)
        return;
    if (due <= nowMs() && conn->pending.empty()) {
        conn->wbuf += bytes;
        onWritable(conn);
        return;
    }
    conn->pending.push_back({ due, std::move(bytes) });
}

void Server::flushDue(std::int64_t now)
{
    for (std::size_t i = 0; i < conns.size(); ++i) {
        Conn *conn = conns[i].get();
        if (conn->dead)
            continue;
        bool moved = false;
        while (!conn->pending.empty() && conn->pending.front().due <= now) {
            conn->wbuf += conn->pending.front().bytes;
            conn->pending.pop_front();
            moved = true;
        }
        if (moved || (conn->closeWhenFlushed && conn->pending.empty()))
            onWritable(conn);
    }
}

void Server::handleTcpBytes(Conn *conn)
{
    while (!conn->dead && conn->rbuf.size() >= 7) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(conn->rbuf.data());
        const int protocol = (b[2] << 8) | b[3];
        const int length = (b[4] << 8) | b[5];
        if (protocol != 0 || length < 2 || length > MODBUS_TCP_MAX_ADU_LENGTH - 6) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim tcp: malformed header dropped\n");
            conn->rbuf.clear();
            return;
        }
        const std::size_t total = static_cast<std::size_t>(6 + length);
        if (conn->rbuf.size() < total)
            return;
        const std::string frame = conn->rbuf.substr(0, total);
        conn->rbuf.erase(0, total);
        serveRequest(conn, Framing::Tcp, reinterpret_cast<const std::uint8_t *>(frame.data()),
                     static_cast<int>(frame.size()));
    }
}

void Server::handleRtuBytes(Conn *conn)
{
    while (!conn->dead && conn->rbuf.size() >= 2) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(conn->rbuf.data());
        const int need = rtuRequestLength(b, conn->rbuf.size());
        if (need < 0) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim %s: unknown function 0x%02X, frame dropped\n",
                             conn->name.c_str(), b[1]);
            conn->rbuf.clear();
            return;
        }
        if (need == 0 || conn->rbuf.size() < static_cast<std::size_t>(need))
            break;
        const std::uint16_t expected = crc16(b, static_cast<std::size_t>(need - 2));
        if (b[need - 2] != (expected & 0xFF) || b[need - 1] != (expected >> 8)) {
            if (opts.verbose)
                std::fprintf(stderr, "drivesim %s: bad CRC, frame dropped\n", conn->name.c_str());
            conn->rbuf.clear();
            return;
        }
        const std::string frame = conn->rbuf.substr(0, static_cast<std::size_t>(need));
        conn->rbuf.erase(0, static_cast<std::size_t>(need));
        serveRequest(conn, Framing::Rtu, reinterpret_cast<const std::uint8_t *>(frame.data()), need);
    }
    if (conn->rbuf.size() > MODBUS_RTU_MAX_ADU_LENGTH)
        conn->rbuf.clear();
}

void Server::serveRequest(Conn *conn, Framing framing, const std::uint8_t *adu, int length)
{
    const int header = framing == Framing::Tcp ? 7 : 1;
    const int pduLength = framing == Framing::Tcp ? length - 7 : length - 3;
    if (pduLength < 1)
        return;
    const int unitId = adu[header - 1];
    const std::uint8_t *p = adu + header;
    const int fc = p[0];
    const auto word = [&](int at) {
        return (p[at] << 8) | p[at + 1];
    };

    int readAddress = -1, readCount = 0, writeAddress = -1, writeCount = 0;
    std::vector<std::uint16_t> values;
    int code = 0;
    bool structureOk = true;
    switch (fc) {
    case 0x03:
        structureOk = pduLength == 5;
        if (structureOk) {
            readAddress = word(1);
            readCount = word(3);
            if (readCount < 1 || readCount > MODBUS_MAX_READ_REGISTERS)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
        }
        break;
    case 0x06:
        structureOk = pduLength == 5;
        if (structureOk) {
            writeAddress = word(1);
            writeCount = 1;
            values.push_back(static_cast<std::uint16_t>(word(3)));
        }
        break;
    case 0x10:
        structureOk = pduLength >= 6 && pduLength == 6 + p[5];
        if (structureOk) {
            writeAddress = word(1);
            writeCount = word(3);
            if (writeCount < 1 || writeCount > MODBUS_MAX_WRITE_REGISTERS || p[5] != 2 * writeCount)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
            else
                for (int i = 0; i < writeCount; ++i)
                    values.push_back(static_cast<std::uint16_t>(word(6 + 2 * i)));
        }
        break;
    case 0x17:
        structureOk = pduLength >= 10 && pduLength == 10 + p[9];
        if (structureOk) {
            readAddress = word(1);
            readCount = word(3);
            writeAddress = word(5);
            writeCount = word(7);
            if (readCount < 1 || readCount > MODBUS_MAX_WR_READ_REGISTERS || writeCount < 1
                || writeCount > MODBUS_MAX_WR_WRITE_REGISTERS || p[9] != 2 * writeCount)
                code = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
            else
                for (int i = 0; i < writeCount; ++i)
                    values.push_back(static_cast<std::uint16_t>(word(10 + 2 * i)));
        }
        break;
    default:
        code = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
        break;
    }
    if (!structureOk) {
        if (opts.verbose)
            std::fprintf(stderr, "drivesim %s: malformed function 0x%02X request dropped\n",
                         conn->name.c_str(), fc);
        return;
    }

    const int logAddress = writeAddress >= 0 ? writeAddress : std::max(0, readAddress);
    const int logCount = writeAddress >= 0 ? writeCount : readCount;
    const bool broadcast = unitId == 0;
    DriveModel *model = nullptr;
    if (!broadcast)
        model = unit(framing == Framing::Tcp && unitId == 255 ? opts.firstUnit : unitId);
    if (!broadcast && !model) {
        // On a serial line another slave may own this id; a TCP server says the target is missing.
        logRequest(conn->name, fc, logAddress, logCount, unitId, "not ours");
        if (framing == Framing::Tcp)
            sendReply(conn, framing, buildReply(framing, adu, length, MODBUS_EXCEPTION_GATEWAY_TARGET, true),
                      length);
        return;
    }

    char entry[48];
    std::snprintf(entry, sizeof entry, "%02X:%s:%d:%d", fc, hex4(logAddress).c_str(), logCount, unitId);
    requestLog.emplace_back(entry);
    if (requestLog.size() > 100000)
        requestLog.erase(requestLog.begin(), requestLog.begin() + 50000);

    ++conn->requests;
    const bool closeNow = faults.closeAfter >= 0 && conn->requests >= faults.closeAfter;
    const auto finish = [&] {
        if (closeNow && (conn->kind == ModbusTcp || conn->name == "gateway")) {
            conn->closeWhenFlushed = true;
            flushDue(nowMs());
        }
    };

    if (faults.noReply) {
        logRequest(conn->name, fc, logAddress, logCount, unitId, "no reply (fault)");
        finish();
        return;
    }
    if (code == 0 && readAddress >= 0)
        code = faults.exceptionFor(readAddress, readCount, false);
    if (code == 0 && writeAddress >= 0)
        code = faults.exceptionFor(writeAddress, writeCount, true);
    if (code == 0 && readAddress >= 0 && !DriveModel::rangeReadable(readAddress, readCount))
        code = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
    if (code == 0 && writeAddress >= 0 && !DriveModel::rangeWritable(writeAddress, writeCount))
        code = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;

    if (broadcast) {
        if (code == 0 && writeAddress >= 0) {
            for (auto &each : models) {
                each->writeRegisters(writeAddress, writeCount, values.data());
                afterWrite(*each);
            }
        }
        logRequest(conn->name, fc, logAddress, logCount, unitId, "broadcast, no reply");
        finish();
        return;
    }

    if (code == 0) {
        if (writeAddress >= 0) {
            model->writeRegisters(writeAddress, writeCount, values.data());
            afterWrite(*model);
        }
        if (readAddress >= 0) {
            for (int i = 0; i < readCount; ++i)
                mapping->tab_registers[readAddress + i] = model->reg(readAddress + i);
        }
    }
    logRequest(conn->name, fc, logAddress, logCount, unitId,
               code == 0 ? "ok" : "exception " + std::to_string(code));
    const bool plain = !faults.badLength && !faults.garblesCrcOf(unitId) && faults.delayMs == 0
        && faults.trickleMs == 0 && !(framing == Framing::Rtu && opts.lineBaud > 0) && conn->wbuf.empty()
        && conn->pending.empty();
    if (plain && (conn->kind == ModbusTcp || conn->kind == Rtu)) {
        // Nothing to alter or hold back: libmodbus writes the reply straight to the peer.
        modbus_t *ctx = framing == Framing::Tcp ? tcpReplyCtx : rtuReplyCtx;
        modbus_set_socket(ctx, conn->fd);
        std::string ownFrame = buildReply(framing, adu, length, code, false);
        modbus_set_socket(ctx, replyPair[0]);
        sendReply(conn, framing, std::move(ownFrame), length);
    } else {
        sendReply(conn, framing, buildReply(framing, adu, length, code, true), length);
    }
    finish();
}

std::string Server::buildReply(Framing framing, const std::uint8_t *adu, int length, int code, bool collect)
{
    std::uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    const int header = framing == Framing::Tcp ? 7 : 1;
    std::memcpy(req, adu, static_cast<std::size_t>(std::min(length, MODBUS_TCP_MAX_ADU_LENGTH)));
    if (faults.wrongUnit >= 0)
        req[header - 1] = static_cast<std::uint8_t>(faults.wrongUnit);
    modbus_t *ctx = framing == Framing::Tcp ? tcpReplyCtx : rtuReplyCtx;

    int sent = 0;
    if (code == 0) {
        sent = modbus_reply(ctx, req, length, mapping);
    } else if (code < MODBUS_EXCEPTION_MAX && code != MODBUS_EXCEPTION_NOT_DEFINED) {
        sent = modbus_reply_exception(ctx, req, static_cast<unsigned>(code));
    } else {
        // libmodbus refuses codes it does not know; a misbehaving drive may still send them.
        std::string reply;
        if (framing == Framing::Tcp) {
            reply.assign(reinterpret_cast<const char *>(req), 4);
            reply += std::string("\x00\x03", 2);
        }
        reply += static_cast<char>(req[header - 1]);
        reply += static_cast<char>(req[header] | 0x80);
        reply += static_cast<char>(code);
        if (framing == Framing::Rtu) {
            const std::uint16_t crc
                = crc16(reinterpret_cast<const std::uint8_t *>(reply.data()), reply.size());
            reply += static_cast<char>(crc & 0xFF);
            reply += static_cast<char>(crc >> 8);
        }
        return reply;
    }
    std::string reply;
    while (collect && sent > 0 && static_cast<int>(reply.size()) < sent) {
        char buf[MODBUS_TCP_MAX_ADU_LENGTH];
        const ssize_t n = ::read(replyPair[1], buf, sizeof buf);
        if (n <= 0)
            break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    return reply;
}

void Server::sendReply(Conn *conn, Framing framing, std::string reply, int requestLength)
{
    if (reply.empty())
        return;
    const std::size_t header = framing == Framing::Tcp ? 7 : 1;
    if (faults.badLength && reply.size() > header + 1) {
        if (framing == Framing::Rtu)
            reply.resize(reply.size() - 2);
        const auto fc = static_cast<std::uint8_t>(reply[header]);
        if ((fc == 0x03 || fc == 0x17) && static_cast<std::uint8_t>(reply[header + 1]) >= 2) {
            // One register short, with a byte count that agrees: well framed, wrong length.
            reply[header + 1] = static_cast<char>(static_cast<std::uint8_t>(reply[header + 1]) - 2);
            reply.resize(reply.size() - 2);
        } else {
            reply += std::string("\x00\x00", 2);
        }
        if (framing == Framing::Tcp) {
            const std::size_t mbapLength = reply.size() - 6;
            reply[4] = static_cast<char>(mbapLength >> 8);
            reply[5] = static_cast<char>(mbapLength & 0xFF);
        } else {
            const std::uint16_t crc
                = crc16(reinterpret_cast<const std::uint8_t *>(reply.data()), reply.size());
            reply += static_cast<char>(crc & 0xFF);
            reply += static_cast<char>(crc >> 8);
        }
    }
    if (framing == Framing::Rtu && faults.garblesCrcOf(static_cast<std::uint8_t>(reply.front())))
        reply.back() = static_cast<char>(reply.back() ^ 0xFF);

    const std::int64_t due = nowMs() + faults.delayMs;
    if (framing == Framing::Rtu && opts.lineBaud > 0) {
        // Each character takes its 10 bits on the line: the request passes
        // first, then the line stays quiet for 3.5 characters, then every
        // reply byte arrives when it would have been received.
        const double charMs = 10000.0 / opts.lineBaud;
        const double replyStartMs = (requestLength + 3.5) * charMs;
        for (std::size_t i = 0; i < reply.size(); ++i) {
            const double atMs = replyStartMs + static_cast<double>(i + 1) * charMs;
            queueBytes(conn, reply.substr(i, 1), due + static_cast<std::int64_t>(std::llround(atMs)));
        }
    } else if (faults.trickleMs > 0) {
        for (std::size_t i = 0; i < reply.size(); ++i)
            queueBytes(conn, reply.substr(i, 1), due + static_cast<std::int64_t>(i) * faults.trickleMs);
    } else {
        queueBytes(conn, std::move(reply), due);
    }
}

void Server::logRequest(const std::string &transport, int fc, int address, int count, int unitId,
                        const std::string &outcome)
{
    if (!opts.verbose)
        return;
    std::fprintf(stderr, "drivesim %s: unit %d fc %02X %s x%d -> %s\n", transport.c_str(), unitId, fc,
                 hex4(address).c_str(), count, outcome.c_str());
}

void Server::afterWrite(DriveModel &model)
{
    if (model.storeRequested) {
        model.storeRequested = false;
        saveStore();
    }
    if (model.restartRequested) {
        const std::uint16_t id = model.reg(RegisterMap::ConfigSlaveId);
        model.reset();
        model.setReg(RegisterMap::ConfigSlaveId, id);
        for (std::size_t i = 0; i < models.size(); ++i) {
            if (models[i].get() == &model) {
                // Reload what power-off storage kept, as a real restart would.
                const int unitId = opts.unitIds[i];
                std::ifstream in(opts.store);
                std::string line;
                int current = -1;
                std::vector<std::pair<int, std::uint16_t>> values;
                while (std::getline(in, line)) {
                    const auto words = splitWords(line);
                    long a = 0, v = 0;
                    if (words.size() == 2 && words[0] == "unit" && parseNumber(words[1], a))
                        current = static_cast<int>(a);
                    else if (words.size() == 2 && current == unitId && parseNumber(words[0], a)
                             && parseNumber(words[1], v))
                        values.emplace_back(static_cast<int>(a), static_cast<std::uint16_t>(v));
                }
                model.applyStored(values);
                model.setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(unitId));
            }
        }
    }
}

void Server::saveStore()
{
    if (opts.store.empty())
        return;
    const std::string temporary = opts.store + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# drivesim power-off storage\n";
        for (std::size_t i = 0; i < models.size(); ++i) {
            out << "unit " << opts.unitIds[i] << "\n";
            for (const auto &[address, value] : models[i]->storedRegisters())
                out << hex4(address) << " " << value << "\n";
        }
        if (!out.good()) {
            std::fprintf(stderr, "drivesim: cannot write %s\n", temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), opts.store.c_str()) != 0)
        std::fprintf(stderr, "drivesim: cannot replace %s: %s\n", opts.store.c_str(), std::strerror(errno));
}

void Server::loadStore()
{
    if (opts.store.empty())
        return;
    std::ifstream in(opts.store);
    if (!in)
        return;
    std::map<int, std::vector<std::pair<int, std::uint16_t>>> byUnit;
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        const auto words = splitWords(line);
        long a = 0, v = 0;
        if (words.size() == 2 && words[0] == "unit" && parseNumber(words[1], a))
            current = static_cast<int>(a);
        else if (words.size() == 2 && current >= 0 && parseNumber(words[0], a) && parseNumber(words[1], v))
            byUnit[current].emplace_back(static_cast<int>(a), static_cast<std::uint16_t>(v));
    }
    for (const auto &[unitId, values] : byUnit) {
        if (DriveModel *model = unit(unitId)) {
            model->applyStored(values);
            model->setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(unitId));
        }
    }
}

void Server::handleControlBytes(Conn *conn)
{
    std::size_t end;
    while ((end = conn->rbuf.find('\n')) != std::string::npos) {
        std::string line = conn->rbuf.substr(0, end);
        conn->rbuf.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const std::string reply = command(line);
        if (conn->kind == Stdin)
            output(reply);
        else
            queueBytes(conn, reply + "\n", 0);
        if (conn->dead)
            return;
    }
    if (conn->rbuf.size() > 4096) {
        conn->rbuf.clear();
        if (conn->kind == Stdin)
            output("error line too long");
        else
            queueBytes(conn, "error line too long\n", 0);
    }
}

void Server::handleBootloaderBytes(Conn *conn)
{
    const std::string data = std::move(conn->rbuf);
    conn->rbuf.clear();
    const bool polls
        = std::all_of(data.begin(), data.end(), [](char c) { return static_cast<std::uint8_t>(c) == 0xF7; });
    if (!conn->inImage && polls) {
        std::string answers;
        for (std::size_t i = 0; i < data.size(); ++i) {
            ++bootPolls;
            if (bootAnswers.empty()) {
                answers += '\x7F';
            } else {
                answers += bootAnswers.front();
                bootAnswers.pop_front();
            }
        }
        if (!answers.empty())
            queueBytes(conn, answers, 0);
        if (opts.verbose)
            std::fprintf(stderr, "drivesim bootloader: %zu poll(s), %zu byte(s) answered\n", data.size(),
                         answers.size());
        return;
    }
    conn->inImage = true;
    conn->image += data;
    if (deafAfter >= 0 && conn->image.size() >= static_cast<std::size_t>(deafAfter)) {
        deafAfter = -1;
        conn->deaf = true;
        output("deaf " + std::to_string(conn->image.size()));
    }
    if (vanishAfter >= 0 && conn->image.size() >= static_cast<std::size_t>(vanishAfter)) {
        vanishAfter = -1;
        vanish(conn);
    }
}

void Server::vanish(Conn *conn)
{
    output("vanished " + std::to_string(conn->image.size()));
    conn->image.clear();
    conn->inImage = false;
    if (conn->keptSlave >= 0) {
        ptySlaves.erase(std::remove(ptySlaves.begin(), ptySlaves.end(), conn->keptSlave), ptySlaves.end());
        ::close(conn->keptSlave);
        conn->keptSlave = -1;
    }
    closeConn(conn);
}

std::string Server::bootCommand(const std::vector<std::string> &words)
{
    if (words.size() == 2 && words[1] == "polls")
        return "ok " + std::to_string(bootPolls);
    if (words.size() >= 2 && words[1] == "answers") {
        std::deque<std::string> script;
        for (std::size_t i = 2; i < words.size(); ++i) {
            std::string token = words[i];
            long repeat = 1;
            const auto star = token.find('*');
            if (star != std::string::npos) {
                if (!parseNumber(token.substr(star + 1), repeat) || repeat < 1 || repeat > 100000)
                    return "error bad repeat in " + words[i];
                token.resize(star);
            }
            std::string bytes;
            if (token != "-") {
                if (token.empty() || token.size() % 2 != 0)
                    return "error bad answer " + words[i];
                for (std::size_t at = 0; at < token.size(); at += 2) {
                    long byte = 0;
                    if (!parseNumber("0x" + token.substr(at, 2), byte))
                        return "error bad answer " + words[i];
                    bytes += static_cast<char>(byte);
                }
            }
            script.insert(script.end(), static_cast<std::size_t>(repeat), bytes);
        }
        bootAnswers = std::move(script);
        return "ok";
    }
    if (words.size() == 3 && words[1] == "vanish-after") {
        long bytes = 0;
        if (!parseNumber(words[2], bytes) || bytes < 0)
            return "error bad byte count";
        vanishAfter = bytes;
        return "ok";
    }
    if (words.size() == 3 && words[1] == "deaf-after") {
        long bytes = 0;
        if (!parseNumber(words[2], bytes) || bytes < 1)
            return "error bad byte count";
        deafAfter = bytes;
        return "ok";
    }
    if (words.size() == 2 && words[1] == "vanish") {
        for (auto &conn : conns) {
            if (conn->kind == Bootloader && !conn->dead)
                vanish(conn.get());
        }
        return "ok";
    }
    return "error boot polls | boot answers TOKEN... | boot deaf-after BYTES | boot vanish-after BYTES | "
           "boot "
           "vanish";
}

void Server::finishImage(Conn *conn)
{
    const QByteArray bytes(conn->image.data(), static_cast<int>(conn->image.size()));
    const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    if (!opts.imageOut.empty()) {
        std::ofstream out(opts.imageOut, std::ios::binary | std::ios::trunc);
        out.write(conn->image.data(), static_cast<std::streamsize>(conn->image.size()));
        if (!out.good())
            std::fprintf(stderr, "drivesim: cannot write %s\n", opts.imageOut.c_str());
    }
    output("image " + std::to_string(conn->image.size()) + " " + md5.toStdString());
    conn->image.clear();
    conn->inImage = false;
}

std::string Server::command(const std::string &line)
{
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return "error empty command";
    const std::string &verb = words[0];
    std::vector<long> numbers;
    const auto numbersFrom = [&](std::size_t first, std::size_t last) {
        numbers.clear();
        for (std::size_t i = first; i < last; ++i) {
            long v = 0;
            if (!parseNumber(words[i], v))
                return false;
            numbers.push_back(v);
        }
        return true;
    };

    if (verb == "fault") {
        std::string why;
        const std::string arg = line.substr(line.find("fault") + 5);
        if (!faults.apply(arg, why))
            return "error " + why;
        return "ok";
    }
    if (verb == "set" && words.size() == 3 && words[1] == "alarm") {
        long bits = 0;
        if (!parseNumber(words[2], bits) || bits < 0 || bits > 0xFFFF)
            return "error bad alarm bits";
        for (auto &model : models)
            model->setAlarmBits(static_cast<std::uint16_t>(bits));
        return "ok";
    }
    if (verb == "set" && words.size() == 3 && words[1] == "temperature") {
        long value = 0;
        if (words[2] == "auto") {
            for (auto &model : models)
                model->setTemperatureOverride(0, false);
            return "ok";
        }
        if (!parseNumber(words[2], value) || value < -32768 || value > 32767)
            return "error bad temperature";
        for (auto &model : models)
            model->setTemperatureOverride(static_cast<int>(value), true);
        return "ok";
    }
    if (verb == "get" && words.size() >= 2 && words.size() <= 4) {
        if (!numbersFrom(1, words.size()))
            return "error bad number";
        const long address = numbers[0];
        const long count = numbers.size() > 1 ? numbers[1] : 1;
        const long unitId = numbers.size() > 2 ? numbers[2] : opts.firstUnit;
        DriveModel *model = unitId >= 0 && unitId <= 255 ? unit(static_cast<int>(unitId)) : nullptr;
        if (!model)
            return "error no unit " + std::to_string(unitId);
        if (address < 0 || address >= AddressSpace || count < 1 || count > AddressSpace - address)
            return "error address out of range";
        std::string reply = "ok";
        for (long a = address; a < address + count; ++a)
            reply += " " + std::to_string(model->reg(static_cast<int>(a)));
        return reply;
    }
    if (verb == "put" && words.size() >= 3) {
        std::size_t last = words.size();
        long unitId = opts.firstUnit;
        if (words.back().rfind("unit=", 0) == 0) {
            if (!parseNumber(words.back().substr(5), unitId))
                return "error bad unit";
            --last;
        }
        if (last < 3 || !numbersFrom(1, last))
            return "error put ADDR V1 [V2 ...] [unit=ID]";
        DriveModel *model = unitId >= 0 && unitId <= 255 ? unit(static_cast<int>(unitId)) : nullptr;
        if (!model)
            return "error no unit " + std::to_string(unitId);
        const long address = numbers[0];
        const long count = static_cast<long>(numbers.size()) - 1;
        if (address < 0 || address >= AddressSpace || count > AddressSpace - address)
            return "error address out of range";
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            if (numbers[i] < -32768 || numbers[i] > 65535)
                return "error value out of range";
        }
        for (std::size_t i = 1; i < numbers.size(); ++i)
            model->setReg(static_cast<int>(address + static_cast<long>(i) - 1),
                          static_cast<std::uint16_t>(numbers[i]));
        return "ok";
    }
    if (verb == "requests" && words.size() == 1) {
        std::string reply = "ok";
        for (const std::string &entry : requestLog)
            reply += " " + entry;
        return reply;
    }
    if (verb == "requests" && words.size() == 2 && words[1] == "clear") {
        requestLog.clear();
        return "ok";
    }
    if (verb == "step" && words.size() <= 2) {
        long count = 1;
        if (words.size() == 2 && (!parseNumber(words[1], count) || count < 0 || count > 10000000))
            return "error bad step count";
        const int stepMs = opts.tickMs > 0 ? opts.tickMs : 10;
        for (long i = 0; i < count; ++i)
            stepModels(stepMs);
        return "ok";
    }
    if (verb == "boot")
        return bootCommand(words);
    if (verb == "quit" && words.size() == 1) {
        quitting = true;
        return "ok";
    }
    return "error unknown command " + verb;
}

} // namespace DriveSim
