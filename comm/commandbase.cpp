/*
 * Sets each command class's type tag and gives the base an out-of-line virtual destructor.
 */
#include "commandbase.h"

CommandBase::~CommandBase() = default;

CommandRead::CommandRead()
{
    type = CMD_READ;
}

CommandWrite::CommandWrite()
{
    type = CMD_WRITE;
}

CommandWriteMultiple::CommandWriteMultiple()
{
    type = CMD_WRITE_MULTIPLE;
}

CommandWriteAndRead::CommandWriteAndRead()
{
    type = CMD_WRITE_AND_READ;
}
