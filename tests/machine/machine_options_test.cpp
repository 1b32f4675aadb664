// The machine options read once for every program: the window programs'
// split and the command line's parser give the same values the same
// meaning, and the same refusals.
#include "machine/machine_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "cli/cli.h"
#include "cli/exit_codes.h"
#include "machine/machine.h"
#include "machine/program_arguments.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

using machine::MachineOptions;

// The window programs' way: split, then read.
std::string ReadAsWindow(const std::vector<std::string>& args, const std::string& ports_config,
                         MachineOptions* options) {
  // Only the ports file is set; the rest of the context keeps its defaults.
  machine::MachineContext context;
  context.ports_config = ports_config;
  std::string error;
  const std::optional<machine::ProgramArguments> parsed =
      machine::ReadProgramArguments(args, {}, context, &error);
  // On a refusal `*options` stays as the caller passed it, and the returned text gives the reason.
  if (parsed) *options = parsed->options;
  return error;
}

// The reason is not spelled out here: what the window way returns becomes the expected text for
// the command line. A reworded message therefore passes as long as both ways share it, while a
// check made in only one of them fails.
TEST(MachineOptions, EveryProgramRefusesABadValueWithTheSameReason) {
  testing::TempDir dir;
  const std::string broken = dir.File("broken.json");
  // The array and the object are never closed, so the file exists and can be read but is not valid
  // JSON.
  testing::WriteBytes(broken, "{\"cells\": [");
  // A well-formed number can be refused as well: 99999999999 is too large for a settle time, and
  // 50 for the decoder time-out comes without `--simulate`.
  const std::vector<std::vector<std::string>> cases = {
      {"--port-device", "COM9=/dev/ttyUSB0"},
      {"--port-device", "COM1=ftdi:"},
      {"--simulate", "COM9"},
      {"--simulate", "COM3="},
      {"--simulate", broken},
      {"--line-backend", "fast"},
      {"--status-settle-us", "soon"},
      {"--status-settle-us", "99999999999"},
      {"--simulate-adapter", "usb-serial"},
      {"--simulate", "--simulate-adapter", "usb-serial:0"},
      {"--simulate", "--simulate-clock", "fast"},
      {"--simulate", "--simulate-adapter", "usb-serial,slow=200/5"},
      {"--simulate", "--simulate-adapter", "ft232r,report=1"},
      {"--simulate", "--simulate-adapter", "cp2102,report=1"},
      {"--simulate-decoder-timeout-ms", "50"},
      {"--simulate", "--simulate-decoder-timeout-ms", "0"},
      {"--start-directory", dir.File("no such directory")},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    MachineOptions options;
    const std::string reason = ReadAsWindow(args, "", &options);
    ASSERT_FALSE(reason.empty());

    // The program name goes first and a command last, so the options alone can be the reason for
    // the usage exit.
    std::vector<std::string> command_line = {"orventa"};
    command_line.insert(command_line.end(), args.begin(), args.end());
    command_line.push_back("read");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment env{in, out, err};
    EXPECT_EQ(cli::RunCommandLine(command_line, env), cli::kExitUsage);
    // The whole error output is compared, so an extra line or a second message fails the case too.
    EXPECT_EQ(err.str(), "orventa: " + reason + "\n");
  }
}

// The file is read first and the options override it name by name. COM1 moves from a device to an
// FTDI adapter, COM2 the other way, and COM3, which no option names, keeps its entry from the
// file.
TEST(MachineOptions, PortsConfThenPortDeviceMapTheComNames) {
  testing::TempDir dir;
  const std::string config = dir.File("ports.conf");
  testing::WriteBytes(config, "COM1=/dev/ttyUSB0\nCOM2=ftdi:A5\nCOM3=ftdi\n");
  MachineOptions options;
  ASSERT_EQ(ReadAsWindow({"--port-device", "COM2=/dev/ttyACM0", "--port-device", "COM1=ftdi:B7"},
                         config, &options),
            "");
  // The whole map is compared: COM1's device from the file has to be gone, because a name may
  // stand in only one of the two maps.
  EXPECT_EQ(options.devices, (std::map<std::string, std::string>{{"COM2", "/dev/ttyACM0"}}));
  // COM1 and COM3; a third entry would mean that COM2 kept its FTDI mapping beside its new device.
  ASSERT_EQ(options.ftdi_ports.size(), 2u);
  EXPECT_EQ(options.ftdi_ports.at("COM1").serial, "B7");
  EXPECT_EQ(options.ftdi_ports.at("COM3").serial, "");
  EXPECT_EQ(options.ports_config, config);

  // A broken file maps nothing and stops every program, naming its line.
  testing::WriteBytes(config, "COM1=/dev/ttyUSB0\nCOM12=/dev/ttyUSB1\n");
  MachineOptions refused;
  const std::string reason = ReadAsWindow({}, config, &refused);
  EXPECT_NE(reason.find(config + ", line 2"), std::string::npos) << reason;
}

TEST(MachineOptions, SimulateNamesThePortAndTheController) {
  testing::TempDir dir;
  // The space in the name shows that the value is taken as one piece, with and without a port
  // before it.
  const std::string file = dir.File("my controller.json");
  testing::WriteBytes(file, "{\"name\": \"mine\", \"cells\": {\"12\": 7}}");
  struct Case {
    std::vector<std::string> args;
    std::string port;
    // True where a controller file is named; `simulated_model` has to be filled in exactly then,
    // so `default` leaves it unset.
    bool own_controller;
  };
  // One value can be a port, a file, or both joined by an equals sign. Without a port the emulator
  // sits on COM1.
  const std::vector<Case> cases = {
      {{"--simulate"}, "COM1", false},
      {{"--simulate", "default"}, "COM1", false},
      {{"--simulate", "COM5"}, "COM5", false},
      {{"--simulate", file}, "COM1", true},
      {{"--simulate", "COM4=" + file}, "COM4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    MachineOptions options;
    ASSERT_EQ(ReadAsWindow(c.args, "", &options), "");
    EXPECT_TRUE(options.simulate);
    EXPECT_EQ(options.simulate_port, c.port);
    EXPECT_EQ(options.simulated_model.has_value(), c.own_controller);
    // The window's first run selects the emulator's port.
    EXPECT_EQ(machine::ApplicationOptions(options).first_run_port, c.port);
  }
}

// The settle time is given in microseconds and kept in nanoseconds, so 250 becomes 250,000. It is
// checked again in the application's options, because a value lost on that way would otherwise go
// unnoticed.
TEST(MachineOptions, LinesAndStartDirectory) {
  testing::TempDir dir;
  MachineOptions options;
  ASSERT_EQ(ReadAsWindow({"--line-backend", "lean-tty", "--status-settle-us", "250",
                          "--start-directory", dir.path()},
                         "", &options),
            "");
  EXPECT_EQ(options.line_options.mode, link::LineMode::kLeanTty);
  EXPECT_EQ(options.line_options.status_settle_ns, 250'000u);
  EXPECT_TRUE(std::filesystem::path(options.start_directory).is_absolute());
  // Compares the directories themselves, not their spelling, so the absolute path may be written
  // differently from the temporary one.
  EXPECT_TRUE(std::filesystem::equivalent(options.start_directory, dir.path()));
  const app::AppOptions app_options = machine::ApplicationOptions(options);
  EXPECT_EQ(app_options.line_options.status_settle_ns, 250'000u);
  // Without `--simulate` no port is suggested for the first run.
  EXPECT_EQ(app_options.first_run_port, "");
}

// The emulated machine the options make: the cable and the clock asked for.
// (The real machine is not made here: its parallel port driver would claim
// the machine's parallel ports.)
TEST(MachineOptions, TheEmulatorHasTheCableAndClockAskedFor) {
  MachineOptions emulated;
  ASSERT_EQ(ReadAsWindow({"--simulate", "COM3", "--simulate-adapter", "ft232r", "--simulate-clock",
                          "virtual"},
                         "", &emulated),
            "");
  const std::unique_ptr<machine::Machine> emulator = machine::MakeMachine(emulated);
  // The ft232r cable is offered through the FTDI ports and not just as a serial port, and it has
  // to be found under the name given to `--simulate` and under no default such as COM1.
  ASSERT_NE(emulator->platform().ftdi_ports, nullptr);
  EXPECT_TRUE(emulator->platform().ftdi_ports->Find("COM3"));
  EXPECT_FALSE(emulator->platform().ftdi_ports->Find("COM1"));
  EXPECT_TRUE(emulator->EmulatedNs());
  // 1,234,567,890 ns is 1.23456789 s, which is rounded to 1.235 and not cut to 1.234.
  EXPECT_EQ(machine::EmulatedTimeLine("orventa-setup", 1'234'567'890),
            "orventa-setup: emulated time 1.235 s\n");
}

// Every program fails a run whose link broke the emulated controller's
// timing, whatever the run itself ended with, unless it failed already.
TEST(MachineOptions, ABreachOfTheControllersTimingFailsTheRunOfEveryProgram) {
  struct Judged : machine::Machine {
    explicit Judged(std::string said) : verdict(std::move(said)) {}
    platform::Platform& platform() override { std::abort(); }
    std::string TimingVerdict() override { return verdict; }
    std::string verdict;
  };
  Judged kept("");
  Judged breached("3 breaches of the controller's timing");
  EXPECT_EQ(machine::ExitCodeAfterRun(kept, 0), 0);
  EXPECT_EQ(machine::ExitCodeAfterRun(kept, 2), 2);
  // A breach turns only a 0 into a failure: the 2 below stays 2, so the run's own error code is
  // not hidden.
  EXPECT_EQ(machine::ExitCodeAfterRun(breached, 0), cli::kExitFailed);
  EXPECT_EQ(machine::ExitCodeAfterRun(breached, 2), 2);
}

// A harsh cable and an impatient controller, as the emulator gets them.
TEST(MachineOptions, TheEmulatorTakesTheCablesStraysAndTheDecoderTimeOut) {
  MachineOptions options;
  ASSERT_EQ(ReadAsWindow({"--simulate", "--simulate-adapter",
                          "usb-serial:2,report=0.5,jitter=1,late=0.1/20,slow=1/50,seed=7",
                          "--simulate-decoder-timeout-ms", "40"},
                         "", &options),
            "");
  const sim::SimulatedAdapter& cable = options.simulated_adapter;
  EXPECT_EQ(cable.kind, sim::SimulatedAdapter::Kind::kUsbSerial);
  EXPECT_EQ(cable.call_ms, 2u);
  // Times are given in milliseconds and shares in percent: report=0.5 is 500,000 ns, late=0.1/20
  // is a share of 0.001 with 20 ms, and slow=1/50 is a share of 0.01 with 50 ms.
  sim::CableTiming expected;
  expected.report_period_ns = 500'000;
  expected.report_jitter_ns = 1'000'000;
  expected.late_report_share = 0.001;
  expected.late_report_ns = 20'000'000;
  expected.slow_call_share = 0.01;
  expected.slow_call_ns = 50'000'000;
  expected.seed = 7;
  EXPECT_EQ(cable.timing, expected);
  // The time-out is kept in the controller model, so giving one fills in `simulated_model` even
  // though no controller file was named. 40 ms become 40,000,000 ns.
  ASSERT_TRUE(options.simulated_model);
  EXPECT_EQ(options.simulated_model->command_timeout_ns, 40'000'000u);
}

}  // namespace
}  // namespace orv
