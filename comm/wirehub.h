#pragma once

#include "connectparam.h"
#include "wirehub_global.h"

#include <QObject>

#include <atomic>

class TrafficObserver;

// Why the last connect or request of a connection failed, for callers that
// explain a failure to a person. A Modbus exception keeps its code beside it.
enum class FailureCause
{
    None,
    NoAnswer, // the response timeout passed without a reply
    BadCrc, // a reply arrived but its checksum was wrong
    Exception, // the drive refused the request with a Modbus exception
    BadReply, // a reply of the wrong length, function, count or unit
    Connection, // the device or socket could not be opened, or it failed
};

// A drive that answers with one of the exceptions a drive itself raises
// (illegal function, address or value, device failure, acknowledge, busy,
// negative acknowledge, memory parity) is on the line and listening, so the
// link stays up. Codes 10 and 11 come from a gateway whose drive did not
// answer, which is as lost as a timeout; 9 and above 11 no drive sends.
inline bool isRefusal(FailureCause cause, int exceptionCode)
{
    return cause == FailureCause::Exception && exceptionCode >= 1 && exceptionCode <= 8;
}

enum CommunicationType
{
    TYPE_MODBUS_RTU = 1,
    TYPE_MODBUS_TCP = 2,
    TYPE_PASS_THROUGH_TCP = 3,
};

// Base of the three connection kinds. Only the communication worker calls the
// device operations; the GUI thread reads the connect flag, hence atomic.
//
// Contract kept by every subclass: connect() returns true at once when already
// connected; requests return -1 on failure and otherwise the number of
// registers read or written; a request to unit 0 returns 0 whatever the device
// answers; a failed request to any other unit closes the connection, unless
// the drive refused it (isRefusal): then the link stays open. A unit id
// the transport cannot address (above 247, except 255 on TCP) fails with -1 and
// a line on standard error but leaves the connection open: nothing was sent.
class WIREHUB_EXPORT Wirehub : public QObject
{
    Q_OBJECT

public:
    Wirehub();
    ~Wirehub() override;

    bool isConnect() const { return m_connected.load(); }
    void setConnect(bool connected) { m_connected.store(connected); }
    bool isBroadcast() const { return m_broadcast.load(); }
    void setBroadcast(bool broadcast) { m_broadcast.store(broadcast); }

    // Set by the device operations in the thread that calls them; read it there.
    FailureCause lastFailure() const { return m_failure; }
    int lastExceptionCode() const { return m_exceptionCode; }
    QString lastFailureText() const { return m_failureText; }
    bool lastFailureIsRefusal() const { return isRefusal(m_failure, m_exceptionCode); }
    void setLastFailure(FailureCause cause, const QString &text, int exceptionCode = 0);

    // Every request and reply frame goes to observer, on the thread that runs
    // the requests; null stops it. The observer must outlive the connection or
    // be taken off first. May be set from any thread.
    void setTrafficObserver(TrafficObserver *observer) { m_observer.store(observer); }
    TrafficObserver *trafficObserver() const { return m_observer.load(std::memory_order_acquire); }

public slots:
    virtual CommunicationType getCommunicationType() = 0;
    virtual bool connect(ConnectParam *param) = 0;
    virtual bool connect() = 0;
    virtual bool disconnect() = 0;
    virtual int write(int slave, int address, int count, const unsigned short *source) = 0;
    virtual int write(int slave, int address, unsigned short value) = 0;
    virtual int writeAndRead(int slave, int writeAddress, int writeCount, const unsigned short *source,
                             int readAddress, int readCount, unsigned short *destination)
        = 0;
    virtual int read(int slave, int address, int count, unsigned short *destination) = 0;
    virtual ConnectParam *getConnectParam() = 0;

signals:
    void connectStateChangedSignal(bool isConnect);

private:
    std::atomic_bool m_connected { false };
    std::atomic_bool m_broadcast { false };
    std::atomic<TrafficObserver *> m_observer { nullptr };
    FailureCause m_failure = FailureCause::None;
    int m_exceptionCode = 0;
    QString m_failureText;
};
