#pragma once

#include "basequeuethread.h"
#include "wirehub_global.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>

#include <atomic>

class AXOProtocol;
class AXORegionData;
class CommunicationInterface;
class ConnectParam;
class CommandRead;
class CommandWrite;
class CommandWriteMultiple;
class CommandWriteAndRead;

enum ErrorType : int
{
    ERROR_CONNECT = 3, // connecting on start failed
};
Q_DECLARE_METATYPE(ErrorType)

// The one worker that talks to the drive. Requests are queued from the GUI
// thread; the worker executes them in order on the active connection, decodes
// read results into the protocol's region records and announces them.
//
// Region records are handed out as plain pointers to the protocol's persistent
// record, which the worker overwrites with every later read of that region,
// possibly while a receiver is still looking at it. The decoder stores and
// decodes under the region's lock, so a receiver in another thread takes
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

private:
    ConnectParam *acceptingParam() const;
    bool isBroadcast() const;
    // Worker only: the drives get 10 ms after each write before the next request.
    void paceNextCommand();
    void waitForPacing();
    void readFailed(int region);
    void writeFailed();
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
