#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz case for the reply reader. Layout of the input:
//   byte 0  flags: bit 0 repair the reply's CRC, bit 1 feed through a real
//           socket pair instead of the in-memory source, bits 2-3 the request
//           function (read, write one, write many, write and read), bit 4 feed
//           through a socket pair from a second thread with pauses and signals,
//           bit 5 (with bit 4) the peer then drops the connection unread
//   byte 1  unit id of the request
//   byte 2  register count of the request (taken modulo the function's limit)
//   byte 3  chunk pattern: how the reply bytes are split across receives
//   rest    the bytes the peer sends
// Returns the reader's result; aborts when a result breaks the contract.
int fuzzReplyInput(const uint8_t *data, size_t size);

// Off: bit 4 is ignored, so every input is fed as before the paced writer
// existed, all of it there before the reader starts. A coverage run compares
// what the reader reaches with and without it.
void setPacedWriterEnabled(bool enabled);
