// The options every command takes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/line_options.h"
#include "platform/ftdi_chip.h"
#include "sim/controller.h"
#include "sim/simulated_adapter.h"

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
  // How serial lines are driven: --line-backend, --status-settle-us.
  std::string line_backend;
  std::optional<std::uint32_t> status_settle_us;
  link::LineOptions line_options;
  // With --simulate: the emulated cable and the emulator's time base
  // (--simulate-adapter, --simulate-clock), as given and parsed.
  std::string simulate_adapter;
  std::string simulate_clock;
  sim::SimulatedAdapter simulated_adapter;
  sim::SimulatedClock simulated_clock = sim::SimulatedClock::kSystem;
};

}  // namespace orv::cli
