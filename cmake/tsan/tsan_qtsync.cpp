// Linked into every program of ours in ThreadSanitizer builds only.
//
// The distribution's Qt is not built with ThreadSanitizer, so the tool cannot
// see that QMutex and QWaitCondition order memory: every record or queue they
// guard would be reported as a race. These definitions take the place of
// Qt's for calls from our code, run Qt's own through the dynamic linker and
// tell the tool about the acquire and release. Nothing is hidden: a field
// touched without the lock is still reported.
//
// A QThread is joined the same way, through Qt's own wait condition: a
// thread's last step we can reach, its finished() signal, releases, and a
// wait() or isFinished() that sees the thread ended acquires. A task handed
// to the thread pool (QtConcurrent) likewise: starting it releases what the
// caller wrote to the task, its first look at its future acquires; reporting
// it finished releases, and a wait or check that sees it finished acquires.
//
// Events and queued signals pass through the receiving thread's event queue,
// whose lock orders every post before every later delivery. The tool is told
// so coarsely, with one mark for all queues: every signal emitted, every
// invokeMethod and every postEvent of ours releases it, and every event
// delivered acquires it. Data a thread hands over some other way is still
// checked.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureInterfaceBase>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template<typename Function> Function qtFunction(const char *symbol)
{
    void *address = dlsym(RTLD_NEXT, symbol);
    if (!address)
        abort();
    return reinterpret_cast<Function>(address);
}

using Lock = void (*)(QMutex *);
using TryLock = bool (*)(QMutex *, int);
using Unlock = void (*)(QMutex *);
using WaitDeadline = bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer);
using WaitTime = bool (*)(QWaitCondition *, QMutex *, unsigned long);
using ThreadStart = void (*)(QThread *, QThread::Priority);
using ThreadWaitDeadline = bool (*)(QThread *, QDeadlineTimer);
using ThreadWaitTime = bool (*)(QThread *, unsigned long);
using ThreadIsFinished = bool (*)(const QThread *);

using PoolStart = void (*)(QThreadPool *, QRunnable *, int);
using FutureAction = void (*)(QFutureInterfaceBase *);
using FutureCheck = bool (*)(const QFutureInterfaceBase *);

void *futureKey(const QFutureInterfaceBase *future)
{
    return &future->mutex(0); // shared by every copy of one future
}

using MetaInvoke = bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
using PostEvent = void (*)(QObject *, QEvent *, int);

const char JoinMarked[] = "_tsanJoinMarked";

char eventQueues; // the one mark standing for every thread's event queue

void signalBegins(QObject *, int, void **)
{
    __tsan_release(&eventQueues);
}

bool eventDelivered(void **)
{
    __tsan_acquire(&eventQueues);
    return false; // never takes the event
}

} // namespace

// Qt's signal-spy hook; Qt declares it in a private header only.
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject *caller, int signalOrMethodIndex, void **argv);
    using EndCallback = void (*)(QObject *caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet);

namespace {

QSignalSpyCallbackSet signalHooks { signalBegins, nullptr, nullptr, nullptr };

const bool eventQueueHooksInstalled = [] {
    qt_register_signal_spy_callbacks(&signalHooks);
    return QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
}();

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qtLock = qtFunction<Lock>("_ZN6QMutex4lockEv");
    qtLock(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qtTryLock = qtFunction<TryLock>("_ZN6QMutex7tryLockEi");
    const bool locked = qtTryLock(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto qtUnlock = qtFunction<Unlock>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    qtUnlock(this);
}

bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto qtWait = qtFunction<WaitDeadline>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = qtWait(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto qtWait = qtFunction<WaitTime>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = qtWait(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    return woken;
}

void QThread::start(Priority priority)
{
    static const auto qtStart = qtFunction<ThreadStart>("_ZN7QThread5startENS_8PriorityE");
    if (!property(JoinMarked).isValid()) {
        setProperty(JoinMarked, true);
        QObject::connect(
            this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    qtStart(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto qtWait = qtFunction<ThreadWaitDeadline>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = qtWait(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto qtWait = qtFunction<ThreadWaitTime>("_ZN7QThread4waitEm");
    const bool ended = qtWait(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    static const auto qtIsFinished = qtFunction<ThreadIsFinished>("_ZNK7QThread10isFinishedEv");
    const bool ended = qtIsFinished(this);
    if (ended)
        __tsan_acquire(const_cast<QThread *>(this));
    return ended;
}

void QThreadPool::start(QRunnable *runnable, int priority)
{
    static const auto qtStart = qtFunction<PoolStart>("_ZN11QThreadPool5startEP9QRunnablei");
    if (const auto *future = dynamic_cast<const QFutureInterfaceBase *>(runnable))
        __tsan_release(futureKey(future));
    qtStart(this, runnable, priority);
}

bool QFutureInterfaceBase::isCanceled() const
{
    static const auto qtIsCanceled = qtFunction<FutureCheck>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    __tsan_acquire(futureKey(this));
    return qtIsCanceled(this);
}

void QFutureInterfaceBase::reportFinished()
{
    static const auto qtReportFinished
        = qtFunction<FutureAction>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_release(futureKey(this));
    qtReportFinished(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    static const auto qtWaitForFinished
        = qtFunction<FutureAction>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    qtWaitForFinished(this);
    __tsan_acquire(futureKey(this));
}

bool QFutureInterfaceBase::isFinished() const
{
    static const auto qtIsFinished = qtFunction<FutureCheck>("_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool finished = qtIsFinished(this);
    if (finished)
        __tsan_acquire(futureKey(this));
    return finished;
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    static const auto qtInvoke = qtFunction<MetaInvoke>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&eventQueues);
    return qtInvoke(object, slot, type, ret);
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto qtPostEvent
        = qtFunction<PostEvent>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&eventQueues);
    qtPostEvent(receiver, event, priority);
}
