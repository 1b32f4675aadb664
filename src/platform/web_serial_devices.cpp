// A browser has no sysfs: the serial devices are the ports the user granted
// the page (web_serial_library.js), by the names they are mapped by.
#include <cstdlib>
#include <sstream>

#include "platform/serial_devices.h"

// Lines "path\tvendor\tproduct\tlabel", vendor and product -1 for a port
// that is no USB device; malloc'ed.
extern "C" char* orv_web_serial_list();

namespace orv::platform {

std::vector<SerialDevice> ListSerialDevices(const SysfsRoots&) {
  char* listed = orv_web_serial_list();
  std::istringstream lines(listed == nullptr ? "" : listed);
  std::free(listed);
  std::vector<SerialDevice> devices;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    SerialDevice device;
    int vendor = -1;
    int product = -1;
    std::getline(fields, device.path, '\t');
    fields >> vendor >> product;
    fields.ignore(1);
    std::getline(fields, device.product);
    device.name = device.path.substr(device.path.rfind('/') + 1);
    if (vendor >= 0) {
      device.kind = SerialDeviceKind::kUsbSerial;
      device.vendor_id = static_cast<std::uint16_t>(vendor);
      device.product_id = static_cast<std::uint16_t>(product);
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

std::optional<SerialDevice> DescribeSerialDevice(const std::string&, const SysfsRoots&) {
  return std::nullopt;
}

std::string DeviceNameOf(const std::string&, const SysfsRoots&) {
  return {};
}

std::vector<std::string> ComNamesOf(const SerialDevice&, const std::map<std::string, std::string>&,
                                    const SysfsRoots&) {
  return {};
}

}  // namespace orv::platform
