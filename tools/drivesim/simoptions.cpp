/*
 * Turns the drive simulator's command line into an Options record. parseOptions walks the
 * arguments once, left to right, and fills fields as it meets each option. It uses the helpers
 * here to check values: baudConstant for baud rates, parseAlarmCycle for the alarm schedule and
 * parseUnitIds for unit lists. After the walk, it settles the unit id list: an explicit list
 * decides units and firstUnit, and otherwise the list is built from those two.
 */
#include "simoptions.h"

#include "faults.h"

#include <algorithm>
#include <sstream>

namespace DriveSim {

// Only these eleven rates map to a termios speed; any other rate gives B0, which callers treat as
// unsupported.
speed_t baudConstant(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

// Splits on commas and needs exactly three numbers, for example "5,100,200" gives bits 5, on 100
// ms and off 200 ms. Outputs are written only after every check passes, so on failure the caller's
// values are unchanged.
bool parseAlarmCycle(const std::string &text, int &bits, int &onMs, int &offMs)
{
    std::istringstream in(text);
    std::string item;
    std::vector<long> values;
    while (std::getline(in, item, ',')) {
        long value = 0;
        if (!parseNumber(item, value))
            return false;
        values.push_back(value);
    }
    if (values.size() != 3 || values[0] < 1 || values[0] > 0xFFFF || values[1] < 1 || values[1] > 3600000
        || values[2] < 1 || values[2] > 3600000)
        return false;
    bits = static_cast<int>(values[0]);
    onMs = static_cast<int>(values[1]);
    offMs = static_cast<int>(values[2]);
    return true;
}

namespace {

// "1,3,5-7" into its unit ids, each 1..247, without repeats.
bool parseUnitIds(const std::string &text, std::vector<int> &ids)
{
    // Cleared first, so a second --unit-ids replaces the first list instead of adding to it.
    ids.clear();
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto dash = item.find('-');
        long first = 0, last = 0;
        // With no dash, substr(0, npos) is the whole item, so a single id becomes the range
        // first..first.
        if (!parseNumber(item.substr(0, dash), first))
            return false;
        last = first;
        if (dash != std::string::npos && !parseNumber(item.substr(dash + 1), last))
            return false;
        // Because first <= last, these checks keep both ends within 1..247; "7-5" fails.
        if (first < 1 || last > 247 || first > last)
            return false;
        for (long id = first; id <= last; ++id) {
            // A repeat anywhere fails the whole list, for example "3,2-4" repeats 3.
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                return false;
            ids.push_back(static_cast<int>(id));
        }
    }
    // An empty text yields no ids and so fails.
    return !ids.empty();
}

} // namespace

bool parseOptions(const std::vector<std::string> &args, Options &o, std::string &why)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Consumes the next argument as this option's value by advancing i, so the main loop
        // resumes after it.
        const auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Reads a value and range-checks it, reporting the option name and the raw text on
        // failure.
        const auto number = [&](int &out, long low, long high) {
            std::string text;
            long v = 0;
            if (!value(text))
                return false;
            if (!parseNumber(text, v) || v < low || v > high) {
                why = a + ": bad value " + text;
                return false;
            }
            out = static_cast<int>(v);
            return true;
        };
        std::string text;
        if (a == "--tcp") {
            if (!value(text))
                return false;
            o.tcp.push_back(text);
        } else if (a == "--rtu") {
            if (!value(text))
                return false;
            o.rtu.push_back(text);
        } else if (a == "--gateway") {
            if (!value(text))
                return false;
            o.gateway.push_back(text);
        } else if (a == "--units") {
            if (!number(o.units, 1, 247))
                return false;
        } else if (a == "--first-unit") {
            if (!number(o.firstUnit, 1, 247))
                return false;
        } else if (a == "--unit-ids") {
            if (!value(text))
                return false;
            if (!parseUnitIds(text, o.unitIds)) {
                why = a + ": bad list " + text;
                return false;
            }
        } else if (a == "--store") {
            if (!value(o.store))
                return false;
        } else if (a == "--tick") {
            // 0 is allowed and turns off the model clock, since Server::tick returns at once when
            // tickMs is 0.
            if (!number(o.tickMs, 0, 60000))
                return false;
        } else if (a == "--control-port") {
            // Port 0 binds a port the kernel picks; the server reports the real port once it is
            // listening.
            if (!number(o.controlPort, 0, 65535))
                return false;
        } else if (a == "--fault") {
            if (!value(text))
                return false;
            o.faults.push_back(text);
        } else if (a == "--bootloader") {
            if (!value(o.bootloader))
                return false;
        } else if (a == "--image-out") {
            if (!value(o.imageOut))
                return false;
        } else if (a == "--quiet") {
            if (!number(o.quietMs, 10, 600000))
                return false;
        } else if (a == "--baud") {
            // The range check alone is not enough: 14400 lies in range but has no termios speed,
            // so it is rejected here.
            if (!number(o.baud, 1200, 921600))
                return false;
            if (baudConstant(o.baud) == B0) {
                why = "unsupported baud rate";
                return false;
            }
        } else if (a == "--line-baud") {
            // This rate is only range-checked and never mapped to a termios speed, so any value
            // from 300 up is accepted.
            if (!number(o.lineBaud, 300, 921600))
                return false;
        } else if (a == "--pty-baud") {
            if (!number(o.ptyBaud, 1200, 921600))
                return false;
            if (baudConstant(o.ptyBaud) == B0) {
                why = "unsupported baud rate";
                return false;
            }
        } else if (a == "--alarm-cycle") {
            if (!value(text))
                return false;
            if (!parseAlarmCycle(text, o.alarmCycleBits, o.alarmCycleOnMs, o.alarmCycleOffMs)) {
                why = a + ": expected BITS,ON_MS,OFF_MS, got " + text;
                return false;
            }
        } else if (a == "--wander") {
            o.wander = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--no-stdin") {
            o.readStdin = false;
        } else {
            why = "unknown option " + a;
            return false;
        }
    }
    // An explicit list wins over --units and --first-unit, whatever their order on the command
    // line. For example, "--unit-ids 5,2" gives units 2 and firstUnit 5, the first id listed
    // rather than the smallest.
    if (!o.unitIds.empty()) {
        o.units = static_cast<int>(o.unitIds.size());
        o.firstUnit = o.unitIds.front();
        return true;
    }
    // For example, firstUnit 240 with units 10 would reach 249, so it is refused.
    if (o.firstUnit + o.units - 1 > 247) {
        why = "unit ids past 247";
        return false;
    }
    for (int i = 0; i < o.units; ++i)
        o.unitIds.push_back(o.firstUnit + i);
    return true;
}

} // namespace DriveSim
