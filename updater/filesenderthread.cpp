#include "filesenderthread.h"

#include "commandbytearray.h"
#include "updaterlogging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

namespace {
constexpr int WriteTimeoutMs = 50;
constexpr int PauseAfterBlockMs = 100;
constexpr int PauseAfterLastBlockMs = 200;

// Consecutive ready answers, one count for the whole process: a count left
// from an earlier polling phase carries over to the next.
std::atomic_int readyAnswers { 0 };

bool isFatal(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError;
}
} // namespace

FileSenderThread::FileSenderThread(QObject *owner)
    : BaseQueueThread(owner != nullptr, nullptr)
{
}

FileSenderThread::~FileSenderThread()
{
    // The worker uses this object's members up to its last step; join it
    // before they go, without writing what is still queued.
    clearCommandInfoQueue();
    stopAndWait();
    qCDebug(lcUpdater) << "~FileSenderThread";
}

void FileSenderThread::setPortName(const QString &name)
{
    QMutexLocker locker(&m_portNameLock);
    m_portName = name;
}

QString FileSenderThread::portName() const
{
    QMutexLocker locker(&m_portNameLock);
    return m_portName;
}

void FileSenderThread::enqueueData(QObject *object, const QByteArray &data, int index, int total)
{
    Q_UNUSED(object)
    if (!isRunning())
        return;
    auto *command = new CommandByteArray;
    command->index = index;
    command->total = total;
    command->data = data;
    BaseQueueThread::enqueueCommandInfo(command);
}

void FileSenderThread::enqueueCommandInfo(QObject *requester, const CmdType &type)
{
    if (!isRunning())
        return;
    auto *command = new CommandBase;
    command->requester = requester;
    command->type = type;
    BaseQueueThread::enqueueCommandInfo(command);
}

void FileSenderThread::enqueuePoll()
{
    enqueueData(nullptr, QByteArray(1, PollByte), 0, 0);
}

int FileSenderThread::enqueueFirmware(const QByteArray &image)
{
    const QList<QByteArray> blocks = splitIntoBlocks(image);
    for (int i = 0; i < blocks.size(); ++i)
        enqueueData(nullptr, blocks.at(i), i + 1, blocks.size());
    return blocks.size();
}

QList<QByteArray> FileSenderThread::splitIntoBlocks(const QByteArray &image)
{
    QList<QByteArray> blocks;
    for (int offset = 0; offset < image.size(); offset += BlockSize)
        blocks << image.mid(offset, BlockSize);
    return blocks;
}

bool FileSenderThread::isReadyAnswer(const QByteArray &bytes)
{
    int first = 0;
    while (first < bytes.size() && bytes.at(first) == '\0')
        ++first;
    return first == bytes.size() - 1 && bytes.at(first) == ReadyByte;
}

void FileSenderThread::cancel()
{
    clearCommandInfoQueue();
    m_cancelRequested.store(true);
}

void FileSenderThread::run()
{
    m_port = new QSerialPort;
    m_port->setPortName(portName());
    m_port->setBaudRate(QSerialPort::Baud115200);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // Both live in this thread: the answers are read here, whenever the loop
    // lets the port's notifiers run.
    connect(m_port, &QSerialPort::readyRead, m_port, [this] { readAnswers(); });
    connect(m_port, &QSerialPort::errorOccurred, m_port,
            [this](QSerialPort::SerialPortError error) { noteError(error); });
    m_portFailure = QSerialPort::NoError;
    m_failureReported = false;
    m_nextBlock = 0;
    m_cancelRequested.store(false);
    m_unansweredPolls.store(0);

    if (!m_port->open(QIODevice::ReadWrite)) {
        const int error = m_port->error();
        delete m_port;
        m_port = nullptr;
        emit errorOccured(error);
        return;
    }
    BaseQueueThread::run();

    if (m_port->isOpen())
        m_port->close();
    delete m_port;
    m_port = nullptr;
    emit disconnected();
}

void FileSenderThread::beforeStart()
{
    // Only now: the loop has dropped what was queued before it, and whatever
    // the receiver queues on connected() is kept.
    emit connected();
}

void FileSenderThread::afterStart()
{
    QCoreApplication::processEvents();
    if (endIfPortFailed())
        return;
    // Here the queue has run dry: a block being written when cancel() came has gone out.
    if (m_cancelRequested.exchange(false))
        failTransfer(Cancelled);
}

void FileSenderThread::beforeStop()
{
    failTransfer(Stopped);
}

void FileSenderThread::processTasks(CommandBase *command)
{
    auto *bytes = dynamic_cast<CommandByteArray *>(command);
    if (!bytes || bytes->type != CMD_BYTE_ARRAY)
        return;
    // Take the answer to the previous poll first, so two answers are not read as one.
    QCoreApplication::processEvents();
    if (endIfPortFailed())
        return;

    if (bytes->total == 0) {
        // Counted before it goes out: its answer may come back at once.
        ++m_unansweredPolls;
        m_port->write(bytes->data);
        m_port->waitForBytesWritten(WriteTimeoutMs);
        return;
    }
    sendBlock(*bytes);
}

void FileSenderThread::sendBlock(const CommandByteArray &block)
{
    if (block.index == 1) {
        m_nextBlock = 1;
        m_imageBytesSent = 0;
    }
    // Nothing of an image goes out after a block of it that did not.
    if (block.index != m_nextBlock)
        return;
    const qint64 taken = writeWhole(block.data, BlockWriteTimeoutMs);
    m_imageBytesSent += taken;
    if (taken < block.data.size()) {
        qWarning().noquote() << QStringLiteral("Block %1 of %2: the line took %3 of %4 bytes in %5 ms")
                                    .arg(block.index)
                                    .arg(block.total)
                                    .arg(taken)
                                    .arg(block.data.size())
                                    .arg(BlockWriteTimeoutMs);
        // The rest would otherwise go out whenever the line takes data again.
        m_port->clear(QSerialPort::Output);
        clearCommandInfoQueue();
        failTransfer(LineStalled);
        return;
    }
    QThread::msleep(PauseAfterBlockMs);
    if (endIfPortFailed())
        return;
    ++m_nextBlock;
    emit progressValueChanged(block.index * 100 / block.total, false);
    if (block.index == block.total) {
        m_nextBlock = 0;
        QThread::msleep(PauseAfterLastBlockMs);
        emit finished();
    }
}

qint64 FileSenderThread::writeWhole(const QByteArray &data, int timeoutMs)
{
    m_port->write(data);
    const QDeadlineTimer deadline(timeoutMs);
    // One wait returns once some bytes went; a full kernel buffer takes a block piecemeal.
    while (m_port->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_port->waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    return qBound<qint64>(0, data.size() - m_port->bytesToWrite(), data.size());
}

void FileSenderThread::failTransfer(TransferFailure why)
{
    if (m_nextBlock == 0)
        return;
    m_nextBlock = 0;
    emit transferFailed(m_imageBytesSent, why);
}

void FileSenderThread::readAnswers()
{
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    qCDebug(lcUpdater).noquote() << "Received data:" << QString::fromLatin1(bytes.toHex().toUpper());
    const bool ready = isReadyAnswer(bytes);
    if (ready)
        emit bootLoaderAnswered();
    if (!ready) {
        readyAnswers.store(0);
    } else if (++readyAnswers >= ReadyAnswersNeeded) {
        readyAnswers.store(0);
        emit readyUpdate();
    }
    // Last: whoever sees the poll answered also finds what the answer caused.
    m_unansweredPolls.store(0);
}

void FileSenderThread::noteError(QSerialPort::SerialPortError error)
{
    if (isFatal(error) && m_portFailure == QSerialPort::NoError)
        m_portFailure = error;
}

bool FileSenderThread::endIfPortFailed()
{
    if (m_portFailure == QSerialPort::NoError)
        return false;
    if (!m_failureReported) {
        m_failureReported = true;
        qWarning() << "Serial port failed:" << m_port->errorString();
        // Its notifiers would fire again and again on a vanished device.
        m_port->close();
        clearCommandInfoQueue();
        setQuit(true);
        emit errorOccured(m_portFailure);
        failTransfer(PortFailed);
    }
    return true;
}
