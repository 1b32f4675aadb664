/*
 * Accepts a device text only if it starts with a slash.
 */
#include "platform/com_mapping.h"

namespace orv::platform {

bool NamesDevice(std::string_view device) {
  return !device.empty() && device.front() == '/';
}

std::string_view DeviceRule() {
  return "an absolute path";
}

}  // namespace orv::platform
