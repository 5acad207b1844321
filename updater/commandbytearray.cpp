/*
 * Marks every new instance with the byte-array queue kind.
 */
#include "commandbytearray.h"

CommandByteArray::CommandByteArray()
{
    type = CMD_BYTE_ARRAY;
}
