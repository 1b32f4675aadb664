/*
 * Returns the exception instead of throwing it, so the throw stays visible at each call site.
 */
#include "link/link_unstable.h"

namespace orv::link {

LinkUnstable Unstable(const LinkState& state, std::string_view why) {
  LinkUnstable unstable;
  unstable.reason = "the link to the controller is too slow or unstable on " + state.port_name +
                    ": " + std::string(why);
  return unstable;
}

}  // namespace orv::link
