#pragma once

// The drive side of the wire: Modbus TCP, Modbus RTU on a serial device or a
// pseudo-terminal, a byte-transparent serial-to-Ethernet gateway in front of
// an RTU slave, the boot loader and the control channel, all served from one
// poll() loop in one thread. Requests are framed here (libmodbus 3.1's own
// receive path uses select() and blocks); every reply is built by libmodbus's
// server side (modbus_reply, modbus_reply_exception).
//
// Not thread safe: command() and unit() belong to the thread that runs run(),
// or to anyone once run() has returned; requestQuit() is safe from anywhere.
// start() ignores SIGPIPE for the whole process.
//
// Its work is spread by concern: the poll loop, connections and drives in
// simserver.cpp, requests and replies in modbusserving.cpp, the control lines
// in controlchannel.cpp, the boot loader's line in bootloader.cpp.

#include "drivemodel.h"
#include "faults.h"
#include "simoptions.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _modbus;
struct _modbus_mapping_t;

namespace DriveSim {

class Server
{
public:
    explicit Server(Options options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Opens every listener and device and reports them through the output
    // lines ("tcp 127.0.0.1 5020", ..., "ready"). False with why on failure.
    bool start(std::string &why);
    // Serves until "quit" or requestQuit(); returns the exit code.
    int run();
    // Safe from any thread and from a signal handler.
    void requestQuit();

    // One control line in, one reply line out (without the line feed).
    std::string command(const std::string &line);

    // Lines for standard output; replaced by in-process users.
    std::function<void(const std::string &)> output;

    DriveModel *unit(int id);
    const Options &options() const { return opts; }

private:
    struct Conn;
    struct Chunk
    {
        std::int64_t due;
        std::string bytes;
    };
    enum class Framing
    {
        Tcp,
        Rtu
    };

    bool openListener(const std::string &arg, int kind, std::string &why);
    bool openSerial(const std::string &arg, int kind, std::string &why);
    Conn *addConn(int fd, int kind);
    void closeConn(Conn *conn);
    void onReadable(Conn *conn);
    void onWritable(Conn *conn);
    bool clientAtDriveBaud(const Conn *conn) const;
    void acceptOn(Conn *listener);
    void handleTcpBytes(Conn *conn);
    void handleRtuBytes(Conn *conn);
    void handleControlBytes(Conn *conn);
    void handleBootloaderBytes(Conn *conn);
    // Closes the boot loader's line as a pulled adapter would.
    void vanish(Conn *conn);
    std::string bootCommand(const std::vector<std::string> &words);
    void serveRequest(Conn *conn, Framing framing, const std::uint8_t *adu, int length);
    // collect: take the reply back from libmodbus to alter or delay it; otherwise
    // libmodbus has sent it on the socket it holds.
    std::string buildReply(Framing framing, const std::uint8_t *adu, int length, int exceptionCode,
                           bool collect);
    void sendReply(Conn *conn, Framing framing, std::string reply, int requestLength);
    void queueBytes(Conn *conn, std::string bytes, std::int64_t due);
    void flushDue(std::int64_t now);
    int pollTimeout(std::int64_t now) const;
    void tick(std::int64_t now);
    void finishImage(Conn *conn);
    void saveStore();
    void loadStore();
    void afterWrite(DriveModel &model);
    void logRequest(const std::string &transport, int fc, int address, int count, int unit,
                    const std::string &outcome);
    void stepModels(int ms);

    Options opts;
    Faults faults;
    std::vector<std::unique_ptr<DriveModel>> models;
    std::vector<std::unique_ptr<Conn>> conns;
    std::vector<std::string> requestLog;
    _modbus *tcpReplyCtx = nullptr;
    _modbus *rtuReplyCtx = nullptr;
    _modbus_mapping_t *mapping = nullptr;
    int replyPair[2] = { -1, -1 }; // libmodbus writes its replies into [0], we take them from [1]
    int wakePipe[2] = { -1, -1 };
    std::vector<int> ptySlaves; // kept open so the master never sees a hang-up
    std::int64_t nextTick = 0;
    bool quitting = false;
    // Boot loader: answers for the next polls (an empty one stays silent; 0x7F once they run
    // out), polls seen, and the image sizes at which it stops reading its line and at
    // which the line goes away (-1: never).
    std::deque<std::string> bootAnswers;
    long bootPolls = 0;
    long deafAfter = -1;
    long vanishAfter = -1;
    // boot factory-on-image: the unit each coming image resets to factory values, in turn.
    std::deque<int> factoryOnImage;
};

} // namespace DriveSim
