/*
 * Turns one fault command line into settings on a Faults value, and answers the questions the
 * server asks of those settings while it serves. apply splits the line into a name and numeric
 * arguments through parseNumber, checks the argument count and ranges, then sets a flag or field
 * or appends to the per-unit CRC list or the exception ranges. Faults therefore add up until
 * "none" resets the whole value. garblesCrcOf and exceptionFor only read what apply stored.
 */
#include "faults.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace DriveSim {

bool parseNumber(const std::string &text, long &value)
{
    if (text.empty())
        return false;
    // Only a leading 0x or 0X switches to base 16, and strtol accepts that prefix itself, so
    // "0x0600" gives 1536; "0x" alone is parsed as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtol sets errno only on overflow and never clears it, so it is reset first.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    // Rejects overflow, text with no digits, and trailing characters such as "12ms".
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    value = v;
    return true;
}

bool Faults::garblesCrcOf(int unit) const
{
    return badCrc || std::find(badCrcUnits.begin(), badCrcUnits.end(), unit) != badCrcUnits.end();
}

bool Faults::apply(const std::string &arg, std::string &why)
{
    std::istringstream in(arg);
    std::string name;
    in >> name;
    std::vector<long> args;
    std::string word;
    bool writesOnly = false;
    while (in >> word) {
        // "writes" is a flag word, taken only after the three numbers of an exception fault;
        // anywhere else it fails as a bad number.
        if (name == "exception" && word == "writes" && args.size() == 3) {
            writesOnly = true;
            continue;
        }
        long v = 0;
        if (!parseNumber(word, v)) {
            why = "bad number " + word;
            return false;
        }
        args.push_back(v);
    }
    // Checks the argument count and that every argument lies in 0..0x7FFFFFFF. This rejects the
    // negatives parseNumber lets through, before the int casts below.
    const auto expect = [&](std::size_t n) {
        if (args.size() != n) {
            why = name + " takes " + std::to_string(n) + " argument(s)";
            return false;
        }
        for (long v : args) {
            if (v < 0 || v > 0x7FFFFFFF) {
                why = "argument out of range";
                return false;
            }
        }
        return true;
    };

    if (name == "none") {
        if (!expect(0))
            return false;
        *this = Faults();
    } else if (name == "noreply") {
        if (!expect(0))
            return false;
        noReply = true;
    } else if (name == "badcrc" && args.size() == 1) {
        if (!expect(1))
            return false;
        if (args[0] < 1 || args[0] > 247) {
            why = "unit id out of range";
            return false;
        }
        badCrcUnits.push_back(static_cast<int>(args[0]));
    } else if (name == "badcrc") {
        if (!expect(0))
            return false;
        badCrc = true;
    } else if (name == "badlength") {
        if (!expect(0))
            return false;
        badLength = true;
    } else if (name == "wrongunit") {
        if (!expect(1))
            return false;
        // Unit 0 is the broadcast address: a serial reply from it would not be sent at all.
        if (args[0] < 1 || args[0] > 255) {
            why = "unit id out of range (1..255)";
            return false;
        }
        wrongUnit = static_cast<int>(args[0]);
    } else if (name == "close-after") {
        if (!expect(1))
            return false;
        closeAfter = static_cast<int>(args[0]);
    } else if (name == "delay") {
        if (!expect(1))
            return false;
        delayMs = static_cast<int>(args[0]);
    } else if (name == "trickle") {
        if (!expect(1))
            return false;
        trickleMs = static_cast<int>(args[0]);
    } else if (name == "exception") {
        if (!expect(3))
            return false;
        if (args[0] < 1 || args[0] > 255 || args[1] > 0xFFFF || args[2] > 0xFFFF || args[1] > args[2]) {
            why = "exception CODE FROM TO [writes] with 1 <= CODE <= 255 and FROM <= TO";
            return false;
        }
        exceptions.push_back(
            { static_cast<int>(args[0]), static_cast<int>(args[1]), static_cast<int>(args[2]), writesOnly });
    } else {
        why = "unknown fault " + name;
        return false;
    }
    return true;
}

int Faults::exceptionFor(int from, int count, bool written) const
{
    // Inclusive overlap test, and the first range in the order added wins: a range 0x0600..0x0610
    // matches a read of 3 registers from 0x05FE, since to is 0x0600.
    const int to = from + count - 1;
    for (const ExceptionRange &range : exceptions) {
        if ((written || !range.writesOnly) && from <= range.to && to >= range.from)
            return range.code;
    }
    return 0;
}

} // namespace DriveSim
