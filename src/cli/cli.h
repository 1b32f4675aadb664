// The command line's entry: parses the arguments, checks every option
// before anything touches a port, and runs the subcommand on the window
// session. Returns the exit code (cli/exit_codes.h).
#pragma once

#include <string>
#include <vector>

#include "cli/environment.h"

namespace orv::cli {

// `args` as main() gets them, the program's name first.
int RunCommandLine(const std::vector<std::string>& args, Environment& env);

}  // namespace orv::cli
