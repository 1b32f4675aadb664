/*
 * Runs the program's entry function against one emulated machine and collects its exit code and
 * output. The machine, the directory and the backend factory belong to the rig, not to a run, so a
 * second run finds what the first one left. The timing check comes last, on destruction.
 */
#include "cli/cli_rig.h"

#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "support/timing_kept.h"

namespace orv::testing {

CliRig::CliRig(sim::ControllerModel model, std::string setup_port, const std::string& adapter_port,
               sim::SimulatedAdapter adapter)
    : machine_(std::move(model), sim::TimeBase::kVirtual, adapter_port) {
  machine_.UseAdapter(adapter);
  if (!setup_port.empty()) WriteBytes(dir_.File("dediriv.cfg"), setup_port);
}

CliRig::~CliRig() {
  ExpectTimingKept(controller());
}

CliResult CliRig::Run(const CliRun& run) {
  std::istringstream in(run.input);
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  env.in_is_terminal = run.terminal;
  env.err_is_terminal = run.terminal;
  env.platform = &machine_.platform();
  env.line_backend_factory = factory_;
  env.stop_signals = run.signals;
  std::vector<std::string> args = {"orventa", "--start-directory", dir_.path()};
  // The caller's arguments follow the rig's, so a test can give --start-directory again after the
  // rig's own.
  args.insert(args.end(), run.args.begin(), run.args.end());
  CliResult result;
  result.exit_code = cli::RunCommandLine(args, env);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::string CliRig::WriteFile(const std::string& name, const std::string& content) const {
  WriteBytes(dir_.File(name), content);
  return dir_.File(name);
}

}  // namespace orv::testing
