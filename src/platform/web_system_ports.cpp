#include "platform/port_config.h"
#include "platform/system_ports.h"
#include "platform/web_serial_port.h"

namespace orv::platform {

// The browser's serial ports are those the user granted the page, mapped
// to COM names by `devices` and, as it stands at each open, the user's
// ports.conf. A granted port is never a missing device path: no hint.
std::unique_ptr<SerialPorts> OpenSystemSerialPorts(std::map<std::string, std::string> devices,
                                                   PortMappingHint /*hint*/) {
  return std::make_unique<WebSerialPorts>(UserPortConfigPath(), std::move(devices));
}

// No parallel port can be reached from a browser.
std::unique_ptr<PortIo> OpenSystemPortIo() {
  return nullptr;
}

}  // namespace orv::platform
