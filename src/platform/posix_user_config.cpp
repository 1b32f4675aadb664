/*
 * Feeds the two environment values to PortConfigPath; getenv yields nullptr for an unset one.
 */
#include <cstdlib>

#include "platform/port_config.h"

namespace orv::platform {

std::string UserPortConfigPath() {
  return PortConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace orv::platform
