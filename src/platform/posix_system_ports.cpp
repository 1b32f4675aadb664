#include "platform/posix_serial_ports.h"
#include "platform/ppdev_port_io.h"
#include "platform/system_ports.h"

namespace orv::platform {

std::unique_ptr<SerialPorts> OpenSystemSerialPorts(std::map<std::string, std::string> devices) {
  return std::make_unique<PosixSerialPorts>(std::move(devices));
}

std::unique_ptr<PortIo> OpenSystemPortIo() {
  return PpdevPortIo::OpenIfAvailable();
}

}  // namespace orv::platform
