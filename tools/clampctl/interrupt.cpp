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
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        // A signal ignored on entry (nohup, a background job of a script) stays ignored.
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int requested()
{
    return g_signal;
}

} // namespace Interrupt
