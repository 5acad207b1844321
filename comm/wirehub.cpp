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
