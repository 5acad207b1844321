// Linked into every program of ours in ThreadSanitizer builds only.
//
// The distribution's Qt is not built with ThreadSanitizer, so the tool cannot
// see that QMutex and QWaitCondition order memory: every record or queue they
// guard would be reported as a race. These definitions take the place of
// Qt's for calls from our code, run Qt's own through the dynamic linker and
// tell the tool about the acquire and release. Nothing is hidden: a field
// touched without the lock is still reported.

#include <QDeadlineTimer>
#include <QMutex>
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
