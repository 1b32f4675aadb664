/*
 * Runs one subcommand from the arguments to an exit code. The parser fills CommonOptions and the
 * subcommands' own options, then the common options and the chosen command are checked, and only
 * then does the command run with a Context. Help, version and faulty arguments end the run before
 * that. Afterwards Context::Finish accounts for a stop request, and ReportEmulatedTime settles the
 * final exit code.
 */
#include "cli/cli.h"

#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "link/stop_request.h"
#include "machine/machine_options.h"
#include "resources/version.h"

namespace orv::cli {
namespace {

constexpr const char* kDescription =
    "ORVENTA PC-Setup on the command line: the main window's commands, run as a user "
    "would run them in the window.";

// The parser keeps references to the fields of options and writes to them during parse, so options
// must outlive the parser's use.
void AddCommonOptions(CLI::App& app, CommonOptions& options) {
  app.add_option("--port", options.port, "COM1..COM8 for this run (default: the setup file's)")
      ->check(CLI::IsMember({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
  machine::MachineArguments& given = options.given;
  for (const machine::OptionInfo& option : machine::MachineOptionList()) {
    const std::string name(option.name);
    const std::string help(option.help);
    switch (option.kind) {
      case machine::ValueKind::kRepeatable:
        // Takes one value per occurrence; otherwise the option would also swallow the words after
        // it, such as the subcommand's name.
        app.add_option(name, given.port_devices, help)->allow_extra_args(false);
        break;
      case machine::ValueKind::kOptional:
        // The value may be left out, so an empty simulate_value does not show whether the option
        // was given. CheckCommonOptions counts occurrences for that.
        app.add_option(name, given.simulate_value, help)->expected(0, 1);
        break;
      case machine::ValueKind::kOne:
        app.add_option(name, *given.One(option.name), help);
        break;
    }
  }
  app.add_flag("--yes,-y", options.yes, "Answer OK/Cancel questions with OK");
}

// The common options' values together; "" when they can be run.
std::string CheckCommonOptions(CLI::App& app, CommonOptions& options, const Environment& env) {
  options.given.simulate = app.get_option("--simulate")->count() > 0;
  // A run talks to the emulator alone: a mapping would go unused.
  if (options.given.simulate && !options.given.port_devices.empty()) {
    return "--simulate and --port-device exclude each other";
  }
  machine::MachineContext context;
  context.ports_config = env.ports_config;
  // Hands the --port name to the machine options as the emulator's port.
  if (!options.port.empty()) context.simulate_port = options.port;
  if (std::string problem = machine::ReadMachineOptions(options.given, context, &options.machine);
      !problem.empty()) {
    return problem;
  }
  // Naming the same port twice is fine; --simulate COM2 with --port COM1 is refused.
  if (options.machine.simulate && !options.port.empty() &&
      options.machine.simulate_port != options.port) {
    return "--simulate " + options.machine.simulate_port + " and --port " + options.port +
           " name two ports";
  }
  return {};
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Environment& env) {
  CLI::App app(kDescription, "orventa");
  // Paths may start with '/' on Windows too: never read one as an option.
  app.allow_windows_style_options(false);
  // Lets common options stand after the subcommand as well, as in "read --yes".
  app.fallthrough();
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       std::string("orventa ") + res::kProgramVersion + '\n' + res::kLicenceNotice,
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

  // Holds pointers into args, which stays unchanged while the parser reads them.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // Help and version requests arrive as exceptions derived from ParseError, so their handlers must
  // come before the general one, or they would end as usage errors.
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
  // With exactly one subcommand required, at most one entry here was parsed.
  for (const auto& [sub, candidate] : chosen) {
    if (sub->parsed()) command = candidate;
  }
  std::string problem = CheckCommonOptions(app, options, env);
  if (problem.empty() && command != nullptr) problem = command->Check();
  if (!problem.empty()) {
    // A signal cut the open or read of a file the options name.
    const std::string_view name = command != nullptr ? command->name() : "orventa";
    // kExitUsage goes in as the fallback, so getting it back means no stop was asked and the
    // problem itself is reported.
    if (const int stopped = StoppedBeforeStart(env, name, kExitUsage); stopped != kExitUsage) {
      return stopped;
    }
    env.err << "orventa: " << problem << '\n';
    return kExitUsage;
  }
  if (command == nullptr) return kExitUsage;

  Context context(env, options);
  bool stopped_at_once = false;
  // Stands when StoppedNow leaves Run before it can return a code.
  int exit_code = kExitFailed;
  try {
    exit_code = command->Run(context);
  } catch (const link::StoppedNow&) {
    stopped_at_once = true;
  }
  // Finish needs the session, which ReportEmulatedTime destroys, so this order must stay.
  exit_code = context.Finish(command->name(), exit_code, stopped_at_once);
  return context.ReportEmulatedTime(exit_code);
}

}  // namespace orv::cli
