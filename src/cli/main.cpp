// orventa: the command-line program. Only parses and dispatches; the
// commands live in the orventa_cli library.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/stop_signals.h"
#include "platform/console.h"
#include "platform/port_config.h"

int main(int argc, char** argv) {
  // Arguments and output are UTF-8 (on Windows by the program's code page).
  const orv::platform::Utf8Console console;
  std::vector<std::string> args(argv, argv + argc);
  orv::cli::Environment env{std::cin, std::cout, std::cerr};
  env.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
  env.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
  env.ports_config = orv::platform::UserPortConfigPath();
  env.stop_signals = &orv::cli::InstallStopSignals();
  return orv::cli::RunCommandLine(args, env);
}
