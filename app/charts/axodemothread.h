#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// Paces the back-and-forth demo: emits demoForwardSignal at once, then after
// the forward wait demoBackSignal, after the back wait demoForwardSignal
// again, and so on until requestStop(). It only sleeps in steps of 20 ms and
// emits; the moves are queued by whoever receives the signals.
//
// The wait members are written only while the thread is not running.
class AXODemoThread : public QThread
{
    Q_OBJECT

public:
    explicit AXODemoThread(QObject *parent = nullptr);
    ~AXODemoThread() override;

    void setForwardWait(int ms);
    void setBackWait(int ms);
    // Returns at once; the thread ends after its current sleep.
    void requestStop();
    // Lets a stopping run end (at most one sleep), clears the stop request and
    // starts the thread. Clearing it here rather than in run() keeps a stop
    // requested right after start() from being forgotten.
    void start(Priority priority = InheritPriority);

    static constexpr int pacingMs = 20;

signals:
    void demoForwardSignal();
    void demoBackSignal();

protected:
    void run() override;
    // One pacing step of 20 ms.
    virtual void pace();

private:
    std::atomic<bool> stopRequested { false };
    int forwardWaitMs = 5000;
    int backWaitMs = 5000;
    // Used only for a timed sleep; the condition is never woken.
    QMutex pacingMutex;
    QWaitCondition pacingCondition;
};
