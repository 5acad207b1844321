/*
 * Runs the demo's pacing loop on its own thread. run() emits the signal for the current direction
 * once, then counts 20 ms steps until that direction's wait has passed, flips direction and
 * announces again. Stopping goes through an atomic flag that is read after each step, and start()
 * waits out a stopping run before it clears the flag.
 */
#include "axodemothread.h"

#include "applogging.h"

#include <QDebug>

AXODemoThread::AXODemoThread(QObject *parent)
    : QThread(parent)
{
}

AXODemoThread::~AXODemoThread()
{
    qCDebug(lcWindow, "~AXODemoThread");
}

void AXODemoThread::setForwardWait(int ms)
{
    forwardWaitMs = ms;
}

void AXODemoThread::setBackWait(int ms)
{
    backWaitMs = ms;
}

void AXODemoThread::requestStop()
{
    bool expected = false;
    stopRequested.compare_exchange_strong(expected, true);
}

void AXODemoThread::start(Priority priority)
{
    // A stopped run may still be in its last sleep; let it end first. A run
    // that goes on needs no second start.
    if (isRunning()) {
        if (!stopRequested)
            return;
        wait();
    }
    stopRequested = false;
    QThread::start(priority);
}

void AXODemoThread::run()
{
    bool forward = true;
    bool announce = true;
    int elapsed = 0;
    int wait = forwardWaitMs;
    for (;;) {
        if (announce) {
            if (forward)
                emit demoForwardSignal();
            else
                emit demoBackSignal();
            announce = false;
        }
        // elapsed counts pace() steps, not clock time. With a 5000 ms wait this test first passes
        // on the 251st pass, so the next signal comes 251 sleeps (about 5.02 s) after the last.
        if (elapsed >= wait) {
            elapsed = 0;
            announce = true;
            forward = !forward;
            wait = forward ? forwardWaitMs : backWaitMs;
        } else {
            elapsed += pacingMs;
        }
        pace();
        // The flag is read only after a full sleep, so a stop takes effect within one 20 ms step.
        if (stopRequested)
            return;
    }
}

void AXODemoThread::pace()
{
    QMutexLocker locker(&pacingMutex);
    pacingCondition.wait(&pacingMutex, pacingMs);
}
