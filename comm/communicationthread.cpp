/*
 * Runs Modbus device accesses on a queue worker. The enqueue methods turn one request into
 * commands: one per Modbus-sized chunk for reads, one per unit for writes. processTasks runs each
 * command through the held CommunicationInterface. A successful read is decoded into the current
 * AXOProtocol record and announced as raw words, then as the record; a failure is reported as a
 * refusal when the device answered with an exception, and as a disconnect otherwise. The loop
 * connects in beforeStart, ends once afterStart finds the link down, and disconnects in
 * beforeStop. A write, refused or not, makes the next command wait 10 ms through m_pacing.
 */
#include "communicationthread.h"

#include "axoprotocol.h"
#include "commandbase.h"
#include "communicationinterface.h"
#include "connectiondescription.h"
#include "registermap.h"
#include "wirehub.h"
#include "wirehublogging.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>
#include <chrono>
#include <modbus.h>
#include <thread>

namespace {
// Smallest read buffer in words; a request for more words gets a buffer of exactly its count.
constexpr int ReadBufferWords = 150;
// Smallest buffer for write sources and for the read side of a combined write and read.
constexpr int WriteBufferWords = 128;
// Gap kept between a write and the start of the next command.
constexpr int UnitPacingMs = 10;

// Zeroed words, never fewer than the request uses, so that an oversized
// command fails in the Modbus layer instead of overrunning the buffer.
using WordBuffer = QVarLengthArray<unsigned short, ReadBufferWords>;

// zeroedBuffer(150, 200) gives 200 words and zeroedBuffer(150, 10) gives 150. The fill is needed
// because QVarLengthArray leaves elements of a plain type uninitialised.
WordBuffer zeroedBuffer(int minimum, int needed)
{
    WordBuffer buffer(std::max(minimum, needed));
    std::fill(buffer.begin(), buffer.end(), 0);
    return buffer;
}

// Each value is cut to its low 16 bits, so 70000 becomes 4464 and -1 becomes 0xFFFF.
WordBuffer wordsOf(const QList<int> &values)
{
    WordBuffer buffer = zeroedBuffer(WriteBufferWords, values.size());
    for (int i = 0; i < values.size(); ++i)
        buffer[i] = static_cast<unsigned short>(values.at(i) & 0xFFFF);
    return buffer;
}
} // namespace

CommunicationThread *CommunicationThread::s_communicationThreadHandle = nullptr;

// The first call creates a parentless thread that accepts several commands at once; the destructor
// clears the handle when this instance is deleted.
CommunicationThread *CommunicationThread::getCommunicationThreadHandler()
{
    if (!s_communicationThreadHandle)
        s_communicationThreadHandle = new CommunicationThread(true, nullptr);
    return s_communicationThreadHandle;
}

CommunicationThread::CommunicationThread(const bool &acceptMultiple, QObject *parent)
    : BaseQueueThread(acceptMultiple, parent)
    , m_interface(new CommunicationInterface)
    , m_ownProtocol(new AXOProtocol)
{
    // m_protocol starts at the protocol this thread owns. setProtocol can point it elsewhere
    // without handing over ownership, and only m_ownProtocol is deleted.
    m_protocol.store(m_ownProtocol);
    // Queued delivery into the GUI thread needs the argument types by name.
    qRegisterMetaType<AXORegionData *>("AXORegionData*");
    qRegisterMetaType<ErrorType>("ErrorType");
    qRegisterMetaType<RequestRefusal>("RequestRefusal");
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
}

CommunicationThread::~CommunicationThread()
{
    // The worker is joined first, so no command or hook is still running when the interface and
    // protocol are deleted below.
    stopAndWait();
    if (m_interface && m_interface->stateInterface()) {
        m_interface->disconnectInterface();
        emit disconnectInterfaceResultSignal(nullptr);
    }
    // Wakes any stopThread caller still waiting for the stop step.
    signalStopReached();
    delete m_interface;
    m_interface = nullptr;
    delete m_ownProtocol;
    if (s_communicationThreadHandle == this)
        s_communicationThreadHandle = nullptr;
    qCDebug(lcComm) << "~CommunicationThread";
}

void CommunicationThread::enqueueCommandInfo(QObject *requester, const CmdType &type)
{
    // While the loop is quitting or has not started (m_quit begins true), requests are dropped
    // before any command is allocated.
    if (isQuit())
        return;
    auto *command = new CommandBase;
    command->requester = requester;
    command->type = type;
    BaseQueueThread::enqueueCommandInfo(command);
}

void CommunicationThread::processTasks(CommandBase *command)
{
    // Sleeps out whatever is left of the gap set by the previous write before the bus is used.
    waitForPacing();
    // A command counts only if its class is the one its type names.
    switch (command->type) {
    case CMD_READ:
        if (const auto *read = dynamic_cast<const CommandRead *>(command))
            executeRead(*read);
        break;
    case CMD_WRITE:
        if (const auto *write = dynamic_cast<const CommandWrite *>(command))
            executeWrite(*write);
        break;
    case CMD_WRITE_MULTIPLE:
        if (const auto *write = dynamic_cast<const CommandWriteMultiple *>(command))
            executeWriteMultiple(*write);
        break;
    case CMD_WRITE_AND_READ:
        if (const auto *writeRead = dynamic_cast<const CommandWriteAndRead *>(command))
            executeWriteAndRead(*writeRead);
        break;
    default:
        break;
    }
}

void CommunicationThread::beforeStart()
{
    // Without an interface the loop ends before its first pass.
    if (!m_interface) {
        qCDebug(lcComm).noquote() << tr("未设置通讯帮助对象");
        setQuit(true);
        return;
    }
    const bool connected = m_interface->stateInterface();
    qCDebug(lcComm) << "before" << connected;
    // A connection that is already open is kept, and no connect signal is sent.
    if (connected)
        return;
    // A failed connect ends the loop at the first afterStart.
    if (m_interface->connectInterface())
        emit connectInterfaceResultSignal(nullptr);
    else
        emit communicationErrorSiganl(ERROR_CONNECT);
}

void CommunicationThread::afterStart()
{
    // Checked on every pass. When it sets quit, that pass skips the doorbell wait but still drains
    // the queue before the loop ends.
    if (!m_interface || !m_interface->stateInterface()) {
        qCDebug(lcComm).noquote() << tr("通讯帮助对象丢失或断开连接");
        setQuit(true);
    }
}

void CommunicationThread::beforeStop()
{
    if (m_interface && m_interface->stateInterface()) {
        m_interface->disconnectInterface();
        emit disconnectInterfaceResultSignal(nullptr);
    }
}

void CommunicationThread::setCommunicationHelper(CommunicationInterface *helper)
{
    // Deleting the old interface also closes and deletes the connection it owns; the thread takes
    // ownership of helper.
    if (helper == m_interface)
        return;
    delete m_interface;
    m_interface = helper;
}

bool CommunicationThread::installConnection(const ConnectionDescription &description, QString *why)
{
    // The description is checked only while the thread is stopped. Either problem text goes back
    // through why, and nothing is changed.
    const QString problem = isRunning() ? QStringLiteral("the connection cannot change while the thread runs")
                                        : description.problem();
    if (!problem.isEmpty()) {
        qCDebug(lcComm).noquote() << "connection not installed:" << problem;
        if (why)
            *why = problem;
        return false;
    }
    if (!m_interface)
        m_interface = new CommunicationInterface;
    Wirehub *held = m_interface->getCommunication();
    // A held connection is reconfigured in place when applyTo accepts the description; otherwise a
    // new one is built, and the old one is closed and deleted.
    if (!held || !description.applyTo(*held))
        m_interface->setCommunication(description.createConnection().release());
    if (why)
        why->clear();
    return true;
}

void CommunicationThread::setProtocol(AXOProtocol *protocol)
{
    m_protocol.store(protocol);
}

bool CommunicationThread::isReady() const
{
    // True only when nothing is waiting or running, because the head command stays queued while it
    // is processed.
    return isQueueEmpty();
}

bool CommunicationThread::communicationStatus() const
{
    // True only with a connection set, its link up and the worker thread running.
    return m_interface && m_interface->getCommunication() && m_interface->stateInterface() && isRunning();
}

void CommunicationThread::enqueueCommandInfoRead(QObject *requester, const int &address, const int &count)
{
    const ConnectParam *param = acceptingParam();
    if (!param)
        return;
    // Reads go to the first unit only, in chunks of at most MODBUS_MAX_READ_REGISTERS words (125
    // in libmodbus). A count of 300 queues reads of 125, 125 and 50 words at address, address +
    // 125 and address + 250. A count of zero or less queues nothing and sends no signal.
    for (int done = 0; done < count; done += MODBUS_MAX_READ_REGISTERS) {
        auto *command = new CommandRead;
        command->requester = requester;
        command->slave = param->deviceId;
        command->address = address + done;
        command->count = std::min(MODBUS_MAX_READ_REGISTERS, count - done);
        BaseQueueThread::enqueueCommandInfo(command);
    }
    if (count > 0)
        emit requestQueuedSignal(requester, address, count);
}

void CommunicationThread::enqueueCommandInfoWrite(QObject *requester, const int &address, const int &value)
{
    const ConnectParam *param = acceptingParam();
    if (!param)
        return;
    // Writes go to each unit from deviceId up: deviceId 3 with deviceNum 2 queues the same write
    // to slaves 3 and 4.
    for (int unit = 0; unit < param->deviceNum; ++unit) {
        auto *command = new CommandWrite;
        command->requester = requester;
        command->slave = param->deviceId + unit;
        command->address = address;
        command->value = value;
        BaseQueueThread::enqueueCommandInfo(command);
    }
    // One signal for the whole request, reporting one register at address however many units were
    // queued.
    if (param->deviceNum > 0)
        emit requestQueuedSignal(requester, address, 1);
}

void CommunicationThread::enqueueCommandInfoWriteMultiple(QObject *requester, const int &address,
                                                          const QList<int> &values)
{
    const ConnectParam *param = acceptingParam();
    if (!param)
        return;
    for (int unit = 0; unit < param->deviceNum; ++unit) {
        auto *command = new CommandWriteMultiple;
        command->requester = requester;
        command->slave = param->deviceId + unit;
        command->address = address;
        command->values = values;
        BaseQueueThread::enqueueCommandInfo(command);
    }
    if (param->deviceNum > 0)
        emit requestQueuedSignal(requester, address, values.size());
}

void CommunicationThread::enqueueCommandInfoWriteAndRead(QObject *requester, const int &address,
                                                         const QList<int> &values, const int &readAddress,
                                                         const int &readCount)
{
    const ConnectParam *param = acceptingParam();
    if (!param)
        return;
    for (int unit = 0; unit < param->deviceNum; ++unit) {
        auto *command = new CommandWriteAndRead;
        command->requester = requester;
        command->slave = param->deviceId + unit;
        command->address = address;
        command->values = values;
        command->readAddress = readAddress;
        command->readCount = readCount;
        BaseQueueThread::enqueueCommandInfo(command);
    }
    // The count reported is the number of values written, not readCount.
    if (param->deviceNum > 0)
        emit requestQueuedSignal(requester, address, values.size());
}

ConnectParam *CommunicationThread::acceptingParam() const
{
    // A null result makes every enqueue method return without queuing. That happens while the loop
    // is quitting or not started, or when there is no interface, connection or parameter set.
    if (isQuit() || !m_interface)
        return nullptr;
    Wirehub *communication = m_interface->getCommunication();
    return communication ? communication->getConnectParam() : nullptr;
}

bool CommunicationThread::isBroadcast() const
{
    const Wirehub *communication = m_interface ? m_interface->getCommunication() : nullptr;
    return communication && communication->isBroadcast();
}

void CommunicationThread::paceNextCommand()
{
    // Sets the earliest start of the next command to 10 ms from now, on a precise timer.
    m_pacing.setRemainingTime(UnitPacingMs, Qt::PreciseTimer);
}

void CommunicationThread::waitForPacing()
{
    // A deadline that was never set or has passed gives no positive time, so there is no sleep.
    const qint64 left = m_pacing.remainingTimeNSecs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

void CommunicationThread::readFailed(int region)
{
    // The region appears only in the log; receivers get the same disconnect signal for any failed
    // read.
    qCDebug(lcComm).noquote() << region << tr("读取失败");
    emit disconnectInterfaceResultSignal(nullptr);
}

void CommunicationThread::writeFailed()
{
    qCDebug(lcComm).noquote() << tr("写入失败");
    emit disconnectInterfaceResultSignal(nullptr);
}

bool CommunicationThread::reportRefusal(const CommandBase &command, const RequestRefusal &request)
{
    const Wirehub *connection = m_interface ? m_interface->getCommunication() : nullptr;
    // Only an exception answer from a connected device counts as a refusal; any other failure
    // returns false, and the caller reports a disconnect.
    if (!connection || !connection->isConnect() || !connection->lastFailureIsRefusal())
        return false;
    // The caller fills in unit, function, address and count; the exception code comes from the
    // connection's last failure.
    RequestRefusal refusal = request;
    refusal.exceptionCode = connection->lastExceptionCode();
    qCDebug(lcComm, "unit %d refused function 0x%02x at 0x%04x: %s", refusal.unit, refusal.function,
            refusal.address, qUtf8Printable(connection->lastFailureText()));
    emit requestRefusedSignal(command.requester, refusal);
    return true;
}

void CommunicationThread::announceRead(QObject *requester, int address, int count,
                                       const unsigned short *words)
{
    // The region is taken from the starting address only. A negative count sends an empty word
    // vector.
    const int region = RegisterMap::regionOf(address);
    // The record is filled under its region's lock and is null for a region without one, in which
    // case the record signal carries null.
    AXORegionData *record = getProtocol()->protocolAnalysis(address, count, words);
    // Words first: a receiver that waits for the record signal finds that the
    // words of the same read, queued before it, have already been handled.
    emit regionWordsSignal(requester, region, address, QVector<quint16>(words, words + std::max(count, 0)));
    emit readInterfaceResultSignal(requester, region, record);
}

void CommunicationThread::executeRead(const CommandRead &command)
{
    // On a broadcast connection reads are skipped, and neither a result nor an error is signalled.
    if (isBroadcast())
        return;
    const int region = RegisterMap::regionOf(command.address);
    // Counts up to 150 words fit the buffer's preallocated space.
    WordBuffer buffer = zeroedBuffer(ReadBufferWords, command.count);
    if (!m_interface
        || m_interface->readInterface(command.slave, command.address, command.count, buffer.data()) == -1) {
        // 0x03 is the Modbus read-holding-registers function.
        if (!reportRefusal(command, { command.slave, 0x03, command.address, command.count, 0 }))
            readFailed(region);
        return;
    }
    announceRead(command.requester, command.address, command.count, buffer.constData());
}

void CommunicationThread::executeWrite(const CommandWrite &command)
{
    if (!m_interface || m_interface->writeInterface(command.slave, command.address, command.value) == -1) {
        // 0x06 is write single register. A refused write sets the pacing gap just as a successful
        // one does; any other failure reports a disconnect and sets no gap.
        if (reportRefusal(command, { command.slave, 0x06, command.address, 1, 0 }))
            paceNextCommand();
        else
            writeFailed();
        return;
    }
    paceNextCommand();
}

void CommunicationThread::executeWriteMultiple(const CommandWriteMultiple &command)
{
    const WordBuffer buffer = wordsOf(command.values);
    if (!m_interface
        || m_interface->writeInterface(command.slave, command.address, command.values.size(),
                                       buffer.constData())
            == -1) {
        // 0x10 is write multiple registers; the count reported is the number of values.
        if (reportRefusal(command, { command.slave, 0x10, command.address, int(command.values.size()), 0 }))
            paceNextCommand();
        else
            writeFailed();
        return;
    }
    paceNextCommand();
}

void CommunicationThread::executeWriteAndRead(const CommandWriteAndRead &command)
{
    // On a broadcast connection the combined write and read is not sent at all.
    if (isBroadcast())
        return;
    const int region = RegisterMap::regionOf(command.readAddress);
    const WordBuffer source = wordsOf(command.values);
    WordBuffer destination = zeroedBuffer(WriteBufferWords, command.readCount);
    if (!m_interface
        || m_interface->writeAndReadInterface(command.slave, command.address, command.values.size(),
                                              source.constData(), command.readAddress, command.readCount,
                                              destination.data())
            == -1) {
        // 0x17 is read/write multiple registers. A refusal reports the write address and write
        // count; any other failure is reported against the read region.
        if (reportRefusal(command, { command.slave, 0x17, command.address, int(command.values.size()), 0 }))
            paceNextCommand();
        else
            readFailed(region);
        return;
    }
    // A combined write and read sets the gap like any write, before its result is announced; a
    // plain read sets none.
    paceNextCommand();
    announceRead(command.requester, command.readAddress, command.readCount, destination.constData());
}
