#pragma once

// Records a signal that a worker thread emits, for the test's own thread to
// read and wait on. Qt 5's QSignalSpy appends from the emitting thread with no
// lock while the test reads its list and sets its waiting flag; this one
// records under a lock and hands out copies, and a waiting test looks at the
// count every few milliseconds while it handles its events.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTest>
#include <QVariant>

class ThreadSignalSpy
{
public:
    template<typename Sender, typename Signal> ThreadSignalSpy(const Sender *sender, Signal signal)
    {
        QObject::connect(
            sender, signal, &m_receiver,
            [this](const auto &...arguments) { record({ recorded(arguments)... }); }, Qt::DirectConnection);
    }

    ThreadSignalSpy(const ThreadSignalSpy &) = delete;
    ThreadSignalSpy &operator=(const ThreadSignalSpy &) = delete;

    int count() const
    {
        QMutexLocker locker(&m_lock);
        return m_calls.size();
    }
    int size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    QVariantList at(int index) const
    {
        QMutexLocker locker(&m_lock);
        return m_calls.at(index);
    }
    QVariantList first() const { return at(0); }

    // True once the signal has come since the spy began, at once if it
    // already has. Unlike QSignalSpy::wait this cannot miss a worker that
    // was quicker than the test's call.
    bool waitForSignal(int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (isEmpty() && !deadline.hasExpired())
            QTest::qWait(PollMs);
        // Hand over what the worker posted up to the signal, as QSignalSpy's
        // own event loop would have before returning.
        QCoreApplication::processEvents();
        return !isEmpty();
    }

private:
    // Arguments without a meta type (a signal's private tag) are kept empty.
    template<typename T> static QVariant recorded(const T &value)
    {
        if constexpr (QMetaTypeId2<T>::Defined)
            return QVariant::fromValue(value);
        else
            return QVariant();
    }

    void record(QVariantList arguments)
    {
        QMutexLocker locker(&m_lock);
        m_calls.append(std::move(arguments));
    }

    static constexpr int PollMs = 5;

    mutable QMutex m_lock;
    QList<QVariantList> m_calls;
    // Declared last so that it goes first, cutting the connection before the
    // list it fills.
    QObject m_receiver;
};
