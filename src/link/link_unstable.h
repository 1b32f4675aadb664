// A link whose line calls work but whose answers cannot be trusted: the
// cable's status reports did not show the controller's bit in time, or the
// bytes of one command came farther apart than the controller waits.
//
// It is a LineFailed (link/line_backend.h), so a command stops on it as on
// any failed line call; a protocol step that can be repeated safely (a cell
// read or write after a restart of the controller) catches it first.
#pragma once

#include <string>
#include <string_view>

#include "link/line_backend.h"
#include "link/link_state.h"

namespace orv::link {

struct LinkUnstable : LineFailed {};

// "the link to the controller is too slow or unstable on COM1: `why`".
LinkUnstable Unstable(const LinkState& state, std::string_view why);

}  // namespace orv::link
