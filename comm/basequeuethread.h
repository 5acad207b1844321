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
    // (beforeStop done). Does not wait for the thread to finish.
    void stopThread();
    bool isQuit() const { return m_quit.load(); }

protected:
    void setQuit(bool quit) { m_quit.store(quit); }
    // Deletes every queued command except one the worker is processing right now.
    void clearCommandInfoQueue();
    bool isQueueEmpty() const;
    // Wakes a stopThread caller waiting for the stop step.
    void signalStopReached();
    // For destructors: ends the loop and joins the worker, so that no hook or
    // processTasks runs while the object is torn down.
    void stopAndWait();

private:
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

    QMutex m_stopLock; // guards m_stopReached
    QWaitCondition m_stopCondition;
    bool m_stopReached = false;
};
