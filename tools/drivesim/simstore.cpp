/*
 * Keeps drive register values across runs in a text file. readStore groups each "ADDR VALUE" line
 * under the "unit" line before it. writeStore writes every model's stored registers to a temporary
 * file and then renames it over the path, so a failed write leaves the previous store as it was.
 */
#include "simstore.h"

#include "faults.h"
#include "simserver_p.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace DriveSim {

// Number lines before the first "unit" line are dropped, because current is still -1. A repeated
// unit id appends to the same list. Lines that are not exactly two parseable words, such as the
// "#" header, are skipped.
std::map<int, StoredValues> readStore(const std::string &path)
{
    std::map<int, StoredValues> byUnit;
    std::ifstream in(path);
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        const auto words = splitWords(line);
        long a = 0, v = 0;
        if (words.size() == 2 && words[0] == "unit" && parseNumber(words[1], a))
            current = static_cast<int>(a);
        else if (words.size() == 2 && current >= 0 && parseNumber(words[0], a) && parseNumber(words[1], v))
            byUnit[current].emplace_back(static_cast<int>(a), static_cast<std::uint16_t>(v));
    }
    return byUnit;
}

// unitIds must hold at least models.size() entries, since it is indexed by the model's position.
void writeStore(const std::string &path, const std::vector<int> &unitIds,
                const std::vector<std::unique_ptr<DriveModel>> &models)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# drivesim power-off storage\n";
        for (std::size_t i = 0; i < models.size(); ++i) {
            out << "unit " << unitIds[i] << "\n";
            for (const auto &[address, value] : models[i]->storedRegisters())
                out << hex4(address) << " " << value << "\n";
        }
        // Checked while the stream is still open; the inner scope closes it before the rename. On
        // failure the old store is not touched.
        if (!out.good()) {
            std::fprintf(stderr, "drivesim: cannot write %s\n", temporary.c_str());
            return;
        }
    }
    // Runs only after the complete temporary file has been written and closed.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        std::fprintf(stderr, "drivesim: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
}

} // namespace DriveSim
