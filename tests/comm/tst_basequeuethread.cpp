/*
 * Tests BaseQueueThread through RecordingThread, whose hooks and processTasks append tagged events
 * ("beforeStart", "P<id>:<kind>", "R<id>", "D<id>", "beforeStop", "afterStop") to a mutex-guarded
 * EventLog, so each test can check order and counts once the worker stops. TrackedCommand logs
 * "D<id>" from its destructor, which shows when the queue deleted it. Semaphores let a test hold a
 * blocking command inside processTasks and release it on cue, and waitFor polls the log for a
 * condition. main doubles as a child-process entry: with --destroy-running-thread it deletes a
 * running worker, so one test can check the crash and its stderr message.
 */
#include "basequeuethread.h"
#include "commandbase.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>

namespace {

// Shared record of what the worker and the destructors did, in order.
class EventLog
{
public:
    // Called from both the worker and the test thread, hence the lock.
    void add(const QString &event)
    {
        QMutexLocker locker(&m_lock);
        m_events.append(event);
    }
    // Returns a copy taken under the lock, so a caller can inspect it while the worker keeps
    // appending.
    QStringList events() const
    {
        QMutexLocker locker(&m_lock);
        return m_events;
    }
    // Each call takes a fresh snapshot, so two calls may see different logs while the worker runs;
    // indexOf gives -1 for an absent event.
    int indexOf(const QString &event) const { return events().indexOf(event); }
    int count(const QString &event) const { return events().count(event); }

private:
    // Mutable so the const readers can lock it.
    mutable QMutex m_lock;
    QStringList m_events;
};

class TrackedCommand : public CommandBase
{
public:
    // type is inherited from CommandBase; blocking makes processTasks park on the gate semaphore.
    TrackedCommand(EventLog *log, int id, CmdType kind = CMD_READ, bool blocking = false)
        : log(log)
        , id(id)
        , blocking(blocking)
    {
        type = kind;
    }
    // Tests never delete commands themselves, so "D<id>" proves the queue deleted it; log must
    // stay valid until then.
    ~TrackedCommand() override { log->add(QStringLiteral("D%1").arg(id)); }

    EventLog *log;
    int id;
    bool blocking;
};

class RecordingThread : public BaseQueueThread
{
public:
    explicit RecordingThread(bool acceptMultiple)
        : BaseQueueThread(acceptMultiple)
    {
    }
    // Releasing 1000 gate permits first lets any command parked in processTasks return, otherwise
    // stopAndWait would wait on it forever.
    ~RecordingThread() override
    {
        gate.release(1000);
        stopAndWait();
    }

    // The using declarations bring back the base overloads, including the CommandBase* one the
    // tests call, which this same-named override would otherwise hide.
    void enqueueCommandInfo(QObject *, const CmdType &) override { }
    using BaseQueueThread::clearCommandInfoQueue;
    using BaseQueueThread::enqueueCommandInfo;

    EventLog log;
    QSemaphore started; // released once beforeStart has run
    QSemaphore entered; // released when a blocking command begins
    QSemaphore gate; // a blocking command waits here
    // Atomics, because the test thread and the worker each write one side and read the other.
    std::atomic_bool quitInBeforeStart { false };
    std::atomic_bool beforeStopDone { false };
    std::atomic_int afterStartCalls { 0 };

protected:
    // static_cast relies on every queued command being a TrackedCommand. A blocking command
    // releases entered so the test knows it is inside, then waits for a gate permit before logging
    // "R<id>".
    void processTasks(CommandBase *command) override
    {
        auto *tracked = static_cast<TrackedCommand *>(command);
        log.add(QStringLiteral("P%1:%2").arg(tracked->id).arg(int(command->type)));
        if (tracked->blocking) {
            entered.release();
            gate.acquire();
        }
        log.add(QStringLiteral("R%1").arg(tracked->id));
    }
    // started is released after the optional setQuit, so a test that acquires it knows both have
    // happened.
    void beforeStart() override
    {
        log.add(QStringLiteral("beforeStart"));
        if (quitInBeforeStart)
            setQuit(true);
        started.release();
    }
    // beforeStartSettingQuitSkipsLoop expects this count to stay 0.
    void afterStart() override { ++afterStartCalls; }
    void beforeStop() override
    {
        log.add(QStringLiteral("beforeStop"));
        // Lets a test see whether the stop step had run by the time stopThread returned.
        beforeStopDone = true;
    }
    void afterStop() override { log.add(QStringLiteral("afterStop")); }
};

// Polls every 2 ms and returns false once timeoutMs has passed, so a QVERIFY fails instead of
// hanging; with 5000 that is about 2500 polls.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

class TestBaseQueueThread : public QObject
{
    Q_OBJECT

private slots:
    void commandsQueuedBeforeStartAreDiscarded();
    void singleCommandThreadRefusesSecond();
    void burstRunsInOrderOnceEachThenDeleted();
    void stopThreadOnQuitThreadReturnsAtOnce();
    void stopThreadWaitsForStopStep();
    void stopThreadDuringLongCommandDrainsQueue();
    void beforeStartSettingQuitSkipsLoop();
    void clearFromOtherThreadKeepsRunningHead();
    void restartBeginsWithEmptyQueue();
    void stopRightAfterStartWins();
    void destroyedWhileRunningFailsLoudly();
};

// Commands queued while the thread is still quit are deleted on start, before beforeStart logs
// anything; command 3, queued after start, runs normally.
void TestBaseQueueThread::commandsQueuedBeforeStartAreDiscarded()
{
    RecordingThread thread(true);
    // A never-started thread reports quit.
    QVERIFY(thread.isQuit());
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 1));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 2));
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    QVERIFY(!thread.isQuit());
    // Index 0 and 1 put both deletions ahead of "beforeStart".
    QCOMPARE(thread.log.indexOf(QStringLiteral("D1")), 0);
    QCOMPARE(thread.log.indexOf(QStringLiteral("D2")), 1);

    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 3));
    // Waits for D rather than P because deletion follows processing.
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D3")) == 1; }));
    thread.stopThread();
    QVERIFY(thread.wait(5000));
    const QStringList events = thread.log.events();
    QVERIFY(!events.contains(QStringLiteral("P1:0")));
    QVERIFY(!events.contains(QStringLiteral("P2:0")));
    QVERIFY(events.contains(QStringLiteral("P3:0")));
}

void TestBaseQueueThread::singleCommandThreadRefusesSecond()
{
    RecordingThread thread(false);

    // Waiting, before start: the second is deleted on the spot.
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 1));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 2));
    // Only D2 so far: command 1 is kept, command 2 is deleted inside the enqueue call.
    QCOMPARE(thread.log.events(), QStringList { QStringLiteral("D2") });

    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));

    // Running: refused while the first one runs, accepted after it is gone.
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 3, CMD_READ, true));
    // Ensures command 3 is inside processTasks before command 4 is offered.
    QVERIFY(thread.entered.tryAcquire(1, 5000));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 4));
    // Checked with no waiting, so the refusal must delete the command before enqueueCommandInfo
    // returns.
    QVERIFY(thread.log.count(QStringLiteral("D4")) == 1);
    thread.gate.release();
    // The slot frees only once the running command is deleted, so command 5 is offered after D3.
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D3")) == 1; }));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 5));
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D5")) == 1; }));

    thread.stopThread();
    QVERIFY(thread.wait(5000));
    const QStringList events = thread.log.events();
    QVERIFY(!events.contains(QStringLiteral("P4:0")));
    QVERIFY(events.contains(QStringLiteral("P5:0")));
}

void TestBaseQueueThread::burstRunsInOrderOnceEachThenDeleted()
{
    RecordingThread thread(true);
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));

    // Kinds the thread does not know still reach processTasks and are deleted.
    const QList<int> kinds { 0, 1, 2, 3, 4, 0, 7, 1, 2, 3 };
    // Ten commands, ids 0 to 9, with the kinds listed above.
    for (int i = 0; i < kinds.size(); ++i)
        thread.enqueueCommandInfo(new TrackedCommand(&thread.log, i, CmdType(kinds.at(i))));
    // D9 belongs to the last command, so all ten are done.
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D9")) == 1; }));
    thread.stopThread();
    QVERIFY(thread.wait(5000));

    const QStringList events = thread.log.events();
    // Starting at -1 lets command 0 pass at index 0; each later "P" must sit strictly after the
    // one before, proving queue order.
    int previous = -1;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString processed = QStringLiteral("P%1:%2").arg(i).arg(kinds.at(i));
        QCOMPARE(events.count(processed), 1);
        QCOMPARE(events.count(QStringLiteral("D%1").arg(i)), 1);
        const int at = events.indexOf(processed);
        QVERIFY2(at > previous, qPrintable(processed));
        // processTasks returns before its command is deleted.
        QVERIFY(events.indexOf(QStringLiteral("R%1").arg(i)) < events.indexOf(QStringLiteral("D%1").arg(i)));
        previous = at;
    }
}

void TestBaseQueueThread::stopThreadOnQuitThreadReturnsAtOnce()
{
    RecordingThread thread(true);
    QElapsedTimer timer;
    timer.start();
    thread.stopThread();
    // Far below the 200 ms bound seen in stopThreadDuringLongCommandDrainsQueue, so no waiting may
    // occur.
    QVERIFY2(timer.elapsed() < 150, "stopThread waited for a thread that never ran");
    QVERIFY(thread.log.events().isEmpty());
}

void TestBaseQueueThread::stopThreadWaitsForStopStep()
{
    RecordingThread thread(true);
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    thread.stopThread();
    // beforeStop and the quit flag are done when stopThread returns; afterStop may not be, hence
    // the wait before counting it.
    QVERIFY(thread.beforeStopDone);
    QVERIFY(thread.isQuit());
    QVERIFY(thread.wait(5000));
    QCOMPARE(thread.log.count(QStringLiteral("afterStop")), 1);
}

void TestBaseQueueThread::stopThreadDuringLongCommandDrainsQueue()
{
    RecordingThread thread(true);
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 1, CMD_READ, true));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 2));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 3));
    // Command 1 is now parked on the gate with 2 and 3 queued behind it.
    QVERIFY(thread.entered.tryAcquire(1, 5000));

    QElapsedTimer timer;
    timer.start();
    thread.stopThread();
    // 190 rather than 200 tolerates timer granularity; the stop step has not run because command 1
    // still blocks.
    QVERIFY2(timer.elapsed() >= 190, "stopThread returned before its 200 ms bound");
    QVERIFY(!thread.beforeStopDone);

    thread.gate.release();
    QVERIFY(thread.wait(5000));
    const QStringList events = thread.log.events();
    // After the gate opens, the queued commands still run in order, and the stop step comes only
    // after the last is deleted.
    QVERIFY(events.indexOf(QStringLiteral("P2:0")) > events.indexOf(QStringLiteral("R1")));
    QVERIFY(events.indexOf(QStringLiteral("P3:0")) > events.indexOf(QStringLiteral("P2:0")));
    QVERIFY(events.indexOf(QStringLiteral("beforeStop")) > events.indexOf(QStringLiteral("D3")));
}

void TestBaseQueueThread::beforeStartSettingQuitSkipsLoop()
{
    RecordingThread thread(true);
    thread.quitInBeforeStart = true;
    thread.start();
    // No started acquire is needed; wait returns once run() ends.
    QVERIFY(thread.wait(5000));
    // Exactly these three events: no command loop ran between start and stop steps.
    QCOMPARE(thread.log.events(),
             (QStringList { QStringLiteral("beforeStart"), QStringLiteral("beforeStop"),
                            QStringLiteral("afterStop") }));
    QCOMPARE(thread.afterStartCalls.load(), 0);
}

void TestBaseQueueThread::clearFromOtherThreadKeepsRunningHead()
{
    RecordingThread thread(true);
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 1, CMD_READ, true));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 2));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 3));
    QVERIFY(thread.entered.tryAcquire(1, 5000));

    // Called from the test thread while command 1 is running: queued 2 and 3 are deleted at once,
    // the running head stays alive.
    thread.clearCommandInfoQueue();
    QCOMPARE(thread.log.count(QStringLiteral("D1")), 0);
    QCOMPARE(thread.log.count(QStringLiteral("D2")), 1);
    QCOMPARE(thread.log.count(QStringLiteral("D3")), 1);

    thread.gate.release();
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D1")) == 1; }));
    thread.stopThread();
    QVERIFY(thread.wait(5000));
    const QStringList events = thread.log.events();
    // The head is deleted only after it finishes, and the cleared commands never run.
    QVERIFY(events.indexOf(QStringLiteral("R1")) < events.indexOf(QStringLiteral("D1")));
    QVERIFY(!events.contains(QStringLiteral("P2:0")));
    QVERIFY(!events.contains(QStringLiteral("P3:0")));
}

void TestBaseQueueThread::restartBeginsWithEmptyQueue()
{
    RecordingThread thread(true);
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    thread.stopThread();
    QVERIFY(thread.wait(5000));

    // Queued between runs, so the second start discards it like any command queued while quit.
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 1));
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    thread.enqueueCommandInfo(new TrackedCommand(&thread.log, 2));
    QVERIFY(waitFor([&] { return thread.log.count(QStringLiteral("D2")) == 1; }));
    thread.stopThread();
    QVERIFY(thread.wait(5000));
    QVERIFY(!thread.log.events().contains(QStringLiteral("P1:0")));
    QVERIFY(thread.log.events().contains(QStringLiteral("P2:0")));
    QCOMPARE(thread.log.count(QStringLiteral("beforeStart")), 2);
}

void TestBaseQueueThread::stopRightAfterStartWins()
{
    // The stop lands before run() has begun most of the time; run() must not
    // clear it and loop on.
    RecordingThread thread(true);
    // Each start is followed at once by a stop; every run must end, and each run must log
    // beforeStop once, giving 300.
    for (int attempt = 0; attempt < 300; ++attempt) {
        thread.start();
        thread.stopThread();
        QVERIFY2(thread.wait(5000), qPrintable(QStringLiteral("attempt %1 kept running").arg(attempt)));
    }
    QCOMPARE(thread.log.count(QStringLiteral("beforeStop")), 300);

    // A stop before start() still has nothing to stop and does not carry over.
    thread.started.tryAcquire(thread.started.available());
    // Stopping a thread that is not running must not make the next start quit at once.
    thread.stopThread();
    thread.start();
    QVERIFY(thread.started.tryAcquire(1, 5000));
    QVERIFY(!thread.isQuit());
    thread.stopThread();
    QVERIFY(thread.wait(5000));
}

namespace {

// A subclass that forgets to stop its worker in its destructor.
class CarelessThread : public BaseQueueThread
{
public:
    // Its destructor is the implicit one, so nothing calls stopAndWait before the base is
    // destroyed.
    CarelessThread()
        : BaseQueueThread(true)
    {
    }
    void enqueueCommandInfo(QObject *, const CmdType &) override { }
    using BaseQueueThread::enqueueCommandInfo;
    std::atomic_bool looping { false };

protected:
    void processTasks(CommandBase *) override { }
    // Tells destroyRunningThread the worker has entered its loop.
    void afterStart() override { looping = true; }
};

// Runs only in the child process. return 0 is reached only if the delete does not crash, which the
// parent then sees as a normal exit and fails.
int destroyRunningThread()
{
    auto *thread = new CarelessThread;
    thread->start();
    while (!thread->looping)
        QThread::msleep(1);
    delete thread;
    return 0;
}

} // namespace

void TestBaseQueueThread::destroyedWhileRunningFailsLoudly()
{
    QProcess child;
    // Relaunches this same binary in child mode.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--destroy-running-thread") });
    QVERIFY(child.waitForFinished(10000));
    // The child must crash, and its stderr must say which step the subclass left out.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(child.readAllStandardError().contains("the subclass destructor must call stopAndWait()"),
             "no message says what went wrong");
}

int main(int argc, char **argv)
{
    // Checked before QCoreApplication or QTest see the arguments, so the child runs only
    // destroyRunningThread.
    if (argc == 2 && qstrcmp(argv[1], "--destroy-running-thread") == 0)
        return destroyRunningThread();
    QCoreApplication app(argc, argv);
    TestBaseQueueThread test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_basequeuethread.moc"
