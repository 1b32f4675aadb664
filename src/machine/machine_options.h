// The options every program takes that choose the machine it talks to and
// how: the COM-name mapping (ports.conf, then --port-device), the emulator
// (--simulate with its cable and clock), how serial lines are driven and the
// start directory. Each program splits its command line in its own way (the
// command line with its subcommands, the window programs through
// machine/program_arguments.h); what the values mean, and every check of
// them, is ReadMachineOptions, the same in all of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/line_options.h"
#include "platform/ftdi_chip.h"
#include "platform/port_mapping_hint.h"
#include "sim/controller.h"
#include "sim/simulated_adapter.h"

namespace orv::machine {

enum class ValueKind {
  kOne,         // --name VALUE, once
  kRepeatable,  // --name VALUE, any number of times
  kOptional,    // --name, or --name VALUE
};

// One option as the programs take it and show it in --help.
struct OptionInfo {
  std::string_view name;   // "--port-device"
  std::string_view value;  // "COMn=DEVICE"
  std::string_view help;
  ValueKind kind = ValueKind::kOne;
};

// Every machine option, in the order --help lists them.
std::span<const OptionInfo> MachineOptionList();

// The values as given on the command line.
struct MachineArguments {
  std::vector<std::string> port_devices;
  bool simulate = false;       // --simulate, with or without a value
  std::string simulate_value;  // "" without one
  std::string simulate_adapter;
  std::string simulate_clock;
  std::string simulate_decoder_timeout_ms;
  std::string line_backend;
  std::string status_settle_us;
  std::string start_directory;

  // The text of a kOne option of MachineOptionList() by its name; nullptr
  // for any other name.
  std::string* One(std::string_view name);
};

// What the values mean.
struct MachineOptions {
  // COM names mapped to device paths and to FTDI chips, ports.conf's lines
  // first, then --port-device's (the last mapping of a name holds).
  std::map<std::string, std::string> devices;
  std::map<std::string, platform::FtdiSelector> ftdi_ports;
  // The mapping file read, which the Devices dialog saves; "" for none.
  std::string ports_config;
  // The emulator on `simulate_port`, with `simulated_model` (nullopt: the
  // ready controller), its cable and its time base.
  bool simulate = false;
  std::string simulate_port;
  std::optional<sim::ControllerModel> simulated_model;
  sim::SimulatedAdapter simulated_adapter;
  sim::SimulatedClock simulated_clock = sim::SimulatedClock::kSystem;
  link::LineOptions line_options;
  // Absolute; "" for the working directory.
  std::string start_directory;
  // How the program maps a COM name, for the reason a missing device gives
  // (the command line's --port-device; the windows' Devices dialog).
  platform::PortMappingHint port_mapping_hint;
};

// Where the values are read against.
struct MachineContext {
  // The user's ports.conf; "" reads none.
  std::string ports_config;
  // The port of a --simulate that names none.
  std::string simulate_port = "COM1";
};

// Reads `given` into *options: ports.conf, then each --port-device; the
// --simulate value (a COM name from COM1 to COM8 with an optional "=FILE",
// a controller file, "default" or none) and its controller file; the
// cable, the clock, the emulated controller's decoder time-out (which need
// --simulate), the line mode, the settle time
// and the start directory (which must exist). "" when they can be used,
// else the reason in one line, naming the option or the file; *options is
// then incomplete.
std::string ReadMachineOptions(const MachineArguments& given, const MachineContext& context,
                               MachineOptions* options);

}  // namespace orv::machine
