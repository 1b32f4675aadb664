// The firmware service's part of the program-wide state: what the last
// programming-mode connection found out about the controller's chip.
#pragma once

#include <cstdint>
#include <string>

namespace orv::firmware {

struct IspConnection {
  // The word received with the second half of the last Programming Enable;
  // its high byte is the echo byte.
  std::uint16_t enable_answer = 0;
  // The second signature byte as last read.
  std::uint8_t part_family = 0;
  // Kept between attempts: a chip answered before, so the retry burst of the
  // second try is skipped.
  bool chip_seen = false;
  // The chip as last identified: three signature lines and a fourth line
  // that the controller information replaces by lock and fuse lines.
  std::string chip_info_text;
};

}  // namespace orv::firmware
