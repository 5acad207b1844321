#pragma once

// Power-off storage (--store): the stored registers of every drive in a text
// file, a "unit ID" line followed by its "ADDR VALUE" lines.

#include "drivemodel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DriveSim {

using StoredValues = std::vector<std::pair<int, std::uint16_t>>;

// The stored values by unit id; empty when the file cannot be read.
std::map<int, StoredValues> readStore(const std::string &path);

// Writes the stored registers of models (unit unitIds[i] for models[i]) to a
// temporary file beside path, then puts it in place; tells standard error when
// it cannot.
void writeStore(const std::string &path, const std::vector<int> &unitIds,
                const std::vector<std::unique_ptr<DriveModel>> &models);

} // namespace DriveSim
