#include <filesystem>

#include "platform/com_mapping.h"
#include "platform/ports_class.h"

namespace orv::platform {

// A COM name of any number, or a path from a root: the device namespace
// ("\\.\COM12") or any other absolute path.
bool NamesDevice(std::string_view device) {
  if (!ComNameOfDevice(device).empty()) return true;
  if (device.empty()) return false;
  return device.front() == '\\' || device.front() == '/' ||
         std::filesystem::path(device).is_absolute();
}

std::string_view DeviceRule() {
  return "a COM name (COM12) or an absolute path (\\\\.\\COM12)";
}

}  // namespace orv::platform
