#pragma once

#include "basequeuethread.h"
#include "wirehub_global.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>
#include <QVector>

#include <atomic>

class AXOProtocol;
class AXORegionData;
class CommunicationInterface;
class ConnectParam;
struct ConnectionDescription;
class CommandRead;
class CommandWrite;
class CommandWriteMultiple;
class CommandWriteAndRead;

enum ErrorType : int
{
    ERROR_CONNECT = 3, // connecting on start failed
};
Q_DECLARE_METATYPE(ErrorType)

// Exception codes a drive answers with (isRefusal in wirehub.h).
namespace ModbusException {
enum Code : int
{
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    DeviceFailure = 4,
    Acknowledge = 5,
    Busy = 6,
    NegativeAcknowledge = 7,
    MemoryParityError = 8,
};
}

// A request that the drive answered with a Modbus exception. The drive does
// not say which register of a block it objected to, so the whole block is
// named: the block written (the one read, for a read), on that unit.
struct RequestRefusal
{
    int unit = 0;
    int function = 0; // Modbus function code of the request: 0x03, 0x06, 0x10 or 0x17
    int address = 0;
    int count = 0;
    int exceptionCode = 0;
};
Q_DECLARE_METATYPE(RequestRefusal)

// The one worker that talks to the drive. Requests are queued from the GUI
// thread; the worker executes them in order on the active connection, decodes
// read results into the protocol's region records and announces them.
//
// Every read result comes twice. regionWordsSignal carries the words read by
// value; the receiver decodes them into records of its own (regionrecords.h)
// and shares nothing with the worker. readInterfaceResultSignal hands out a
// plain pointer to the protocol's persistent record, which the worker
// overwrites with every later read of that region, possibly while a receiver
// is still looking at it. The decoder stores and decodes under the region's
// lock, so a receiver of the pointer in another thread takes
//     const auto record = getProtocol()->copyRecord<AXORegionData06>(data);
// and sees one whole decode, never half of one; it then works on its copy
// with no lock held (see axoregiondata.h).
class WIREHUB_EXPORT CommunicationThread : public BaseQueueThread
{
    Q_OBJECT

public:
    static CommunicationThread *getCommunicationThreadHandler();

    explicit CommunicationThread(const bool &acceptMultiple, QObject *parent = nullptr);
    ~CommunicationThread() override;

    using BaseQueueThread::enqueueCommandInfo;
    // Queues a bare command of that type; it never reaches the device.
    void enqueueCommandInfo(QObject *requester, const CmdType &type) override;

protected:
    void processTasks(CommandBase *command) override;
    void beforeStart() override;
    void afterStart() override;
    void beforeStop() override;

public:
    // Only while the thread is not running: the worker uses the interface.
    void setCommunicationHelper(CommunicationInterface *helper);
    CommunicationInterface *getCommunicationHelper() const { return m_interface; }

    // Makes the connection the description asks for the one the worker uses:
    // the connection held is kept, with the description's values filled in,
    // when it is of the same kind, so it keeps whatever the description leaves
    // to it; otherwise a new one replaces it. Refused, with the reason in
    // *why and nothing changed, while the thread runs or when the description
    // has a problem (ConnectionDescription::problem).
    bool installConnection(const ConnectionDescription &description, QString *why = nullptr);

    // The previous protocol is not deleted.
    void setProtocol(AXOProtocol *protocol);
    AXOProtocol *getProtocol() const { return m_protocol.load(); }

    bool isReady() const;
    bool communicationStatus() const;

    // Requests are dropped while the thread is not running or has no connection.
    // Reads go to the first unit in pieces of at most 125 registers; writes go
    // to every unit. None of them waits: the worker leaves 10 ms after each
    // write on the wire before its next command.
    void enqueueCommandInfoRead(QObject *requester, const int &address, const int &count);
    void enqueueCommandInfoWrite(QObject *requester, const int &address, const int &value);
    void enqueueCommandInfoWriteMultiple(QObject *requester, const int &address, const QList<int> &values);
    void enqueueCommandInfoWriteAndRead(QObject *requester, const int &address, const QList<int> &values,
                                        const int &readAddress, const int &readCount);

signals:
    void connectInterfaceResultSignal(QObject *object);
    void disconnectInterfaceResultSignal(QObject *object);
    // data belongs to the protocol; copy it with getProtocol()->copyRecord().
    void readInterfaceResultSignal(QObject *object, int region, AXORegionData *data);
    void writeInterfaceResultSignal(QObject *object, int value);
    void communicationErrorSiganl(ErrorType type = ErrorType());
    // The drive refused a request: the link works, the connection stays up and
    // the queue goes on. A refused request emits this in place of
    // disconnectInterfaceResultSignal, which keeps meaning a lost link; a
    // refused read brings no readInterfaceResultSignal.
    void requestRefusedSignal(QObject *object, const RequestRefusal &refusal);
    // One request operation queued its commands. Emitted in the thread that
    // called it, so a receiver there learns of it before the call returns.
    void requestQueuedSignal(QObject *object, int address, int count);
    // The words one read or write-and-read returned, starting at address, in
    // region; emitted right before readInterfaceResultSignal for the same read.
    // words is one implicitly shared copy taken in the worker: receivers hold it
    // as long as they like. Turn it into records with RegionRecords::store or
    // decodeRegion (regionrecords.h).
    void regionWordsSignal(QObject *object, int region, int address, const QVector<quint16> &words);

private:
    ConnectParam *acceptingParam() const;
    bool isBroadcast() const;
    // Worker only: the drives get 10 ms after each write before the next request.
    void paceNextCommand();
    void waitForPacing();
    void readFailed(int region);
    void writeFailed();
    // True when the drive refused the failed request; it has been announced.
    bool reportRefusal(const CommandBase &command, const RequestRefusal &request);
    // Decodes a successful read into the protocol and emits both result signals.
    void announceRead(QObject *requester, int address, int count, const unsigned short *words);
    void executeRead(const CommandRead &command);
    void executeWrite(const CommandWrite &command);
    void executeWriteMultiple(const CommandWriteMultiple &command);
    void executeWriteAndRead(const CommandWriteAndRead &command);

    static CommunicationThread *s_communicationThreadHandle;

    CommunicationInterface *m_interface = nullptr;
    std::atomic<AXOProtocol *> m_protocol { nullptr };
    AXOProtocol *m_ownProtocol = nullptr;
    QDeadlineTimer m_pacing; // worker only
};
