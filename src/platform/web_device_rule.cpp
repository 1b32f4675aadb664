#include "platform/com_mapping.h"

namespace orv::platform {

// The ports the user granted the page are named like absolute paths
// ("/web-serial/1a86:7523"), and so is any other device a mapping names.
bool NamesDevice(std::string_view device) {
  return !device.empty() && device.front() == '/';
}

std::string_view DeviceRule() {
  return "a granted port (/web-serial/VVVV:PPPP) or an absolute path";
}

}  // namespace orv::platform
