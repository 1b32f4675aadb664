#include "cli/cli.h"

#include <filesystem>
#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/link_options.h"
#include "link/stop_request.h"
#include "platform/com_mapping.h"
#include "platform/ftdi_ports.h"
#include "platform/port_config.h"
#include "resources/version.h"
#include "sim/controller_file.h"
#include "sim/simulate_option.h"

namespace orv::cli {
namespace {

constexpr const char* kDescription =
    "ORVENTA PC-Setup on the command line: the main window's commands, run as a user "
    "would run them in the window.";

void AddCommonOptions(CLI::App& app, CommonOptions& options) {
  app.add_option("--port", options.port, "COM1..COM8 for this run (default: the setup file's)")
      ->check(CLI::IsMember({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
  app.add_option("--port-device", options.port_devices,
                 "COMn=/dev/PATH, COMn=ftdi or COMn=ftdi:SERIAL: the device a COM name "
                 "opens (repeatable)")
      ->allow_extra_args(false);
  app.add_option("--simulate", options.simulate_file,
                 "Talk to the emulator: a controller file, 'default', or COMn[=FILE] to put it "
                 "on COMn")
      ->expected(0, 1);
  app.add_option("--start-directory", options.start_directory,
                 "Where dediriv.cfg lives (default: the working directory)");
  app.add_flag("--yes,-y", options.yes, "Answer OK/Cancel questions with OK");
  AddLinkOptions(app, options);
}

// The common options' values together; "" when they can be run.
std::string CheckCommonOptions(CLI::App& app, CommonOptions& options, const Environment& env) {
  options.simulate = app.get_option("--simulate")->count() > 0;
  if (options.simulate && !options.port_devices.empty()) {
    return "--simulate and --port-device exclude each other";
  }
  if (options.simulate && !options.simulate_file.empty()) {
    std::string reason;
    const std::optional<sim::SimulateChoice> choice =
        sim::ParseSimulateOption(options.simulate_file, &reason);
    if (!choice) return "--simulate: " + reason;
    options.simulate_port = choice->com_name;
    options.simulate_file = choice->controller_file;
    if (!options.port.empty() && !options.simulate_port.empty() &&
        options.port != options.simulate_port) {
      return "--simulate " + options.simulate_port + " and --port " + options.port +
             " name two ports";
    }
  }
  if (options.simulate && !options.simulate_file.empty() &&
      options.simulate_file != kDefaultSimulation) {
    std::string reason;
    options.simulated_model = sim::LoadControllerFile(options.simulate_file, &reason);
    if (!options.simulated_model) return "--simulate " + options.simulate_file + ": " + reason;
  }
  // ports.conf first: --port-device overrides it for this run.
  if (!env.ports_config.empty()) {
    std::string error;
    if (!platform::ApplyPortConfig(env.ports_config, &options.devices, &options.ftdi_ports,
                                   &error)) {
      return error;
    }
  }
  for (const std::string& mapping : options.port_devices) {
    std::string error;
    if (!platform::ParsePortDevice(mapping, &options.devices, &options.ftdi_ports, &error)) {
      return "--port-device: " + error;
    }
  }
  if (std::string problem = CheckLinkOptions(options); !problem.empty()) return problem;
  if (!options.start_directory.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(options.start_directory, error)) {
      return "--start-directory: " + options.start_directory + " is no directory";
    }
    // Absolute, so that a command that changes the working directory still
    // finds the setup file.
    const std::filesystem::path absolute =
        std::filesystem::absolute(options.start_directory, error);
    if (!error) options.start_directory = absolute.string();
  }
  return {};
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Environment& env) {
  CLI::App app(kDescription, "orventa");
  // Paths may start with '/' on Windows too: never read one as an option.
  app.allow_windows_style_options(false);
  app.fallthrough();
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("orventa ") + res::kProgramVersion,
                       "Print the program's version and end");
  CommonOptions options;
  AddCommonOptions(app, options);

  std::vector<std::unique_ptr<Command>> commands = AllCommands();
  std::vector<std::pair<CLI::App*, Command*>> chosen;
  for (const std::unique_ptr<Command>& command : commands) {
    CLI::App* sub = app.add_subcommand(command->name(), command->summary());
    command->AddOptions(*sub);
    chosen.emplace_back(sub, command.get());
  }

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    env.out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    env.out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion& version) {
    env.out << version.what() << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    env.err << "orventa: " << error.what() << '\n';
    env.err << "Run with --help for more information.\n";
    return kExitUsage;
  }

  Command* command = nullptr;
  for (const auto& [sub, candidate] : chosen) {
    if (sub->parsed()) command = candidate;
  }
  std::string problem = CheckCommonOptions(app, options, env);
  if (problem.empty() && command != nullptr) problem = command->Check();
  if (!problem.empty()) {
    env.err << "orventa: " << problem << '\n';
    return kExitUsage;
  }
  if (command == nullptr) return kExitUsage;

  Context context(env, options);
  bool stopped_at_once = false;
  int exit_code = kExitFailed;
  try {
    exit_code = command->Run(context);
  } catch (const link::StoppedNow&) {
    stopped_at_once = true;
  }
  exit_code = context.Finish(exit_code, stopped_at_once);
  context.ReportEmulatedTime();
  return exit_code;
}

}  // namespace orv::cli
