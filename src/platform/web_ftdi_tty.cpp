#include "platform/ftdi_ports.h"

namespace orv::platform {

// A browser reaches ports through Web Serial only: no tty and no COM name is
// an FTDI chip the link could drive in bit-bang mode.
std::optional<FtdiSelector> BitBangChipOfTty(const std::string&, const SysfsRoots&) {
  return std::nullopt;
}

std::optional<FtdiSelector> BitBangChipOfComName(std::string_view, const SysfsRoots&) {
  return std::nullopt;
}

}  // namespace orv::platform
