#pragma once

#include "commandbase.h"
#include "flashgate_global.h"

#include <QByteArray>

// The queue kind of the firmware sender's commands.
constexpr CmdType CMD_BYTE_ARRAY = static_cast<CmdType>(4);

// Raw bytes for the boot loader: a poll (index and total 0) or block index of
// total (1-based) of a firmware image.
class FLASHGATE_EXPORT CommandByteArray : public CommandBase
{
public:
    CommandByteArray();

    int index = 0;
    int total = 0;
    QByteArray data;
};
