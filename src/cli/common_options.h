// The options every command takes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ftdi_chip.h"
#include "sim/controller.h"

namespace orv::cli {

inline constexpr const char* kDefaultSimulation = "default";

struct CommonOptions {
  // "COM1".."COM8" for this run only; empty: the setup file's port.
  std::string port;
  // As given, "COMn=PATH" or "COMn=ftdi[:SERIAL]"; `devices` and
  // `ftdi_ports` hold them parsed.
  std::vector<std::string> port_devices;
  std::map<std::string, std::string> devices;
  std::map<std::string, platform::FtdiSelector> ftdi_ports;
  // Run against the emulator; `simulate_file` empty or "default" for the
  // built-in controller. --simulate COMn[=FILE] puts it on `simulate_port`
  // and leaves FILE in `simulate_file`.
  bool simulate = false;
  std::string simulate_file;
  std::string simulate_port;
  // The controller `simulate_file` describes, loaded by the option checks.
  std::optional<sim::ControllerModel> simulated_model;
  // Where dediriv.cfg lives; empty: the working directory.
  std::string start_directory;
  // Answer OK/Cancel questions with OK.
  bool yes = false;
};

}  // namespace orv::cli
