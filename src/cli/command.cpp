/*
 * Holds what a command needs while it runs: the machine and the session on it, both made when
 * first asked for. It also turns stop signals and the emulator's outcome into the exit code, and
 * lists the subcommands.
 */
#include "cli/command.h"

#include <optional>
#include <ostream>

#include "cli/exit_codes.h"
#include "cli/run_stop.h"

namespace orv::cli {

Session* Context::OpenSession(int* exit_code) {
  if (session_) return session_.get();
  // A platform supplied by the environment takes precedence over the machine options.
  machine_ = env_.platform != nullptr ? machine::GivenMachine(*env_.platform)
                                      : machine::MakeMachine(options_.machine);
  session_ = std::make_unique<Session>(env_, options_, machine_->platform());
  if (!session_->Open()) {
    *exit_code = kExitFailed;
    return nullptr;
  }
  return session_.get();
}

int Context::ReportEmulatedTime(int exit_code) {
  // The session works on the machine's platform, so it goes first, before the machine is reported
  // on.
  session_.reset();
  if (!machine_) return exit_code;
  env_.err << machine::EmulatorReport("orventa", *machine_);
  return machine::ExitCodeAfterRun(*machine_, exit_code);
}

int Context::Finish(std::string_view command, int exit_code, bool stopped_at_once) {
  // Without a session, a successful command keeps its code even if a stop was asked.
  if (!session_)
    return exit_code != kExitOk ? StoppedBeforeStart(env_, command, exit_code) : exit_code;
  if (!(stopped_at_once || session_->StopAsked())) return exit_code;
  return session_->EndStopped(stopped_at_once);
}

// Returns exit_code unchanged when no stop was asked; otherwise the signal decides the code.
int StoppedBeforeStart(Environment& env, std::string_view command, int exit_code) {
  RunStop stop(env.stop_signals);
  if (!stop.asked()) return exit_code;
  stop.StepNotRun(command);
  env.err << stop.Account(false) << '\n' << std::flush;
  return ExitCodeForSignal(stop.signal());
}

std::vector<std::unique_ptr<Command>> AllCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(MakeReadCommand());
  commands.push_back(MakeWriteCommand());
  commands.push_back(MakeUpdateCommand());
  commands.push_back(MakeInfoCommand());
  commands.push_back(MakeCalibrateCommand());
  commands.push_back(MakeLockCommand());
  commands.push_back(MakeLogCommand());
  commands.push_back(MakeRpmCommand());
  commands.push_back(MakePackCommand());
  commands.push_back(MakePortsCommand());
  return commands;
}

}  // namespace orv::cli
