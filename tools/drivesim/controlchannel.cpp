/*
 * Reads newline-terminated text commands from standard input or a control connection and carries
 * them out on the simulated drives. handleControlBytes cuts the buffer into lines and sends each
 * reply back to where the line came from. command checks the verb and its arguments, then changes
 * the models, the fault injector, the request log or the server state. 'boot' lines are passed on
 * to bootCommand. alarm, temperature, alarm-cycle and wander act on every model, while get and put
 * address one unit, opts.firstUnit unless another is given.
 */
#include "simoptions.h"
#include "simserver.h"
#include "simserver_p.h"

namespace DriveSim {

void Server::handleControlBytes(Conn *conn)
{
    std::size_t end;
    // Only complete lines are handled here. A partial line stays in rbuf until the rest arrives.
    while ((end = conn->rbuf.find('\n')) != std::string::npos) {
        std::string line = conn->rbuf.substr(0, end);
        conn->rbuf.erase(0, end + 1);
        // A trailing CR is dropped so CRLF clients work. Blank or whitespace-only lines get no
        // reply at all.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const std::string reply = command(line);
        // Replies to stdin commands go to output(); replies to other commands are queued on the
        // same connection.
        if (conn->kind == Stdin)
            output(reply);
        else
            queueBytes(conn, reply + "\n", 0);
        // If handling the line left this connection dead, the rest of its buffer is abandoned.
        if (conn->dead)
            return;
    }
    // A pending partial line longer than 4096 bytes is thrown away with an error, so a client that
    // never sends a newline can't grow the buffer without bound. Later bytes start a fresh line.
    if (conn->rbuf.size() > 4096) {
        conn->rbuf.clear();
        if (conn->kind == Stdin)
            output("error line too long");
        else
            queueBytes(conn, "error line too long\n", 0);
    }
}

std::string Server::command(const std::string &line)
{
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return "error empty command";
    const std::string &verb = words[0];
    std::vector<long> numbers;
    // Parses words[first, last) into numbers and stops at the first word that parseNumber rejects.
    const auto numbersFrom = [&](std::size_t first, std::size_t last) {
        numbers.clear();
        for (std::size_t i = first; i < last; ++i) {
            long v = 0;
            if (!parseNumber(words[i], v))
                return false;
            numbers.push_back(v);
        }
        return true;
    };

    if (verb == "fault") {
        std::string why;
        // fault takes the raw rest of the line after the verb, not the split words, so
        // faults.apply sees the original spacing.
        const std::string arg = line.substr(line.find("fault") + 5);
        if (!faults.apply(arg, why))
            return "error " + why;
        return "ok";
    }
    // The bits are ORed into every model's alarm flags and kept as forced bits, so they stay set
    // until an AlarmReset write.
    if (verb == "set" && words.size() == 3 && words[1] == "alarm") {
        long bits = 0;
        if (!parseNumber(words[2], bits) || bits < 0 || bits > 0xFFFF)
            return "error bad alarm bits";
        for (auto &model : models)
            model->setAlarmBits(static_cast<std::uint16_t>(bits));
        return "ok";
    }
    if (verb == "set" && words.size() == 3 && words[1] == "temperature") {
        long value = 0;
        // 'auto' returns to the modelled temperature. A number is in tenths of a degree and is
        // held until 'auto'.
        if (words[2] == "auto") {
            for (auto &model : models)
                model->setTemperatureOverride(0, false);
            return "ok";
        }
        if (!parseNumber(words[2], value) || value < -32768 || value > 32767)
            return "error bad temperature";
        for (auto &model : models)
            model->setTemperatureOverride(static_cast<int>(value), true);
        return "ok";
    }
    if (verb == "alarm-cycle" && words.size() == 2 && words[1] == "off") {
        for (auto &model : models)
            model->setAlarmCycle(0, 0, 0);
        return "ok";
    }
    if (verb == "alarm-cycle" && words.size() == 4) {
        int bits = 0, onMs = 0, offMs = 0;
        // The three words are joined with commas for parseAlarmCycle, which checks the ranges
        // named in the error reply.
        if (!parseAlarmCycle(words[1] + "," + words[2] + "," + words[3], bits, onMs, offMs))
            return "error alarm-cycle BITS ON_MS OFF_MS (bits 1..0xFFFF, times 1..3600000) or alarm-cycle "
                   "off";
        for (auto &model : models)
            model->setAlarmCycle(static_cast<std::uint16_t>(bits), onMs, offMs);
        return "ok";
    }
    if (verb == "alarm-cycle")
        return "error alarm-cycle BITS ON_MS OFF_MS or alarm-cycle off";
    if (verb == "wander" && words.size() <= 2) {
        if (words.size() == 2 && words[1] == "off") {
            for (auto &model : models)
                model->setWander(false);
            return "ok";
        }
        long seed = 0;
        if (words.size() == 2 && (!parseNumber(words[1], seed) || seed < 0 || seed > 0x7fffffff))
            return "error wander [SEED] or wander off";
        // Each model gets seed+index+1, so the units move differently but repeat for the same
        // seed. With no seed, seed is 0 and the models get 1, 2, 3 and so on.
        for (std::size_t i = 0; i < models.size(); ++i)
            models[i]->setWander(true, static_cast<unsigned>(seed + static_cast<long>(i) + 1));
        return "ok";
    }
    if (verb == "get" && words.size() >= 2 && words.size() <= 4) {
        if (!numbersFrom(1, words.size()))
            return "error bad number";
        // get ADDR [COUNT [UNIT]]. Example: 'get 10 3' replies 'ok' followed by registers 10, 11
        // and 12 of the first unit, as unsigned values.
        const long address = numbers[0];
        const long count = numbers.size() > 1 ? numbers[1] : 1;
        const long unitId = numbers.size() > 2 ? numbers[2] : opts.firstUnit;
        DriveModel *model = unitId >= 0 && unitId <= 255 ? unit(static_cast<int>(unitId)) : nullptr;
        if (!model)
            return "error no unit " + std::to_string(unitId);
        // The end is checked as count > AddressSpace - address, so that address + count is never
        // formed when it could overflow.
        if (address < 0 || address >= AddressSpace || count < 1 || count > AddressSpace - address)
            return "error address out of range";
        std::string reply = "ok";
        for (long a = address; a < address + count; ++a)
            reply += " " + std::to_string(model->reg(static_cast<int>(a)));
        return reply;
    }
    if (verb == "put" && words.size() >= 3) {
        std::size_t last = words.size();
        long unitId = opts.firstUnit;
        // An optional trailing unit=ID picks the unit and is stripped before the numbers are
        // parsed.
        if (words.back().rfind("unit=", 0) == 0) {
            if (!parseNumber(words.back().substr(5), unitId))
                return "error bad unit";
            --last;
        }
        if (last < 3 || !numbersFrom(1, last))
            return "error put ADDR V1 [V2 ...] [unit=ID]";
        DriveModel *model = unitId >= 0 && unitId <= 255 ? unit(static_cast<int>(unitId)) : nullptr;
        if (!model)
            return "error no unit " + std::to_string(unitId);
        const long address = numbers[0];
        const long count = static_cast<long>(numbers.size()) - 1;
        if (address < 0 || address >= AddressSpace || count > AddressSpace - address)
            return "error address out of range";
        // Every value is checked before any is written, so one bad value leaves all registers
        // untouched. Negative values are stored as 16-bit two's complement, so -1 becomes 65535.
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            if (numbers[i] < -32768 || numbers[i] > 65535)
                return "error value out of range";
        }
        // setReg stores raw words without the writability checks or onWritten, so a put to a
        // command register does not run its action.
        for (std::size_t i = 1; i < numbers.size(); ++i)
            model->setReg(static_cast<int>(address + static_cast<long>(i) - 1),
                          static_cast<std::uint16_t>(numbers[i]));
        return "ok";
    }
    if (verb == "requests" && words.size() == 1) {
        std::string reply = "ok";
        for (const std::string &entry : requestLog)
            reply += " " + entry;
        return reply;
    }
    if (verb == "requests" && words.size() == 2 && words[1] == "clear") {
        requestLog.clear();
        return "ok";
    }
    if (verb == "step" && words.size() <= 2) {
        long count = 1;
        if (words.size() == 2 && (!parseNumber(words[1], count) || count < 0 || count > 10000000))
            return "error bad step count";
        // Calls stepModels COUNT times with opts.tickMs, or with 10 ms when that isn't positive.
        // 'step 0' is accepted and does nothing.
        const int stepMs = opts.tickMs > 0 ? opts.tickMs : 10;
        for (long i = 0; i < count; ++i)
            stepModels(stepMs);
        return "ok";
    }
    if (verb == "boot")
        return bootCommand(words);
    if (verb == "quit" && words.size() == 1) {
        // quit only sets quitting and replies ok.
        quitting = true;
        return "ok";
    }
    return "error unknown command " + verb;
}

} // namespace DriveSim
