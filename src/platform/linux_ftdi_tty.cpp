/*
 * Finds the FTDI chip behind a tty through sysfs; a COM name gives no chip here.
 */
#include "platform/ftdi_ports.h"

namespace orv::platform {

std::optional<FtdiSelector> BitBangChipOfTty(const std::string& path, const SysfsRoots& roots) {
  const std::optional<SerialDevice> device = DescribeSerialDevice(path, roots);
  // Without a serial number the selector could match another chip.
  if (!device || !device->can_bit_bang || device->serial_number.empty()) return std::nullopt;
  return FtdiSelector{device->vendor_id, device->product_id, device->serial_number};
}

std::optional<FtdiSelector> BitBangChipOfComName(std::string_view, const SysfsRoots&) {
  return std::nullopt;
}

}  // namespace orv::platform
