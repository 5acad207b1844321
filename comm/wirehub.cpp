#include "wirehub.h"

ConnectParam::~ConnectParam() = default;

Wirehub::Wirehub()
    : QObject(nullptr)
{
}

Wirehub::~Wirehub() = default;
