#include "interrupt.h"

#include <csignal>
#include <initializer_list>

namespace Interrupt {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void remember(int signal)
{
    g_signal = signal;
}

} // namespace

void install()
{
    struct sigaction action = {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a read or write on the link goes on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
}

int requested()
{
    return g_signal;
}

} // namespace Interrupt
