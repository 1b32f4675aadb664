/*
 * Hands the signals recorded by the platform's handlers to the commands and turns a signal number
 * into an exit code.
 */
#include "cli/stop_signals.h"

#include "platform/stop_handlers.h"

namespace orv::cli {
namespace {

class ProcessSignals final : public StopSignals {
 public:
  SignalsSeen Seen() const override { return platform::StopSignalsSeen(); }
};

}  // namespace

const StopSignals& InstallStopSignals() {
  // Static, so that the returned reference outlives the call.
  static const ProcessSignals process_signals;
  platform::InstallStopHandlers();
  return process_signals;
}

int ExitCodeForSignal(int signal) {
  return 128 + signal;
}

}  // namespace orv::cli
