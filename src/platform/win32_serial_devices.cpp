// Windows has no sysfs: no device is listed, and a path names none.
#include "platform/serial_devices.h"

namespace orv::platform {

std::vector<SerialDevice> ListSerialDevices(const SysfsRoots&) {
  return {};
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
