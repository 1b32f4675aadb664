// The machine's own ports, as the system this program is built for offers
// them (the build picks the backend files: POSIX termios and Linux ppdev,
// or Win32).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/port_io.h"
#include "platform/port_mapping_hint.h"
#include "platform/serial_port.h"

namespace orv::platform {

// The serial ports by COM name; `devices` maps COM names to other devices.
// A device that is not there is explained with `hint`, this program's way to
// map a COM name.
std::unique_ptr<SerialPorts> OpenSystemSerialPorts(std::map<std::string, std::string> devices,
                                                   PortMappingHint hint = {});
// The parallel port driver, or nullptr where no parallel port can be reached.
std::unique_ptr<PortIo> OpenSystemPortIo();

}  // namespace orv::platform
