// A subcommand of the command line: its options, the checks of their values
// before anything touches a port, and its run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/common_options.h"
#include "cli/environment.h"
#include "cli/session.h"
#include "machine/machine.h"

namespace CLI {
class App;
}

namespace orv::cli {

// What a running command reaches: the environment, the common options and,
// on first need, the window session on the machine.
class Context {
 public:
  Context(Environment& env, const CommonOptions& options) : env_(env), options_(options) {}

  Environment& env() { return env_; }
  const CommonOptions& options() const { return options_; }

  // Opens the main window on the machine and chooses the run's port.
  // nullptr when that failed, with the reason printed and *exit_code set.
  Session* OpenSession(int* exit_code);
  // Ends the session; on an emulator on virtual time prints the emulated
  // time and, when the controller was given less time than it needs, its
  // verdict, which fails a run that had succeeded. Returns the exit code.
  int ReportEmulatedTime(int exit_code);
  // The exit code of a run of `command` that ended with `exit_code`: the
  // signal's when one came, after the stop's account (see
  // Session::EndStopped; a failed run without a session did nothing).
  int Finish(std::string_view command, int exit_code, bool stopped_at_once);

 private:
  Environment& env_;
  const CommonOptions& options_;
  std::unique_ptr<machine::Machine> machine_;
  std::unique_ptr<Session> session_;  // after machine_: ends before it
};

// A run that a signal stopped before any session opened (while the files it
// was given were opened or read): prints "orventa: stopped by SIGINT. Done:
// nothing. Not done: COMMAND." and gives 130 or 143; without a signal it
// gives `exit_code`.
int StoppedBeforeStart(Environment& env, std::string_view command, int exit_code);

class Command {
 public:
  virtual ~Command() = default;
  virtual const char* name() const = 0;
  virtual const char* summary() const = 0;
  virtual void AddOptions(CLI::App& command) = 0;
  // "" when the options can be run; else the reason, for exit code 2.
  virtual std::string Check() { return {}; }
  virtual int Run(Context& context) = 0;
};

// Every subcommand, in the order the help lists them. A command that needs
// no controller (such as packing update files) simply never opens a session.
std::vector<std::unique_ptr<Command>> AllCommands();

std::unique_ptr<Command> MakeReadCommand();
std::unique_ptr<Command> MakeWriteCommand();
std::unique_ptr<Command> MakeUpdateCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeCalibrateCommand();
std::unique_ptr<Command> MakeLockCommand();
std::unique_ptr<Command> MakeLogCommand();
std::unique_ptr<Command> MakeRpmCommand();
std::unique_ptr<Command> MakePackCommand();
std::unique_ptr<Command> MakePortsCommand();

}  // namespace orv::cli
