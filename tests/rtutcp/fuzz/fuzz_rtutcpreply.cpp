#include "fuzzreply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzReplyInput(data, size);
    return 0;
}
