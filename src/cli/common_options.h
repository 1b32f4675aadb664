// The options every command takes.
#pragma once

#include <string>

#include "machine/machine_options.h"

namespace orv::cli {

struct CommonOptions {
  // "COM1".."COM8" for this run only; empty: the setup file's port.
  std::string port;
  // Answer OK/Cancel questions with OK.
  bool yes = false;
  // The options that choose the machine, as given and as read
  // (machine/machine_options.h).
  machine::MachineArguments given;
  machine::MachineOptions machine;
};

}  // namespace orv::cli
