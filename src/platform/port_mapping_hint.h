// What a user reads when the device of a COM name is not there, with how
// this program names another device for it: the window programs through
// their Port > Devices... dialog, the command line through --port-device.
#pragma once

#include <string>

namespace orv::platform {

struct PortMappingHint {
  // How to give a COM name a device, "COMn" standing for the name.
  std::string how = "give it with --port-device COMn=DEVICE (or in ports.conf)";
};

// The window programs' way.
PortMappingHint WindowPortMappingHint();

// `path`, the device `com_name` opens, is not there. `mapped`: the user
// mapped the name to it (the cable may be unplugged); else it is the
// name's standard port, which this computer lacks: the user learns what a
// USB serial cable is on this system (`cable`, "a /dev/ttyUSB or
// /dev/ttyACM device") and how to map the name to it.
std::string ExplainMissingDevice(const std::string& path, const std::string& com_name, bool mapped,
                                 const PortMappingHint& hint, const std::string& cable);

}  // namespace orv::platform
