// Two aligned columns: labels and values.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv::cli {

using TextRows = std::vector<std::pair<std::string, std::string>>;

// One "label  value" line per row, the values in one column.
std::string AlignedText(const TextRows& rows);

}  // namespace orv::cli
