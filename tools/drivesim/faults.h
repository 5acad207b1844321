#pragma once

// Misbehaviour the simulated drive can be told to show, from the command line
// or at run time. Several faults combine; "none" clears them all.

#include <string>
#include <vector>

namespace DriveSim {

struct ExceptionRange
{
    int code = 0;
    int from = 0;
    int to = 0;
    bool writesOnly = false; // reads of the range are answered as usual
};

struct Faults
{
    bool noReply = false;
    bool badCrc = false;
    std::vector<int> badCrcUnits; // only these units' RTU replies carry a wrong CRC
    bool badLength = false;
    int wrongUnit = -1; // reply from this unit id instead of the requested one
    int closeAfter = -1; // close a connection after this many requests
    int delayMs = 0; // before each reply
    int trickleMs = 0; // between the bytes of a reply
    std::vector<ExceptionRange> exceptions;

    // Applies "none", "noreply", "exception 2 0x0600 0x0610"... Returns false with why on error.
    bool apply(const std::string &arg, std::string &why);
    bool garblesCrcOf(int unit) const;
    // The exception code for a request touching from..from+count-1, or 0;
    // written tells a write (or the write part of 0x17) from a read.
    int exceptionFor(int from, int count, bool written) const;
};

// Number parser shared by the command vocabulary: decimal, or hex with 0x.
bool parseNumber(const std::string &text, long &value);

} // namespace DriveSim
