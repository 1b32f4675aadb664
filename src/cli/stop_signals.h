// SIGINT and SIGTERM during a run: the first asks the running command to stop
// at its next safe point, a second one to stop at once (platform/
// stop_handlers.h: what the handlers do to a blocked call and after a
// second signal).
#pragma once

#include "platform/stop_handlers.h"

namespace orv::cli {

using platform::SignalsSeen;

// Where a run learns of the signals: the process's handlers, or a test's
// script.
class StopSignals {
 public:
  virtual ~StopSignals() = default;
  virtual SignalsSeen Seen() const = 0;
};

// Installs the handlers for SIGINT and SIGTERM and gives what they saw.
const StopSignals& InstallStopSignals();

// The exit code of a run ended by `signal`: 128 + its number (130, 143).
int ExitCodeForSignal(int signal);

}  // namespace orv::cli
