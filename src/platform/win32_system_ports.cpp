#include "platform/system_ports.h"
#include "platform/win32_serial_port.h"

namespace orv::platform {

std::unique_ptr<SerialPorts> OpenSystemSerialPorts(std::map<std::string, std::string> devices,
                                                   PortMappingHint hint) {
  return std::make_unique<Win32SerialPorts>(std::move(devices), SysfsRoots{}, std::move(hint));
}

// The parallel adapter needs direct register access, which Windows grants
// only to a kernel-mode port driver; none ships with this program, so the
// parallel port is not offered (PortDriverAvailable stays 0).
std::unique_ptr<PortIo> OpenSystemPortIo() {
  return nullptr;
}

}  // namespace orv::platform
