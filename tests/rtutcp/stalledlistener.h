/*
 * Provides a loopback port where a connect attempt stalls. The listener uses a backlog of 0 and is
 * filled by one connection that is never accepted, so a further client's handshake is left
 * waiting. The destructor closes both sockets.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback listener whose accept queue is full: a further handshake never completes.
struct StalledListener
{
    StalledListener()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(listener, 0);
        socklen_t size = sizeof(address);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
        // port is the one the kernel chose for the bind to port 0; the filler below connects to
        // it.
        port = ntohs(address.sin_port);
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    }
    ~StalledListener()
    {
        ::close(filler);
        ::close(listener);
    }
    int listener = -1;
    int filler = -1;
    int port = 0;
};
