#pragma once

#include "cmdtype.h"
#include "wirehub_global.h"

#include <QList>

class QObject;

// One queued device access. Commands are plain values; the queue owns them
// from the moment they are queued until the worker has processed them.
class WIREHUB_EXPORT CommandBase
{
public:
    CommandBase() = default;
    CommandBase(const CommandBase &other) = default;
    CommandBase &operator=(const CommandBase &other) = default;
    virtual ~CommandBase();

    QObject *requester = nullptr; // passed back in result signals, never dereferenced
    CmdType type = CMD_READ;
};

class WIREHUB_EXPORT CommandRead : public CommandBase
{
public:
    CommandRead();

    int slave = 0;
    int address = 0;
    int count = 0;
};

class WIREHUB_EXPORT CommandWrite : public CommandBase
{
public:
    CommandWrite();

    int slave = 0;
    int address = 0;
    int value = 0; // low 16 bits written
};

class WIREHUB_EXPORT CommandWriteMultiple : public CommandBase
{
public:
    CommandWriteMultiple();

    int slave = 0;
    int address = 0;
    QList<int> values; // one register each, low 16 bits written
};

class WIREHUB_EXPORT CommandWriteAndRead : public CommandBase
{
public:
    CommandWriteAndRead();

    int slave = 0;
    int address = 0;
    QList<int> values;
    int readAddress = 0;
    int readCount = 0;
};
