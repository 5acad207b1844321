#pragma once

#include "basequeuethread.h"
#include "flashgate_global.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSerialPort>
#include <QString>

#include <atomic>

class CommandByteArray;

// Sends a firmware image to the drive's boot loader on a serial line
// (115200 baud, 8N1, no flow control, raw bytes).
//
// Use from one controlling thread:
//   1. setPortName() with the device path (Platform::serialDevicePath), start().
//      connected() follows once the port is open, or errorOccured(code) and the
//      thread ends when it cannot be opened.
//   2. enqueuePoll() about every 50 ms until readyUpdate() (ten consecutive
//      0x7F answers; one count per process, a 0x7F7F or any other answer
//      resets it).
//   3. enqueueFirmware(image): block i of n is written, then 100 ms pause,
//      progressValueChanged(i * 100 / n); after the last one 200 ms, then
//      finished(). finished() means every block of the image, in order, was
//      taken whole by the line; progress is told only for blocks taken whole.
//   4. stopThread() (what is queued is still written) or cancel() first to drop it.
//      disconnected() follows once the port is closed.
// An image that does not go out whole ends with transferFailed(bytes the line
// took, why): a block the line does not take within BlockWriteTimeoutMs (the
// rest is dropped), cancel(), a port failure or a stop. Blocks of that image
// still queued are not written.
// A port that fails while open (adapter pulled, peer gone) gives one
// errorOccured(code), drops what is queued, and ends with disconnected().
// The object can be started again; every start opens a new port. Requests
// while the thread does not run are dropped. The destructor drops what is
// queued and joins the thread.
class FLASHGATE_EXPORT FileSenderThread : public BaseQueueThread
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 1024;
    static constexpr char PollByte = '\xF7';
    static constexpr char ReadyByte = '\x7F';
    static constexpr int ReadyAnswersNeeded = 10;
    // A block is 89 ms on the line at 115200 baud; a line that has not taken it
    // after this long has stopped taking data.
    static constexpr int BlockWriteTimeoutMs = 1000;

    enum TransferFailure
    {
        LineStalled, // a block was not taken in time
        PortFailed, // errorOccured() came first
        Cancelled, // cancel()
        Stopped // the thread stopped before the last block
    };
    Q_ENUM(TransferFailure)

    // A null owner makes a sender that keeps only one command at a time,
    // refusing others while it is busy: pass the object driving the transfer.
    explicit FileSenderThread(QObject *owner);
    ~FileSenderThread() override;

    void setPortName(const QString &name);
    QString portName() const;

    // object is not used.
    void enqueueData(QObject *object, const QByteArray &data, int index, int total);
    using BaseQueueThread::enqueueCommandInfo;
    void enqueueCommandInfo(QObject *requester, const CmdType &type) override;

    void enqueuePoll();
    // Queues every block of image; returns the number of blocks (0 for an empty image).
    int enqueueFirmware(const QByteArray &image);
    // Polls written since the last bytes came back from the line.
    int unansweredPolls() const { return m_unansweredPolls.load(); }

    static QList<QByteArray> splitIntoBlocks(const QByteArray &image);
    // True for one ready byte, possibly after zero bytes (the line read as a number is 127).
    static bool isReadyAnswer(const QByteArray &bytes);

public slots:
    // Drops every queued command not yet started; the block being written completes.
    void cancel();

signals:
    void connected();
    void disconnected();
    void errorOccured(int error);
    void finished();
    void progressValueChanged(int value, bool cancelled = false);
    void readyUpdate();
    // Every ready answer, the tenth included: a boot loader is on the line.
    void bootLoaderAnswered();
    // bytesSent: bytes of the image the line took, a block cut short included.
    void transferFailed(qint64 bytesSent, int why);

protected:
    void run() override;
    void processTasks(CommandBase *command) override;
    void beforeStart() override;
    void afterStart() override;
    void beforeStop() override;

private:
    void readAnswers();
    // Writes data and waits until the line has taken all of it, at most timeoutMs;
    // returns how many of its bytes it took.
    qint64 writeWhole(const QByteArray &data, int timeoutMs);
    void sendBlock(const CommandByteArray &block);
    void failTransfer(TransferFailure why);
    void noteError(QSerialPort::SerialPortError error);
    // Reports a port that failed while open and ends the loop; true when it has.
    bool endIfPortFailed();

    QSerialPort *m_port = nullptr; // created, used and deleted by the worker only
    mutable QMutex m_portNameLock; // guards m_portName
    QString m_portName;
    std::atomic_int m_unansweredPolls { 0 };
    QSerialPort::SerialPortError m_portFailure = QSerialPort::NoError; // worker only
    bool m_failureReported = false; // worker only
    // The image being sent (worker only): the block expected next (0: none under
    // way) and the bytes the line took of it.
    int m_nextBlock = 0;
    qint64 m_imageBytesSent = 0;
    std::atomic_bool m_cancelRequested { false };
};
