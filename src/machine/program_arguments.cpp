/*
 * Turns a window program's argument list into machine options, own options and the help and
 * version flags, and builds the matching --help text. ReadProgramArguments works in two stages:
 * ParseProgramArguments only separates names from values, then ReadMachineOptions judges what the
 * machine values mean. The parser and ProgramHelp walk the same two option lists, so an entry
 * serves both.
 */
#include "machine/program_arguments.h"

#include <algorithm>

#include "platform/port_config.h"

namespace orv::machine {
namespace {

constexpr std::string_view kOptionStart = "-";
constexpr std::size_t kHelpColumn = 32;

struct Line {
  std::string left;
  std::string_view help;
};

// Compares whole arguments, so "--help=x" is not taken as a request for help.
bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all";
}

void AddLine(std::string* text, const Line& line) {
  std::string left = "  " + line.left;
  // At least two spaces stand before the help: a left part of 30 characters still shares its line,
  // one of 31 puts the help on the next line at the same column. The test also keeps the
  // subtraction from wrapping below zero.
  left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                         : "\n" + std::string(kHelpColumn, ' ');
  *text += left;
  *text += line.help;
  *text += '\n';
}

}  // namespace

std::optional<ProgramArguments> ParseProgramArguments(const std::vector<std::string>& arguments,
                                                      std::span<const OwnOption> own,
                                                      std::string* error) {
  ProgramArguments parsed;
  const std::span<const OptionInfo> machine = MachineOptionList();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Reading goes on after a help or version request, so "--help --bogus" still fails on the
    // second argument.
    if (IsHelp(argument)) {
      parsed.help = true;
      continue;
    }
    if (argument == "--version") {
      parsed.version = true;
      continue;
    }
    // Only the first '=' splits, so "--port-device=COM1=/dev/ttyUSB0" keeps "COM1=/dev/ttyUSB0" as
    // its value. Without one, the name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto known = std::find_if(machine.begin(), machine.end(),
                                    [&](const OptionInfo& option) { return option.name == name; });
    const auto mine = std::find_if(own.begin(), own.end(),
                                   [&](const OwnOption& option) { return option.name == name; });
    if (known == machine.end() && mine == own.end()) {
      *error = "unexpected argument '" + argument + "'";
      return std::nullopt;
    }
    if (mine != own.end() && mine->value.empty()) {
      if (equals != std::string::npos) {
        *error = name + " takes no value";
        return std::nullopt;
      }
      parsed.own[name] = std::string();
      continue;
    }
    const bool optional = known != machine.end() && known->kind == ValueKind::kOptional;
    std::string value;
    bool has_value = true;
    // An option that must have a value takes the next argument even when it starts with "-"; an
    // optional one leaves it to be read as an option. "--simulate --version" thus sets both flags
    // and no value.
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size() &&
               !(optional && arguments[i + 1].starts_with(kOptionStart))) {
      value = arguments[++i];
    } else if (optional) {
      has_value = false;
    } else {
      *error = name + " needs a value";
      return std::nullopt;
    }
    // Repeatable and optional machine options are stored by kind, not by name, so another option
    // of either kind would need a branch of its own. One() must know every kOne name in the list,
    // since its result is dereferenced directly.
    if (mine != own.end()) {
      parsed.own[name] = value;
    } else if (known->kind == ValueKind::kRepeatable) {
      parsed.machine.port_devices.push_back(value);
    } else if (optional) {
      parsed.machine.simulate = true;
      parsed.machine.simulate_value = has_value ? value : std::string();
    } else {
      *parsed.machine.One(name) = value;
    }
  }
  return parsed;
}

std::optional<ProgramArguments> ReadProgramArguments(const std::vector<std::string>& arguments,
                                                     std::span<const OwnOption> own,
                                                     const MachineContext& context,
                                                     std::string* error) {
  std::optional<ProgramArguments> parsed = ParseProgramArguments(arguments, own, error);
  // A help or version request returns before the machine values are read, so a wrong value cannot
  // block it; the options then keep their defaults.
  if (!parsed || parsed->help || parsed->version) return parsed;
  *error = ReadMachineOptions(parsed->machine, context, &parsed->options);
  if (!error->empty()) return std::nullopt;
  // A window maps a COM name through its Port > Devices... dialog.
  parsed->options.port_mapping_hint = platform::WindowPortMappingHint();
  return parsed;
}

MachineContext UserMachineContext() {
  MachineContext context;
  context.ports_config = platform::UserPortConfigPath();
  return context;
}

std::string ProgramHelp(std::string_view program, std::string_view description,
                        std::span<const OwnOption> own) {
  std::string text = "Usage: " + std::string(program) + " [options]\n";
  text += description;
  text += "\n\nOptions:\n";
  for (const OptionInfo& option : MachineOptionList()) {
    AddLine(&text, {std::string(option.name) + " " + std::string(option.value), option.help});
  }
  for (const OwnOption& option : own) {
    if (option.hidden) continue;
    const std::string value = option.value.empty() ? "" : " " + std::string(option.value);
    AddLine(&text, {std::string(option.name) + value, option.help});
  }
  AddLine(&text, {"--version", "Prints the program's version and ends"});
  AddLine(&text, {"-h, -?, --help, --help-all", "Prints these options and ends"});
  text +=
      "\nWith --simulate and no setup file the window selects the emulator's port;\n"
      "an existing dediriv.cfg keeps the port it names.\n";
  return text;
}

}  // namespace orv::machine
