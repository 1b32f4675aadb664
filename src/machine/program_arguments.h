// A window program's command line: the machine options
// (machine/machine_options.h), --help (-h, -?, --help-all), --version and the program's
// own options, each "--name VALUE" or "--name=VALUE". The command line
// `orventa` takes the same machine options through its own parser, beside
// its subcommands.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_options.h"

namespace orv::machine {

// An option of one program alone, with a value or (value "") a flag.
struct OwnOption {
  std::string_view name;   // "--screenshot"
  std::string_view value;  // "FILE"; "" for a flag, which takes none
  std::string_view help;
  bool hidden = false;  // not listed by --help
};

struct ProgramArguments {
  MachineArguments machine;
  // What they mean (ReadProgramArguments only).
  MachineOptions options;
  bool help = false;
  bool version = false;
  // The program's own options given, by name (the last value of each; ""
  // for a flag).
  std::map<std::string, std::string, std::less<>> own;
};

// Splits `arguments` (without the program's name). nullopt with the reason
// in *error for an argument that is no option here and for an option
// without its value.
std::optional<ProgramArguments> ParseProgramArguments(const std::vector<std::string>& arguments,
                                                      std::span<const OwnOption> own,
                                                      std::string* error);

// Splits `arguments` and, unless --help or --version asks only for a text,
// reads the machine options against `context` (for a program, this user's
// ports.conf: UserMachineContext()), with the windows' way of mapping a COM
// name (Port > Devices...) for the reasons of a missing device. nullopt with the reason in *error
// as ParseProgramArguments and ReadMachineOptions give it.
std::optional<ProgramArguments> ReadProgramArguments(const std::vector<std::string>& arguments,
                                                     std::span<const OwnOption> own,
                                                     const MachineContext& context,
                                                     std::string* error);

// The context of a program's run: this user's ports.conf as the system
// places it, the emulator on COM1 unless --simulate names a port.
MachineContext UserMachineContext();

// The --help text: "Usage: PROGRAM [options]", the description, then every
// option with its value and help, then which port a --simulate start selects.
std::string ProgramHelp(std::string_view program, std::string_view description,
                        std::span<const OwnOption> own);

}  // namespace orv::machine
