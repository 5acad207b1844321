#pragma once

#include "cmdtype.h"
#include "wirehub_global.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CommandBase;

// A worker thread that executes queued commands one at a time, oldest first.
// Any thread may queue; only the worker runs processTasks and the hooks.
//
// The head command stays in the queue while it is processed, so an empty
// queue means nothing is pending or running, and a thread that accepts one
// command at a time refuses a second one while the first runs.
class WIREHUB_EXPORT BaseQueueThread : public QThread
{
    Q_OBJECT

public:
    explicit BaseQueueThread(const bool &acceptMultiple, QObject *parent = nullptr);
    ~BaseQueueThread() override;

    void run() override;

    virtual void enqueueCommandInfo(QObject *requester, const CmdType &type) = 0;
    // Takes ownership of a command created with new; a refused command is deleted.
    virtual void enqueueCommandInfo(CommandBase *command);

protected:
    // Runs in the worker; must neither delete the command nor keep it.
    virtual void processTasks(CommandBase *command) = 0;

    // Hooks run by the worker: once before the loop, on every pass of the loop,
    // and twice after it. A hook ends the loop with setQuit(true).
    virtual void beforeStart();
    virtual void afterStart();
    virtual void beforeStop();
    virtual void afterStop();

public:
    // Asks the loop to end and waits at most 200 ms for the worker's stop step
    // (beforeStop done). Does not wait for the thread to finish. A stop asked
    // between start() and the loop wins: the loop then never runs.
    void stopThread();
    bool isQuit() const { return m_quit.load(); }
    // Commands waiting, and the one running if any.
    int queueLength() const;

protected:
    void setQuit(bool quit) { m_quit.store(quit); }
    // Deletes every queued command except one the worker is processing right now.
    void clearCommandInfoQueue();
    bool isQueueEmpty() const;
    // Wakes a stopThread caller waiting for the stop step.
    void signalStopReached();
    // Every subclass calls this first in its destructor: it ends the loop and
    // joins the worker while the subclass's hooks and processTasks still
    // exist. The base destructor only checks that it was done.
    void stopAndWait();

private:
    // Sets quit, or leaves the stop for run() to find when the loop has not
    // begun yet; false when no worker runs.
    bool requestStop();
    void ringDoorbell();
    void waitForDoorbell(bool afterWork);
    // Runs every queued command; true when there was at least one.
    bool drainQueue();

    const bool m_acceptMultiple;
    std::atomic_bool m_quit { true };

    mutable QMutex m_queueLock; // guards m_queue and m_headBusy
    QList<CommandBase *> m_queue;
    bool m_headBusy = false;

    // The pending flag keeps a doorbell rung while the worker was busy from
    // being lost; otherwise such a command would wait for the 50 ms timeout.
    // Written under m_wakeLock; the worker may peek at it without the lock.
    QMutex m_wakeLock;
    QWaitCondition m_wakeCondition;
    std::atomic_bool m_wakePending { false };

    // Guards m_stopReached, m_runBegun and m_stopPending. m_runBegun is set when
    // run() begins and cleared when the thread has finished, so a stop seen
    // while the thread runs but its run() has not begun is kept in
    // m_stopPending for run() instead of being overwritten by it.
    QMutex m_stopLock;
    QWaitCondition m_stopCondition;
    bool m_stopReached = false;
    bool m_runBegun = false;
    bool m_stopPending = false;
};
