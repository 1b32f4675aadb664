#include "platform/ftdi_ports.h"

namespace orv::platform {

// COM names on Windows are the system's own ports, never ttys.
std::optional<FtdiSelector> BitBangChipOfTty(const std::string&, const SysfsRoots&) {
  return std::nullopt;
}

}  // namespace orv::platform
