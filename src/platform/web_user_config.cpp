#include <cstdlib>

#include "platform/port_config.h"

namespace orv::platform {

// In the browser HOME is the page's own folder, which the page keeps in
// the browser's storage.
std::string UserPortConfigPath() {
  return PortConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace orv::platform
