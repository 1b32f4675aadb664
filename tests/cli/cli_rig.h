// Runs the command line in the test process: its entry function with string
// streams, on an emulated controller on the virtual clock, in a fresh start
// directory whose setup file names the adapter's port.
#pragma once

#include <string>
#include <vector>

#include "cli/stop_signals.h"
#include "link/link.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"

namespace orv::testing {

struct CliResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct CliRun {
  std::vector<std::string> args;              // after the program's name
  std::string input;                          // what the user types
  bool terminal = false;                      // standard input and error are terminals
  const cli::StopSignals* signals = nullptr;  // none: no signal comes
};

class CliRig {
 public:
  // The emulated adapter sits on `adapter_port`; `setup_port` "" writes no
  // setup file.
  explicit CliRig(sim::ControllerModel model = sim::DefaultControllerModel(),
                  std::string setup_port = "COM1", const std::string& adapter_port = "COM1",
                  sim::SimulatedAdapter adapter = {});
  // Fails the test when the controller's timing was broken.
  ~CliRig();
  CliRig(const CliRig&) = delete;
  CliRig& operator=(const CliRig&) = delete;

  // One run of the program; --start-directory is the rig's directory.
  CliResult Run(const CliRun& run);
  CliResult Run(std::vector<std::string> args) { return Run(CliRun{std::move(args), "", false}); }

  // Writes a file into the start directory and gives its path.
  std::string WriteFile(const std::string& name, const std::string& content) const;
  std::string SetupFileBytes() const { return ReadBytes(dir_.File("dediriv.cfg")); }

  sim::Controller& controller() { return machine_.controller(); }
  sim::SimulatedMachine& machine() { return machine_; }
  sim::SerialAdapter& adapter() { return machine_.serial_adapter(); }
  sim::VirtualClock& clock() { return *machine_.virtual_clock(); }
  // How every later run makes the serial port's line backend.
  void SetLineBackendFactory(link::Link::PortBackendFactory factory) {
    factory_ = std::move(factory);
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  sim::SimulatedMachine machine_;
  link::Link::PortBackendFactory factory_;
};

}  // namespace orv::testing
