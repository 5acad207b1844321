#pragma once

#include "linescanner.h"

#include <QObject>

#include <atomic>

class QThread;

Q_DECLARE_METATYPE(LineScanner::Found)
Q_DECLARE_METATYPE(LineScanner::Note)

// Runs a LineScanner on a thread of its own, so the window stays live while a
// line is swept; answers, notes and progress arrive as signals in the order
// the scan meets them.
class BusScanner : public QObject
{
    Q_OBJECT

public:
    explicit BusScanner(QObject *parent = nullptr);
    // Cancels and waits for the probe under way (at most one timeout).
    ~BusScanner() override;

    // False while a scan still runs.
    bool start(const QList<LinkSettings> &lines, const QList<int> &units, int probeTimeoutMs);
    // The scan ends before its next probe.
    void cancel();
    bool isRunning() const;

signals:
    void found(const LineScanner::Found &hit);
    void noted(const LineScanner::Note &note);
    void progressed(int done, int total);
    // complete: every line could be opened (else error says why); stopped: cancelled.
    void finished(bool complete, const QString &error, bool stopped);

private:
    QThread *thread = nullptr;
    // Written by the GUI thread, read by the scan thread before each probe.
    std::atomic_bool cancelRequested { false };
    // Set by the scan thread just before it reports the end.
    std::atomic_bool scanDone { true };
};
