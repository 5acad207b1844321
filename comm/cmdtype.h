#pragma once

// Kind of device access a queued command stands for. Stored as an int so that
// other queue threads can add kinds of their own (the firmware sender uses 4).
enum CmdType : int
{
    CMD_READ = 0,
    CMD_WRITE = 1,
    CMD_WRITE_MULTIPLE = 2,
    CMD_WRITE_AND_READ = 3,
};
