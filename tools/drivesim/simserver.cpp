/*
 * Runs the simulated drives behind one poll loop. Every descriptor is kept as a Conn in conns:
 * listeners, TCP clients, serial lines, ptys, the control channel, stdin, the boot loader and the
 * wake pipe. The calls must come in this order: construct, start, then run. start opens everything
 * and sets up the libmodbus contexts, whose socket is one end of a socket pair. run then polls,
 * reads and writes, moves delayed reply chunks into output buffers when they fall due, advances
 * the models on a fixed tick and closes boot images after their quiet time. models[i] belongs to
 * opts.unitIds[i], and unit and afterWrite depend on that pairing.
 */
#include "simserver.h"

#include "registermap.h"
#include "simserver_p.h"
#include "simstore.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace DriveSim {

// Uses a monotonic clock, so changes to the wall clock never shift the deadlines that use it.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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

// The value is masked to 16 bits, so -1 gives "0xFFFF" and the text always fits the buffer.
std::string hex4(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

namespace {

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string errnoText()
{
    return std::strerror(errno);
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

} // namespace

Server::Server(Options options)
    : opts(std::move(options))
{
    // Flushes after every line so that a process reading a pipe sees each line, such as "ready",
    // at once.
    output = [](const std::string &line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    // Fills the list when Options did not pass through parseOptions, keeping it in step with
    // models.
    if (opts.unitIds.empty()) {
        for (int i = 0; i < opts.units; ++i)
            opts.unitIds.push_back(opts.firstUnit + i);
    }
    for (int id : opts.unitIds) {
        models.push_back(std::make_unique<DriveModel>());
        models.back()->setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(id));
        if (opts.alarmCycleBits != 0)
            models.back()->setAlarmCycle(static_cast<std::uint16_t>(opts.alarmCycleBits), opts.alarmCycleOnMs,
                                         opts.alarmCycleOffMs);
        // Each drive of a line wanders its own way.
        models.back()->setWander(opts.wander, static_cast<unsigned>(id));
    }
}

// Connections that are already dead were closed in closeConn. Wake and stdin have ownsFd false, so
// the wake pipe is closed only by the last loop below.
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

// The position in unitIds is also the index into models; ids not served give nullptr.
DriveModel *Server::unit(int id)
{
    const auto found = std::find(opts.unitIds.begin(), opts.unitIds.end(), id);
    if (found == opts.unitIds.end())
        return nullptr;
    return models[static_cast<std::size_t>(found - opts.unitIds.begin())].get();
}

// Conns live on the heap, so the returned pointer stays valid when conns grows during dispatch. It
// lasts until run erases the record after it is marked dead.
Server::Conn *Server::addConn(int fd, int kind)
{
    auto conn = std::make_unique<Conn>();
    conn->fd = fd;
    conn->kind = kind;
    conn->lastRx = nowMs();
    conns.push_back(std::move(conn));
    return conns.back().get();
}

// Marks the record rather than erasing it, so loops still walking conns or polled stay valid; run
// removes dead records at the top of its next pass. A second call does nothing.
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
    // Reads back the bound port, so a listener on port 0 reports the port the kernel chose.
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    Conn *conn = addConn(fd, kind);
    const char *label = kind == TcpListen ? "tcp" : (kind == GatewayListen ? "gateway" : "control");
    conn->name = label;
    output(std::string(label) + " " + host + " " + std::to_string(ntohs(addr.sin_port)));
    return true;
}

// For "pty", the master becomes the connection and the slave stays open in ptySlaves, in raw mode,
// with no speed set. For a device, raw mode, CLOCAL and CREAD, and opts.baud are applied only when
// tcgetattr succeeds, so a descriptor that is not a terminal keeps its settings.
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
        // posix_openpt was not given O_CLOEXEC, so the flag is set on the master afterwards.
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

// Faults are applied first, so a bad --fault fails before any descriptor is opened.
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
    // The wake pipe's read end is polled like any other connection, but the destructor closes it
    // through wakePipe.
    addConn(wakePipe[0], Wake)->ownsFd = false;

    tcpReplyCtx = modbus_new_tcp("127.0.0.1", 502);
    rtuReplyCtx = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
    // Holding registers 0..AddressSpace-1 with no coils or input registers.
    mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, AddressSpace, 0, 0);
    if (!tcpReplyCtx || !rtuReplyCtx || !mapping) {
        why = "libmodbus: " + std::string(modbus_strerror(errno));
        return false;
    }
    // Both contexts write into replyPair[0], so whatever modbus_reply sends can be read back from
    // replyPair[1].
    modbus_set_socket(tcpReplyCtx, replyPair[0]);
    modbus_set_socket(rtuReplyCtx, replyPair[0]);

    // Stored values are applied before any listener or line opens, so no client can read the
    // unstored defaults.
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
    // At least 1 ms ahead, even with tickMs 0, when tick does nothing anyway.
    nextTick = nowMs() + std::max(1, opts.tickMs);
    output("ready");
    return true;
}

void Server::requestQuit()
{
    if (wakePipe[1] >= 0) {
        const char byte = 'q';
        // A single write to a non-blocking pipe can be used from a signal handler; if the pipe is
        // full, the byte is lost but earlier bytes still wake the loop.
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
            // A deaf connection stays in the poll set with no events, so its index still matches
            // polled and its hang-ups are still reported.
            short events = conn->deaf ? 0 : POLLIN;
            if (!conn->wbuf.empty())
                events |= POLLOUT;
            fds.push_back({ conn->fd, events, 0 });
            polled.push_back(conn.get());
        }
        const int ready = ::poll(fds.data(), fds.size(), pollTimeout(nowMs()));
        // On EINTR, ready is negative, so dispatch is skipped and the loop goes on to flushing and
        // ticking.
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "drivesim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            Conn *conn = polled[i];
            if (conn->dead || fds[i].revents == 0)
                continue;
            // Writes come before reads in each pass; a read can close the connection, which the
            // dead check below respects.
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
    // One last write attempt on quit; chunks still in pending that are not yet due are dropped.
    for (auto &conn : conns) {
        if (!conn->dead && !conn->wbuf.empty())
            onWritable(conn.get());
    }
    return 0;
}

// Waits until the earliest deadline among these: one second, the next tick, each connection's
// first pending chunk and each open boot image's quiet end. For example, a tick due in 4 ms gives
// 4. Overdue deadlines clamp to 0.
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

// Catches up in whole tickMs steps. For example, with tickMs 10 and now 35 ms past nextTick, it
// runs 4 steps and leaves nextTick 5 ms ahead. A lag over one second restarts from now.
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

// afterWrite follows every step, so store and restart requests raised by a model's own time step
// are handled right away.
void Server::stepModels(int ms)
{
    for (auto &model : models) {
        model->advance(ms);
        afterWrite(*model);
    }
}

void Server::acceptOn(Conn *listener)
{
    // One accept per readiness; a failed accept is ignored and the rest of the backlog is taken on
    // later polls.
    const int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int one = 1;
    // Without this, small replies could wait in the socket behind Nagle's algorithm.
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
    // Caps the read so the image stops growing exactly at deafAfter; for example, deafAfter 1000
    // with 990 bytes held reads at most 10.
    if (conn->kind == Bootloader && deafAfter >= 0)
        wanted = std::clamp<std::size_t>(static_cast<std::size_t>(deafAfter) - conn->image.size(), 1, wanted);
    const ssize_t n = ::read(conn->fd, buf, wanted);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Any readiness on the wake pipe ends the loop; its bytes are never examined.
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
        // Only the serial lines opened by --rtu are named "rtu"; gateway clients share the Rtu
        // kind and are closed on hang-up.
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
        // A leftover partial frame older than TcpStaleMs is dropped before the new bytes are
        // appended.
        if (!conn->rbuf.empty() && now - conn->lastRx > TcpStaleMs)
            conn->rbuf.clear();
        conn->lastRx = now;
        conn->rbuf += data;
        handleTcpBytes(conn);
        break;
    case Rtu:
        // Bytes from a client at the wrong speed are discarded without touching rbuf or lastRx.
        if (!clientAtDriveBaud(conn))
            break;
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
        // Holds only this read's bytes, since handleBootloaderBytes works on each read as it
        // arrives.
        conn->rbuf = data;
        handleBootloaderBytes(conn);
        break;
    default:
        break;
    }
}

// A drive at another baud rate than the master's sees noise and stays silent; a
// pseudo-terminal carries bytes at any speed, so the client's setting is checked.
bool Server::clientAtDriveBaud(const Conn *conn) const
{
    // Only ptys are checked, and only when --pty-baud is set; real devices and gateway clients
    // always pass, and so does a failed tcgetattr.
    if (opts.ptyBaud == 0 || conn->keptSlave < 0)
        return true;
    termios tio {};
    if (tcgetattr(conn->keptSlave, &tio) != 0)
        return true;
    return cfgetospeed(&tio) == baudConstant(opts.ptyBaud);
}

void Server::onWritable(Conn *conn)
{
    while (!conn->wbuf.empty()) {
        // Serial descriptors take write; sockets take send with MSG_NOSIGNAL, so a closed peer
        // gives an error rather than a signal.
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
        // A write error on an --rtu line drops the buffer but keeps the line open; any other
        // connection is closed.
        if (conn->kind == Rtu && conn->name == "rtu") {
            conn->wbuf.clear();
            return;
        }
        closeConn(conn);
        return;
    }
    // Closes only after wbuf is empty and no delayed chunks remain.
    if (conn->closeWhenFlushed && conn->pending.empty())
        closeConn(conn);
}

void Server::queueBytes(Conn *conn, std::string bytes, std::int64_t due)
{
    if (conn->dead)
        return;
    // The direct path is taken only when nothing is waiting, so a chunk due now cannot overtake an
    // earlier delayed chunk.
    if (due <= nowMs() && conn->pending.empty()) {
        conn->wbuf += bytes;
        onWritable(conn);
        return;
    }
    conn->pending.push_back({ due, std::move(bytes) });
}

void Server::flushDue(std::int64_t now)
{
    // Walks by index because onWritable may close connections, and closing only marks them.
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
        // Also reaches connections waiting to close once their last chunk is gone, even if nothing
        // moved this pass.
        if (moved || (conn->closeWhenFlushed && conn->pending.empty()))
            onWritable(conn);
    }
}

void Server::afterWrite(DriveModel &model)
{
    // A store request saves every unit, not just this model.
    if (model.storeRequested) {
        model.storeRequested = false;
        saveStore();
    }
    if (model.restartRequested) {
        // The slave id survives reset and is then set from the unit's place in unitIds, so neither
        // the store nor a register write can move the unit to another address.
        const std::uint16_t id = model.reg(RegisterMap::ConfigSlaveId);
        model.reset();
        model.setReg(RegisterMap::ConfigSlaveId, id);
        for (std::size_t i = 0; i < models.size(); ++i) {
            if (models[i].get() == &model) {
                // Reload what power-off storage kept, as a real restart would.
                const int unitId = opts.unitIds[i];
                model.applyStored(readStore(opts.store)[unitId]);
                model.setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(unitId));
            }
        }
    }
}

// Without --store, nothing is saved.
void Server::saveStore()
{
    if (!opts.store.empty())
        writeStore(opts.store, opts.unitIds, models);
}

void Server::loadStore()
{
    if (opts.store.empty())
        return;
    // Stored entries for unit ids this server does not serve are skipped, and the slave id is set
    // after the stored values so they cannot change it.
    for (const auto &[unitId, values] : readStore(opts.store)) {
        if (DriveModel *model = unit(unitId)) {
            model->applyStored(values);
            model->setReg(RegisterMap::ConfigSlaveId, static_cast<std::uint16_t>(unitId));
        }
    }
}

} // namespace DriveSim
