/*
 * Builds the text a user reads when a COM name's device is missing: the hint's placeholder gives
 * way to the real name, and the wording depends on whether the user had mapped that name.
 */
#include "platform/port_mapping_hint.h"

namespace orv::platform {
namespace {

std::string HowFor(const PortMappingHint& hint, const std::string& com_name) {
  std::string how = hint.how;
  for (std::size_t at = how.find("COMn"); at != std::string::npos; at = how.find("COMn", at)) {
    how.replace(at, 4, com_name);
    // Resumes after the inserted name, so replaced text is not searched again.
    at += com_name.size();
  }
  return how;
}

}  // namespace

PortMappingHint WindowPortMappingHint() {
  return {"choose it for COMn in Port > Devices..."};
}

std::string ExplainMissingDevice(const std::string& path, const std::string& com_name, bool mapped,
                                 const PortMappingHint& hint, const std::string& cable) {
  if (mapped) {
    return com_name + " is mapped to " + path + "; if the cable is another device now, " +
           HowFor(hint, com_name) + ".";
  }
  return "A USB serial cable is " + cable + ": " + HowFor(hint, com_name) + ".";
}

}  // namespace orv::platform
