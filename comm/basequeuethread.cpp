#include "basequeuethread.h"

#include "commandbase.h"
#include "wirehublogging.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace {
constexpr int WakeTimeoutMs = 50;
constexpr int StopTimeoutMs = 200;
constexpr qint64 SpinBeforeSleepNs = 200 * 1000;

} // namespace

BaseQueueThread::BaseQueueThread(const bool &acceptMultiple, QObject *parent)
    : QThread(parent)
    , m_acceptMultiple(acceptMultiple)
{
    // Runs in the worker once run() has returned, before start() can begin
    // another run.
    connect(
        this, &QThread::finished, this,
        [this] {
            QMutexLocker locker(&m_stopLock);
            m_runBegun = false;
            m_stopPending = false;
        },
        Qt::DirectConnection);
}

BaseQueueThread::~BaseQueueThread()
{
    // By now the subclass is gone: a worker still running would call into
    // what is left of it.
    if (isRunning())
        qFatal("BaseQueueThread: destroyed while its worker runs; the subclass destructor must call "
               "stopAndWait()");
    QMutexLocker locker(&m_queueLock);
    qDeleteAll(m_queue);
    m_queue.clear();
}

void BaseQueueThread::run()
{
    // Clear before the loop counts as running: a request accepted once isQuit()
    // is false must not be thrown away with the leftovers of an earlier run.
    clearCommandInfoQueue();
    bool stopAsked = false;
    {
        QMutexLocker locker(&m_stopLock);
        m_stopReached = false;
        m_runBegun = true;
        stopAsked = m_stopPending;
        m_stopPending = false;
        m_quit.store(stopAsked);
    }

    if (!stopAsked)
        beforeStart();
    bool busy = false;
    while (!m_quit.load()) {
        afterStart();
        if (!m_quit.load())
            waitForDoorbell(busy);
        busy = drainQueue();
    }

    beforeStop();
    signalStopReached();
    qCDebug(lcComm) << "Quit thread: " << QThread::currentThread();
    clearCommandInfoQueue();
    afterStop();
}

void BaseQueueThread::enqueueCommandInfo(CommandBase *command)
{
    if (!command)
        return;
    bool accepted = false;
    {
        QMutexLocker locker(&m_queueLock);
        accepted = m_acceptMultiple || m_queue.isEmpty();
        if (accepted)
            m_queue.append(command);
    }
    if (!accepted) {
        delete command;
        return;
    }
    ringDoorbell();
}

void BaseQueueThread::beforeStart() { }

void BaseQueueThread::afterStart() { }

void BaseQueueThread::beforeStop() { }

void BaseQueueThread::afterStop() { }

bool BaseQueueThread::requestStop()
{
    QMutexLocker locker(&m_stopLock);
    if (m_runBegun)
        return !m_quit.exchange(true);
    if (!isRunning())
        return false;
    m_stopPending = true;
    m_quit.store(true);
    return true;
}

void BaseQueueThread::stopThread()
{
    if (!requestStop())
        return;
    ringDoorbell();
    if (QThread::currentThread() == this)
        return;

    QDeadlineTimer deadline(StopTimeoutMs);
    QMutexLocker locker(&m_stopLock);
    while (!m_stopReached) {
        if (!m_stopCondition.wait(&m_stopLock, deadline))
            break;
    }
}

void BaseQueueThread::clearCommandInfoQueue()
{
    QList<CommandBase *> discarded;
    {
        QMutexLocker locker(&m_queueLock);
        if (m_headBusy && !m_queue.isEmpty()) {
            CommandBase *head = m_queue.takeFirst();
            discarded.swap(m_queue);
            m_queue.append(head);
        } else {
            discarded.swap(m_queue);
        }
    }
    qDeleteAll(discarded);
}

int BaseQueueThread::queueLength() const
{
    QMutexLocker locker(&m_queueLock);
    return m_queue.size();
}

bool BaseQueueThread::isQueueEmpty() const
{
    QMutexLocker locker(&m_queueLock);
    return m_queue.isEmpty();
}

void BaseQueueThread::signalStopReached()
{
    QMutexLocker locker(&m_stopLock);
    m_stopReached = true;
    m_stopCondition.wakeAll();
}

void BaseQueueThread::stopAndWait()
{
    if (QThread::currentThread() == this)
        return;
    requestStop();
    ringDoorbell();
    wait();
}

void BaseQueueThread::ringDoorbell()
{
    QMutexLocker locker(&m_wakeLock);
    m_wakePending.store(true);
    m_wakeCondition.wakeOne();
}

void BaseQueueThread::waitForDoorbell(bool afterWork)
{
    // Requests often follow a result closely (the window queues the next read
    // from its result slot); watching the doorbell for a moment before going
    // to sleep saves that request the worker's wake-up. An idle pass has no
    // result that could bring one, so it goes to sleep at once.
    if (afterWork) {
        QElapsedTimer spin;
        spin.start();
        while (!m_wakePending.load(std::memory_order_acquire) && spin.nsecsElapsed() < SpinBeforeSleepNs)
            QThread::yieldCurrentThread();
    }

    QMutexLocker locker(&m_wakeLock);
    if (!m_wakePending.load())
        m_wakeCondition.wait(&m_wakeLock, WakeTimeoutMs);
    m_wakePending.store(false);
}

bool BaseQueueThread::drainQueue()
{
    bool processed = false;
    for (;;) {
        CommandBase *head = nullptr;
        {
            QMutexLocker locker(&m_queueLock);
            if (m_queue.isEmpty())
                return processed;
            head = m_queue.first();
            m_headBusy = true;
        }
        processTasks(head);
        {
            QMutexLocker locker(&m_queueLock);
            m_queue.removeFirst();
            m_headBusy = false;
        }
        delete head;
        processed = true;
    }
}
