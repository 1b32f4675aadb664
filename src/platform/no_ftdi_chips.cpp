/*
 * Takes the place of the libftdi1 opener: each open fails with a reason naming the selected
 * device.
 */
#include "platform/system_ftdi_chips.h"

namespace orv::platform {

std::unique_ptr<FtdiChip> SystemFtdiChips::Open(const FtdiSelector& selector, std::string* error) {
  *error = "no FTDI device " + FtdiSelectorText(selector) +
           " can be opened: this build has no FTDI bit-bang support (libftdi1 was missing)";
  return nullptr;
}

}  // namespace orv::platform
