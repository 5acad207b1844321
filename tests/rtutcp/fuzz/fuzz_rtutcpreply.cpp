#include "fuzzreply.h"

#include <cstring>

// libFuzzer leaves flags that start with "--" to the harness.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--no-paced-writer") == 0)
            setPacedWriterEnabled(false);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzReplyInput(data, size);
    return 0;
}
