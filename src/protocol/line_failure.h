// A command whose line call fails stops at once.
//
// A line call fails when the device behind the port is gone or a transfer
// to it failed (link::LineFailed, see link/line_backend.h). Nothing the
// command read or wrote after that point exists, so it stops where it is:
// every window command runs inside RunStoppingOnLineFailure.
#pragma once

#include <functional>

#include "link/link.h"
#include "shell/shell.h"

namespace orv::protocol {

// What the user is told, with the reason as its detail.
inline constexpr const char* kLineFailedText = "no connection!";

// Runs `command`. When a line call inside it fails: closes the port (the
// next command opens it anew), marks the command as cut off (the next
// handshake restarts the controller first, as after a drop-out), blanks the
// StatusField of the CurrentWindow and shows kLineFailedText with the
// reason as its detail in an "Error" box. Returns false then, else true.
bool RunStoppingOnLineFailure(link::Link& link, shell::Shell& shell,
                              const std::function<void()>& command);

}  // namespace orv::protocol
