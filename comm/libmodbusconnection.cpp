#include "libmodbusconnection_p.h"

#include <QDebug>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/select.h>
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
        return false;
    }
    context = created;
    // libmodbus waits with select(), which cannot watch a descriptor from
    // FD_SETSIZE on and aborts the process instead; its TCP connect already
    // waits that way, so look at the number the socket would get first.
    if (!nextDescriptorSelectable()) {
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(EMFILE));
        connection.disconnect();
        return false;
    }
    if (modbus_connect(context) == -1) {
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(errno));
        connection.disconnect();
        return false;
    }
    if (modbus_get_socket(context) >= FD_SETSIZE) {
        std::fprintf(stderr, "Connection failed: %s\n", modbus_strerror(EMFILE));
        connection.disconnect();
        return false;
    }
    connection.setBroadcast(deviceId == 0);
    setResponseTimeout(context, deviceId != 0 ? timeoutMs : 100);
    connection.setConnect(true);
    return true;
}

void close(modbus_t *&context)
{
    qDebug("disconnect");
    if (context) {
        modbus_close(context);
        modbus_free(context);
        context = nullptr;
    }
}

} // namespace LibmodbusConnection
