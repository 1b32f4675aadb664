/*
 * Binds the system-neutral port factories to their POSIX backends, so callers hold only the
 * SerialPorts and PortIo interfaces; a null PortIo means no parallel port answered.
 */
#include "platform/posix_serial_ports.h"
#include "platform/ppdev_port_io.h"
#include "platform/system_ports.h"

namespace orv::platform {

std::unique_ptr<SerialPorts> OpenSystemSerialPorts(std::map<std::string, std::string> devices,
                                                   PortMappingHint hint) {
  return std::make_unique<PosixSerialPorts>(std::move(devices), SysfsRoots{}, std::move(hint));
}

std::unique_ptr<PortIo> OpenSystemPortIo() {
  return PpdevPortIo::OpenIfAvailable();
}

}  // namespace orv::platform
