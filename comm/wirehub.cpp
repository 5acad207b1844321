/*
 * Out-of-line destructors for the connection parameter types and the hub, and the setter that
 * stores the last failure's cause, text and exception code together.
 */
#include "wirehub.h"

ConnectParam::~ConnectParam() = default;
RTUConnectParam::~RTUConnectParam() = default;
TCPConnectParam::~TCPConnectParam() = default;
PassThroughTCPConnectParam::~PassThroughTCPConnectParam() = default;

Wirehub::Wirehub()
    : QObject(nullptr)
{
}

Wirehub::~Wirehub() = default;

void Wirehub::setLastFailure(FailureCause cause, const QString &text, int exceptionCode)
{
    m_failure = cause;
    m_failureText = text;
    m_exceptionCode = exceptionCode;
}
