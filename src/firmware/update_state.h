// The firmware update's part of the program-wide state: the chosen update
// file, the scrambling keys and the record line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/update_file_format.h"

namespace orv::firmware {

// The file chooser's buffer: a longer path cannot be chosen.
inline constexpr std::size_t kUpdatePathChars = 259;  // 260 with its terminator

struct UpdateState {
  std::string update_path;       // at most kUpdatePathChars characters
  std::string update_file_name;  // the part of the path after its last separator
  std::uint32_t type_key = 0;    // kept between checks; 0 at start
  std::uint32_t rolling_key = 0;
  // The current record line, always terminated.
  std::array<char, kRecordLineChars> record_line{};
};

}  // namespace orv::firmware
