#include "libmodbusconnection_p.h"
#include "wirehublogging.h"

#include <QDebug>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace LibmodbusConnection {

namespace {

bool nextDescriptorSelectable()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // let modbus_connect report why nothing can be opened
    ::close(fd);
    return fd < FD_SETSIZE;
}

} // namespace

void setResponseTimeout(modbus_t *context, int milliseconds)
{
    // A negative value would wrap to an endless wait; libmodbus refuses zero itself.
    if (milliseconds <= 0)
        return;
    modbus_set_response_timeout(context, static_cast<uint32_t>(milliseconds / 1000),
                                static_cast<uint32_t>((milliseconds % 1000) * 1000));
}

bool open(Wirehub &connection, modbus_t *&context, modbus_t *created, int deviceId, int timeoutMs)
{
    if (!created) {
        std::fprintf(stderr, "Unable to allocate libmodbus context\n");
        connection.setLastFailure(FailureCause::Connection, QStringLiteral("no libmodbus context"));
        return false;
    }
    context = created;
    // libmodbus waits with select(), which cannot watch a descriptor from
    // FD_SETSIZE on and aborts the process instead; its TCP connect already
    // waits that way, so look at the number the socket would get first.
    if (!nextDescriptorSelectable()) {
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(EMFILE));
        noteFailure(connection, EMFILE, true);
        connection.disconnect();
        return false;
    }
    if (modbus_connect(context) == -1) {
        const int error = errno;
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(error));
        noteFailure(connection, error, true);
        connection.disconnect();
        return false;
    }
    if (modbus_get_socket(context) >= FD_SETSIZE) {
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(EMFILE));
        noteFailure(connection, EMFILE, true);
        connection.disconnect();
        return false;
    }
    connection.setBroadcast(deviceId == 0);
    setResponseTimeout(context, deviceId != 0 ? timeoutMs : 100);
    connection.setConnect(true);
    return true;
}

void noteFailure(Wirehub &connection, int error, bool connecting)
{
    FailureCause cause = FailureCause::Connection;
    int exceptionCode = 0;
    if (!connecting) {
        if (error == ETIMEDOUT)
            cause = FailureCause::NoAnswer;
        else if (error == EMBBADCRC)
            cause = FailureCause::BadCrc;
        else if (error > MODBUS_ENOBASE && error <= EMBXGTAR) {
            cause = FailureCause::Exception;
            exceptionCode = error - MODBUS_ENOBASE;
        } else if (error >= EMBBADDATA && error <= EMBBADSLAVE)
            cause = FailureCause::BadReply;
    }
    connection.setLastFailure(cause, QString::fromUtf8(modbus_strerror(error)), exceptionCode);
}

void clearSerialInput(modbus_t *context)
{
    // Input only: a broadcast just written may still be on its way out.
    tcflush(modbus_get_socket(context), TCIFLUSH);
}

bool bytesPastReply(modbus_t *context)
{
    int pending = 0;
    return ioctl(modbus_get_socket(context), FIONREAD, &pending) == 0 && pending > 0;
}

void close(modbus_t *&context)
{
    qCDebug(lcComm, "disconnect");
    if (context) {
        modbus_close(context);
        modbus_free(context);
        context = nullptr;
    }
}

} // namespace LibmodbusConnection
