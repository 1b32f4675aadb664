// A window program's command line split into the machine options, its own
// options, --help and --version.
#include "machine/program_arguments.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using machine::ProgramArguments;

// Feeds argument lists to ParseProgramArguments together with one program-owned option and checks
// the split or the error text. Described turns a parsed result into "name=value" lines, so each
// table row can state its whole outcome as plain strings. The failure test compares the complete
// message instead. The help test goes the other way round: it walks MachineOptionList and expects
// each name in the text ProgramHelp builds, while --screenshot, declared here, must stay out of
// it.
constexpr machine::OwnOption kOwn[] = {{"--screenshot", "FILE", "", true}};

struct Split {
  std::vector<std::string> args;
  // What the split must hold, as "name=value" lines in a fixed order.
  std::vector<std::string> expected;
};

// The order of the lines is fixed by this function, not by the command line: help, version,
// --simulate, port mappings, then the other machine options as MachineOptionList has them, then
// the program's own. That is why --status-settle-us comes last in its expected row though it was
// given first.
std::vector<std::string> Described(const ProgramArguments& parsed) {
  std::vector<std::string> lines;
  if (parsed.help) lines.push_back("help");
  if (parsed.version) lines.push_back("version");
  // A bare --simulate yields "--simulate=", which keeps "given without a value" apart from "not
  // given", where no line appears.
  if (parsed.machine.simulate) lines.push_back("--simulate=" + parsed.machine.simulate_value);
  for (const std::string& mapping : parsed.machine.port_devices)
    lines.push_back("--port-device=" + mapping);
  // One is called on a mutable copy, as parsed itself is const.
  machine::MachineArguments given = parsed.machine;
  for (const machine::OptionInfo& option : machine::MachineOptionList()) {
    const std::string* value = given.One(option.name);
    // Options that were not given produce no line. An option holding an empty value is dropped as
    // well, so a row cannot tell the two apart.
    if (value != nullptr && !value->empty()) {
      lines.push_back(std::string(option.name) + "=" + *value);
    }
  }
  for (const auto& [name, value] : parsed.own) lines.push_back(name + "=" + value);
  return lines;
}

TEST(ProgramArguments, SplitsBothSpellingsAndTheOptionalSimulateValue) {
  // A word after --simulate is its value unless it is an option: "--start-directory" is parsed on
  // its own. Repeating --port-device collects both mappings, whereas a repeated --line-backend
  // keeps the last value, "auto".
  const std::vector<Split> cases = {
      {{"--simulate"}, {"--simulate="}},
      {{"--simulate", "--start-directory", "/d"}, {"--simulate=", "--start-directory=/d"}},
      {{"--simulate", "COM3=my controller.json"}, {"--simulate=COM3=my controller.json"}},
      {{"--simulate=default", "--line-backend=lean-tty"},
       {"--simulate=default", "--line-backend=lean-tty"}},
      {{"--port-device", "COM1=/dev/ttyUSB0", "--port-device=COM2=ftdi:A5"},
       {"--port-device=COM1=/dev/ttyUSB0", "--port-device=COM2=ftdi:A5"}},
      {{"--status-settle-us", "250", "--simulate-adapter", "usb-serial:3", "--simulate-clock",
        "virtual"},
       {"--simulate-adapter=usb-serial:3", "--simulate-clock=virtual", "--status-settle-us=250"}},
      {{"--line-backend", "native", "--line-backend", "auto"}, {"--line-backend=auto"}},
      {{"--screenshot", "w.png", "--version"}, {"version", "--screenshot=w.png"}},
      {{"-?"}, {"help"}},
      {{"-h"}, {"help"}},
      {{"--help-all"}, {"help"}},
  };
  for (const Split& split : cases) {
    SCOPED_TRACE(::testing::PrintToString(split.args));
    std::string error;
    const std::optional<ProgramArguments> parsed =
        machine::ParseProgramArguments(split.args, kOwn, &error);
    // Has to stop the test here, because the next line dereferences the result.
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(Described(*parsed), split.expected);
  }
}

TEST(ProgramArguments, StrayArgumentsAndMissingValuesAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"COM3"}, "unexpected argument 'COM3'"},
      {{"--frobnicate=1"}, "unexpected argument '--frobnicate=1'"},
      {{"--line-backend"}, "--line-backend needs a value"},
      {{"--port-device"}, "--port-device needs a value"},
      {{"--start-directory", "/d", "--screenshot"}, "--screenshot needs a value"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::string error;
    EXPECT_FALSE(machine::ParseProgramArguments(args, kOwn, &error));
    EXPECT_EQ(error, message);
  }
}

TEST(ProgramArguments, HelpListsEveryMachineOptionButNoHiddenOne) {
  const std::string help = machine::ProgramHelp("orventa-setup", "Sets up.", kOwn);
  for (const machine::OptionInfo& option : machine::MachineOptionList()) {
    // The spaces on both sides make the whole name match. Without the trailing one, a row for
    // --simulate-clock would also satisfy the search for --simulate.
    EXPECT_NE(help.find("  " + std::string(option.name) + " "), std::string::npos) << option.name;
  }
  EXPECT_EQ(help.find("--screenshot"), std::string::npos);
  EXPECT_NE(help.find("--help"), std::string::npos);
  // A setup file left over rules a --simulate start.
  EXPECT_NE(help.find("an existing dediriv.cfg keeps the port it names"), std::string::npos);
  EXPECT_TRUE(help.starts_with("Usage: orventa-setup [options]\nSets up.\n"));
}

}  // namespace
}  // namespace orv
