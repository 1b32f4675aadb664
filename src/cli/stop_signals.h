// SIGINT and SIGTERM during a run: the first asks the running command to stop
// at its next safe point, a second one to stop at once.
#pragma once

namespace orv::cli {

struct SignalsSeen {
  int count = 0;
  int first = 0;  // the number of the first signal; 0 before any
};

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
