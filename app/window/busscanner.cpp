/*
 * Runs one LineScanner sweep on a QThread created for each scan, passes its progress, hits and
 * notes on as signals, and asks it to stop through an atomic flag that the scanner's cancelled
 * callback reads. scanDone gates restarts: start refuses while it is false, and the previous
 * thread is joined and deleted before a new one is made.
 */
#include "busscanner.h"

#include <QThread>

BusScanner::BusScanner(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<LineScanner::Found>();
    qRegisterMetaType<LineScanner::Note>();
}

BusScanner::~BusScanner()
{
    // Cancelling first means the wait ends with the probe under way instead of the whole sweep.
    cancel();
    if (thread) {
        thread->wait();
        delete thread;
    }
}

bool BusScanner::start(const QList<LinkSettings> &lines, const QList<int> &units, int probeTimeoutMs)
{
    if (isRunning())
        return false;
    if (thread) {
        thread->wait();
        delete thread;
    }
    cancelRequested = false;
    scanDone = false;
    // Each signal is emitted from the scan thread and queued to the receivers.
    thread = QThread::create([this, lines, units, probeTimeoutMs] {
        LineScanner scanner(lines, units, probeTimeoutMs);
        scanner.progress = [this](int done, int total) {
            emit progressed(done, total);
        };
        scanner.foundOne = [this](const LineScanner::Found &hit) {
            emit found(hit);
        };
        scanner.noted = [this](const LineScanner::Note &note) {
            emit noted(note);
        };
        scanner.cancelled = [this] {
            return cancelRequested.load();
        };
        const bool complete = scanner.run();
        // Set before finished is emitted, so a receiver of finished already sees isRunning() false
        // and may call start at once; start then waits for this thread's last steps to end.
        scanDone = true;
        emit finished(complete, scanner.error(), scanner.stopped());
    });
    thread->start();
    return true;
}

void BusScanner::cancel()
{
    cancelRequested = true;
}

bool BusScanner::isRunning() const
{
    return !scanDone;
}
