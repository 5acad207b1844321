#pragma once

#include "samplerecorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

namespace Ui {
class AXOControlWindow;
}

class CommunicationThread;
class QStatusBar;
class QWidget;
struct RequestRefusal;

// "Record" in the charts' tool row: the drive's status written to a CSV file
// while the operator lets it run. At the status rate every periodic status
// result is a row; in fast mode the panel reads position, speed and current
// itself, one read out at a time. The file outlives a lost link (a gap line)
// and takes rows again after the reconnect; a write that fails ends the
// recording with what was written kept.
class RecordPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    RecordPanel(Ui::AXOControlWindow *ui, QWidget *window, QStatusBar *statusBar,
                CommunicationThread *commThread);
    ~RecordPanel() override;

    // Whether the drive may be asked for a read now (connected, not settling
    // after a restart); the window knows.
    void setReadsAllowed(std::function<bool()> allowed) { readsAllowed = std::move(allowed); }

    // "Record" asks for the file and starts; "Stop Recording" stops.
    void startOrStop();
    bool isRecording() const { return recorder.isRecording(); }

    // The status read, one every periodMs, is about to be queued: in status
    // mode the enable word is read right before it, so the row says what the
    // drive reported then.
    void beforeStatusRead(int periodMs);
    // The words of a periodic status read (from 0x0600).
    void takeStatusWords(int address, const QVector<quint16> &words);
    // The result of a read this panel queued.
    void takeOwnWords(int address, const QVector<quint16> &words);
    void ownReadRefused(const RequestRefusal &refusal);

    // A loss is a gap in the file; the rows resume after the reconnect.
    void setConnected(bool connected, bool byOperator = false);
    void setStatusReading(bool reading);
    // The window closes: what was recorded goes to the disk and the file is closed.
    void finish();
    void retranslate();

    // <model>_unit<id>_<yyyyMMdd-HHmmss>.csv; "drive" when the model is not known.
    static QString defaultFileName(const QString &model, int unit, const QDateTime &when);

private:
    bool chooseFileAndStart();
    RecordingSource source(bool fast) const;
    int unitId() const;
    bool pacedLink() const;
    void queueFastRead();
    void append(RecordSample sample);
    void markGap(const QString &reason);
    void flush();
    // A write failed or the drive refused the fast read: the recording ends
    // and the operator learns why.
    void failed(const QString &why);
    void showIdle();
    void showRecording();
    void updateRateLabel();
    void tell(const QString &text, const QString &detail);

    Ui::AXOControlWindow *ui;
    QWidget *window;
    QStatusBar *statusBar;
    CommunicationThread *commThread;
    std::function<bool()> readsAllowed;

    SampleRecorder recorder;
    SampleRate rate;
    bool fast = false;
    bool linkUp = false;
    bool statusReading = true;
    // Fast mode: the read out now, and when the next may go (monotonic ms).
    bool fastReadOutstanding = false;
    qint64 nextFastReadMs = 0;
    QTimer pacingTimer;
    // Status mode: the enable word read right before the status read.
    bool enableWordFresh = false;
    quint16 enableWord = 0;
    // From queueing the last status read (with the enable read before it, if
    // there was one) to its result; -1 before the first.
    QElapsedTimer statusReadQueued;
    qint64 lastStatusRoundTripMs = -1;
    bool enableReadInRoundTrip = false;
    // Rows the last successful flush of ours took to the disk.
    qint64 rowsOnDisk = 0;

    QTimer flushTimer;
    QTimer labelTimer;
};
