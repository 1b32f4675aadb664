#include <string>

#include "platform/ftdi_ports.h"
#include "platform/ports_class.h"

namespace orv::platform {

// A COM port is asked for by its number: the chip whose serial driver has
// it, when SetupAPI shows an FTDI chip that can bit-bang there (with its
// VID:PID and serial, so that only that chip is opened), or when SetupAPI
// does not know the port (FTDI's library then asks its chips). A port that
// SetupAPI shows as anything else stays a COM port.
std::optional<FtdiSelector> BitBangChipOfTty(const std::string& path, const SysfsRoots& roots) {
  const std::string com_name = ComNameOfDevice(path);
  if (com_name.empty()) return std::nullopt;
  FtdiSelector selector;
  selector.com_port = std::stoi(com_name.substr(3));
  if (const std::optional<SerialDevice> device = DescribeSerialDevice(com_name, roots)) {
    if (!device->can_bit_bang) return std::nullopt;
    selector.vendor_id = device->vendor_id;
    selector.product_id = device->product_id;
    selector.serial = device->serial_number;
  }
  return selector;
}

std::optional<FtdiSelector> BitBangChipOfComName(std::string_view com_name,
                                                 const SysfsRoots& roots) {
  return BitBangChipOfTty(std::string(com_name), roots);
}

}  // namespace orv::platform
