/*
 * Simulates the drive's bootloader on one connection and lets the control channel script how it
 * behaves. A batch made only of 0xF7 bytes is read as polls, and each poll is answered from a
 * queue that `boot answers` fills, or with 0x7F when that queue is empty. The first batch that
 * isn't all polls switches the connection into collecting an image. While the image arrives,
 * one-shot byte thresholds can make the connection deaf or drop it. finishImage reports the
 * image's size and MD5 and can write it to a file. The poll counter, answer script, thresholds and
 * factory queue are Server state shared by every connection.
 */
#include "simserver.h"
#include "simserver_p.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace DriveSim {

void Server::handleBootloaderBytes(Conn *conn)
{
    // The whole buffer is taken at once, so a batch that mixes polls with other bytes counts as
    // image data, polls included.
    const std::string data = std::move(conn->rbuf);
    conn->rbuf.clear();
    // An empty batch counts as polls but produces no answers, so nothing is queued.
    const bool polls
        = std::all_of(data.begin(), data.end(), [](char c) { return static_cast<std::uint8_t>(c) == 0xF7; });
    // Once inImage is set, even 0xF7 bytes are appended to the image instead of being answered.
    if (!conn->inImage && polls) {
        std::string answers;
        for (std::size_t i = 0; i < data.size(); ++i) {
            ++bootPolls;
            // Each poll uses up one script entry. An entry may be several bytes, or none from a
            // '-' token, so the reply can be longer or shorter than the poll count. Example:
            // entries {AA, empty, AA} answer three polls with two bytes.
            if (bootAnswers.empty()) {
                answers += '\x7F';
            } else {
                answers += bootAnswers.front();
                bootAnswers.pop_front();
            }
        }
        if (!answers.empty())
            queueBytes(conn, answers, 0);
        if (opts.verbose)
            std::fprintf(stderr, "drivesim bootloader: %zu poll(s), %zu byte(s) answered\n", data.size(),
                         answers.size());
        return;
    }
    // Only the first batch of an image pops a unit id for a factory restore, one id per image. An
    // id whose unit is gone is still reported.
    if (!conn->inImage && !factoryOnImage.empty()) {
        const int id = factoryOnImage.front();
        factoryOnImage.pop_front();
        if (DriveModel *model = unit(id))
            model->restoreFactory();
        output("factory " + std::to_string(id));
    }
    conn->inImage = true;
    conn->image += data;
    // Both thresholds are one-shot: setting them back to -1 leaves later images alone until they
    // are set again. Deaf is checked first, so with equal thresholds the connection goes deaf and
    // then vanishes in the same call.
    if (deafAfter >= 0 && conn->image.size() >= static_cast<std::size_t>(deafAfter)) {
        deafAfter = -1;
        conn->deaf = true;
        output("deaf " + std::to_string(conn->image.size()));
    }
    if (vanishAfter >= 0 && conn->image.size() >= static_cast<std::size_t>(vanishAfter)) {
        vanishAfter = -1;
        vanish(conn);
    }
}

// Drops the image received so far and releases a kept pty slave descriptor, which also removes it
// from ptySlaves. It then closes the connection and reports how many image bytes had arrived.
void Server::vanish(Conn *conn)
{
    output("vanished " + std::to_string(conn->image.size()));
    conn->image.clear();
    conn->inImage = false;
    if (conn->keptSlave >= 0) {
        ptySlaves.erase(std::remove(ptySlaves.begin(), ptySlaves.end(), conn->keptSlave), ptySlaves.end());
        ::close(conn->keptSlave);
        conn->keptSlave = -1;
    }
    closeConn(conn);
}

// Handles the words of a 'boot ...' line, where words[0] is 'boot'. It answers with 'ok', 'ok N'
// or an 'error' line.
std::string Server::bootCommand(const std::vector<std::string> &words)
{
    if (words.size() == 2 && words[1] == "polls")
        return "ok " + std::to_string(bootPolls);
    if (words.size() >= 2 && words[1] == "answers") {
        std::deque<std::string> script;
        for (std::size_t i = 2; i < words.size(); ++i) {
            std::string token = words[i];
            long repeat = 1;
            // A token is hex byte pairs, or '-' for an empty answer, with an optional *N
            // (1..100000) to repeat it. Example: 'AB*3' queues three entries of the single byte
            // 0xAB.
            const auto star = token.find('*');
            if (star != std::string::npos) {
                if (!parseNumber(token.substr(star + 1), repeat) || repeat < 1 || repeat > 100000)
                    return "error bad repeat in " + words[i];
                token.resize(star);
            }
            std::string bytes;
            if (token != "-") {
                if (token.empty() || token.size() % 2 != 0)
                    return "error bad answer " + words[i];
                for (std::size_t at = 0; at < token.size(); at += 2) {
                    long byte = 0;
                    if (!parseNumber("0x" + token.substr(at, 2), byte))
                        return "error bad answer " + words[i];
                    bytes += static_cast<char>(byte);
                }
            }
            script.insert(script.end(), static_cast<std::size_t>(repeat), bytes);
        }
        // The new script replaces whatever entries were left. With no tokens it is empty, so polls
        // get the default byte.
        bootAnswers = std::move(script);
        return "ok";
    }
    if (words.size() == 3 && words[1] == "vanish-after") {
        long bytes = 0;
        if (!parseNumber(words[2], bytes) || bytes < 0)
            return "error bad byte count";
        vanishAfter = bytes;
        return "ok";
    }
    if (words.size() == 3 && words[1] == "deaf-after") {
        long bytes = 0;
        // 0 is refused here, while vanish-after accepts 0 and drops the connection on the first
        // image bytes.
        if (!parseNumber(words[2], bytes) || bytes < 1)
            return "error bad byte count";
        deafAfter = bytes;
        return "ok";
    }
    if (words.size() >= 3 && words[1] == "factory-on-image") {
        std::deque<int> ids;
        for (std::size_t i = 2; i < words.size(); ++i) {
            long id = 0;
            if (!parseNumber(words[i], id) || !unit(static_cast<int>(id)))
                return "error no unit " + words[i];
            ids.push_back(static_cast<int>(id));
        }
        factoryOnImage = std::move(ids);
        return "ok";
    }
    // Acts at once on every live bootloader connection instead of waiting for a byte count.
    if (words.size() == 2 && words[1] == "vanish") {
        for (auto &conn : conns) {
            if (conn->kind == Bootloader && !conn->dead)
                vanish(conn.get());
        }
        return "ok";
    }
    return "error boot polls | boot answers TOKEN... | boot deaf-after BYTES | boot vanish-after BYTES | "
           "boot vanish | boot factory-on-image ID...";
}

// Reports 'image SIZE MD5' and resets the connection, so the next bytes start a new poll and image
// cycle. A failed file write is only reported on stderr and does not hold back the output line.
void Server::finishImage(Conn *conn)
{
    const QByteArray bytes(conn->image.data(), static_cast<int>(conn->image.size()));
    const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    if (!opts.imageOut.empty()) {
        std::ofstream out(opts.imageOut, std::ios::binary | std::ios::trunc);
        out.write(conn->image.data(), static_cast<std::streamsize>(conn->image.size()));
        if (!out.good())
            std::fprintf(stderr, "drivesim: cannot write %s\n", opts.imageOut.c_str());
    }
    output("image " + std::to_string(conn->image.size()) + " " + md5.toStdString());
    conn->image.clear();
    conn->inImage = false;
}

} // namespace DriveSim
