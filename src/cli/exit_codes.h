// The command line's exit codes; when each is given is decided in
// cli/outcome.h.
#pragma once

namespace orv::cli {

inline constexpr int kExitOk = 0;
// The window refused the command or it failed; its messages are on stderr.
inline constexpr int kExitFailed = 1;
// Bad usage or bad input; nothing was sent to the controller.
inline constexpr int kExitUsage = 2;

}  // namespace orv::cli
