// Option parsing and the checks of every value before anything reaches the
// controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "cli/exit_codes.h"
#include "link/rewriting_backend.h"
#include "platform/com_mapping.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;

// One command line that must be refused. The args leave out the program's name and the start
// directory, which the rig puts in front; named is looked for as a substring of standard error, so
// a row may pin a whole phrase or just the option.
struct BadUsage {
  std::vector<std::string> args;
  std::string named;  // what the message must name
};

// A file in the start directory, for the cases that need one.
std::string Placeholder(const std::string& name) {
  // The table below is built before any rig exists, so the path of a file is not known yet. The
  // marker stands in its place until the loop swaps it for the path WriteFile gives; a name
  // without a branch there would reach the program as it is, with its "@".
  return "@" + name;
}

TEST(CliOptions, BadUsageNamesTheOptionOrFieldExitsTwoAndSendsNothing) {
  // Rows are independent of each other, and each breaks one rule. Ranges are tried at their edges:
  // control_speed=51 and startup_power=0 lie just outside 1..50. Some rows are wrong only in
  // combination: COM3 and COM2 are both good ports but name two, and --i 3 is a good value that
  // lacks --rotor-speed.
  const std::vector<BadUsage> cases = {
      {{}, "subcommand is required"},
      {{"frobnicate"}, "subcommand is required"},
      {{"--port", "COM9", "read"}, "--port"},
      {{"read", "--port", "LPT1"}, "--port"},
      {{"read", "--memory", "3"}, "--memory"},
      {{"--port-device", "COM9=/dev/ttyUSB0", "read"}, "COM9"},
      {{"--port-device", "COM1=ttyUSB0", "read"}, "must be " + std::string(platform::DeviceRule())},
      {{"--port-device", "COM1", "read"}, "COMn=/dev/path"},
      {{"--port-device", "COM1=ftdi:", "read"}, "the FTDI serial of COM1 is empty"},
      {{"--simulate", "--port-device", "COM1=/dev/ttyUSB0", "read"}, "--simulate"},
      {{"--simulate", "COM9", "read"}, "COM9 is not a port from COM1 to COM8"},
      {{"--simulate", "COM3=", "read"}, "no controller file after COM3="},
      {{"--simulate", "COM3", "--port", "COM2", "read"}, "name two ports"},
      {{"--start-directory", "/no/such/directory", "read"}, "--start-directory"},
      {{"--line-backend", "fast", "read"}, "--line-backend"},
      {{"--status-settle-us", "soon", "read"}, "--status-settle-us"},
      {{"--simulate-adapter", "usb-serial", "read"}, "--simulate-adapter needs --simulate"},
      {{"--simulate", "--simulate-adapter", "usb-serial:0", "read"}, "MS from 1 to 1000"},
      {{"--simulate", "--simulate-adapter", "usb", "read"},
       "ch34x-fake-break[:MS] or ft232r[:MS]"},
      {{"--simulate", "--simulate-adapter", "ft232r:0", "read"}, "ft232r:MS needs MS from 1"},
      {{"--simulate", "--simulate-clock", "fast", "read"}, "system or virtual"},
      {{"write"}, "FILE"},
      {{"write", "--set", "control_speed=51"}, "'control_speed': 51 is out of range 1..50"},
      {{"write", "--set", "startup_power=0"}, "'startup_power': 0 is out of range 1..50"},
      {{"write", "--set", "control_speed=twelve"}, "'control_speed': expected a whole number"},
      {{"write", "--set", "nonsense=1"}, "'nonsense': no such field"},
      {{"write", "--set", "rpm_limit=yes"}, "'rpm_limit': expected true or false"},
      {{"write", "--set", "timing=8"}, "'timing': 8 is not one of 0, 7.5, 15, 22.5, 30, auto"},
      {{"write", "--set", "emf_brake=strong"}, "'emf_brake'"},
      {{"write", "--set", "low_voltage=off"}, "'low_voltage'"},
      {{"write", "--set", "threshold=3.0"}, "'threshold': 3.0 V is out of range 4.5..20.0 V"},
      {{"write", "--set", "threshold=nimh"}, "'threshold'"},
      {{"write", "--set", "chopping_frequency=10kHz"}, "'chopping_frequency'"},
      {{"write", "--set", "signal_tolerance=low"}, "'signal_tolerance'"},
      {{"write", "--set", "battery_type=nimh"}, "'battery_type'"},
      {{"write", "--set", "lipo_count=1000"}, "'lipo_count'"},
      {{"write", "--set", "low_voltage=ignore", "--set", "threshold=lipo"}, "'threshold'"},
      {{"write", "--set", "version=\"V 21.05-1F\""}, "'version': is shown by a Read"},
      {{"write", "--set", "counters=null"}, "'counters'"},
      {{"write", "--memory", "1", "--set", "control_speed=10"},
       "'control_speed': is not kept in a model memory"},
      {{"write", "--set", "=5"}, "NAME=VALUE"},
      {{"write", Placeholder("broken.json")}, "is no JSON"},
      {{"write", Placeholder("list.json")}, "JSON object"},
      {{"write", Placeholder("typed.json")}, "'startup_power'"},
      {{"write", "/no/such/settings.json"}, "cannot be read"},
      // Bytes that are no UTF-8 are shown escaped, never printed raw.
      {{"write", "--set", "battery_type=\xff"}, "'battery_type': \"\\xff\" is not one of"},
      {{"write", "--set", "timing=\xc3("}, "'timing': \"\\xc3(\" is not one of"},
      {{"write", "--set", "\xfe\x01=1"}, "field '\\xfe\\x01': no such field"},
      // A value of any depth is named by its kind, never printed whole.
      {{"write", Placeholder("deep.json")}, "'timing': an array is not one of"},
      {{"write", Placeholder("long.json")}, "'emf_brake': \"xxxxxxxxxx"},
      {{"write", "/dev/zero"}, "/dev/zero: is larger than 1048576 bytes"},
      {{"update"}, "FILE"},
      {{"update", "/no/such/file.upd"}, "cannot be read"},
      // The window's file chooser holds 259 characters and its end mark.
      {{"update", Placeholder("long/path.upd")},
       "the path has 260 characters; the file chooser's 260-character buffer holds 259"},
      {{"lock", "--rc-setup", "maybe"}, "--rc-setup"},
      {{"lock", "--testprogram", "1"}, "--testprogram"},
      {{"rpm", "--poles", "7"}, "--poles: 7"},
      {{"rpm", "--poles", "0"}, "--poles"},
      {{"rpm", "--poles", "100"}, "--poles"},
      {{"rpm", "--ratio", "0"}, "--ratio"},
      {{"rpm", "--ratio", "223E5222"}, "--ratio"},
      {{"rpm", "--rotor-speed", "0"}, "--rotor-speed"},
      {{"rpm", "--rotor-speed", "3000", "--p", "11"}, "--p: 11"},
      {{"rpm", "--rotor-speed", "3000", "--i", "0"}, "--i: 0"},
      {{"rpm", "--i", "3"}, "--rotor-speed"},
      {{"log", "--clear", "now"}, "now"},
  };
  for (const BadUsage& bad : cases) {
    // A new rig for each row gives it its own directory and controller, so the empty logs and the
    // unchanged setup file checked below speak for this row alone.
    CliRig rig;
    std::vector<std::string> args = bad.args;
    for (std::string& arg : args) {
      // Cut off after the colon, so parsing itself fails. The list in the next branch parses well
      // and is refused for not being an object, which is a different message.
      if (arg == Placeholder("broken.json")) arg = rig.WriteFile("broken.json", "{\"timing\": ");
      if (arg == Placeholder("list.json")) arg = rig.WriteFile("list.json", "[1, 2]");
      if (arg == Placeholder("deep.json")) {
        // The brackets match, so the text is valid JSON however deep it nests; what is wrong is
        // the kind of the value. Printing it whole would take 200,000 characters, far over the
        // limit checked after the run.
        constexpr std::size_t kDepth = 100'000;
        arg = rig.WriteFile("deep.json", "{\"timing\": " + std::string(kDepth, '[') +
                                             std::string(kDepth, ']') + "}");
      }
      if (arg == Placeholder("long.json")) {
        // The text is 1,000,017 bytes long, below the limit of 1048576 that the /dev/zero row runs
        // into. The file is therefore read, and it is the check of the field that has to refuse it
        // and shorten the value.
        arg =
            rig.WriteFile("long.json", "{\"emf_brake\": \"" + std::string(1'000'000, 'x') + "\"}");
      }
      if (arg == Placeholder("long/path.upd")) {
        // The 200 letters take up most of the path, so that neither the folder's name nor the
        // file's has to be very long. The folder is created here because the file is written
        // inside it.
        const std::string folder = rig.dir().File(std::string(200, 'd'));
        std::filesystem::create_directory(folder);
        // The 5 stands for the slash and ".upd", so the whole path comes to 260 characters, one
        // more than the buffer holds. With a folder path of 220 characters the name gets 35
        // letters: 220 + 1 + 35 + 4 = 260. A folder path over 255 characters would make the
        // unsigned subtraction wrap.
        const std::string name = std::string(260 - folder.size() - 5, 'u') + ".upd";
        arg = rig.WriteFile(std::string(200, 'd') + "/" + name, "");
      }
      if (arg == Placeholder("typed.json")) {
        // The timing is valid on purpose: the message has to name the second field, whose text
        // stands where a number belongs.
        arg = rig.WriteFile("typed.json", "{\"timing\": \"auto\", \"startup_power\": \"high\"}");
      }
    }
    const CliResult result = rig.Run(args);
    // Traces the row as written in the table, with its markers, not the paths put in for them.
    SCOPED_TRACE(::testing::PrintToString(bad.args));
    EXPECT_EQ(result.exit_code, cli::kExitUsage);
    EXPECT_NE(result.err.find(bad.named), std::string::npos) << result.err.substr(0, 200);
    // Catches a message that repeats its input in full, as the deep and the long file would
    // provoke; the line above cuts its own failure output for the same reason.
    EXPECT_LT(result.err.size(), 400u) << "a value printed whole";
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(rig.controller().log().empty());
    EXPECT_TRUE(rig.controller().bytes_received().empty());
    // The rig wrote exactly these bytes, so a refused run must neither rewrite the port nor add a
    // line end.
    EXPECT_EQ(rig.SetupFileBytes(), "COM1") << "the setup file was touched";
  }
}

TEST(CliOptions, HelpGoesToStandardOutputWithExitZero) {
  CliRig rig;
  const CliResult result = rig.Run({"--help"});
  EXPECT_EQ(result.exit_code, cli::kExitOk);
  for (const char* command :
       {"read", "write", "update", "info", "calibrate", "lock", "log", "rpm"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
  EXPECT_TRUE(rig.controller().log().empty());
}

// --simulate COMn puts the emulator on COMn; a run without a setup file uses
// that port and leaves it in the setup file it creates.
TEST(CliOptions, SimulateComNameRunsOnThatPort) {
  // The empty string stands for a run without --port. The second round names the same port twice
  // over, which is allowed; the table above has the case where the two differ.
  for (const char* port_option : {"", "COM3"}) {
    // The empty setup port makes the rig write no setup file, so the COM3 found at the end can
    // only come from the run.
    CliRig rig(sim::DefaultControllerModel(), "", "COM3");
    std::vector<std::string> args = {"--simulate", "COM3", "read"};
    if (*port_option != '\0') args.insert(args.begin(), {"--port", port_option});
    const CliResult result = rig.Run(args);
    SCOPED_TRACE(port_option);
    EXPECT_EQ(result.exit_code, cli::kExitOk) << result.err;
    EXPECT_NE(result.out.find("Version/Typ"), std::string::npos) << result.out;
    EXPECT_EQ(rig.SetupFileBytes(), "COM3");
  }
}

// The program's own emulator on virtual time: the Read is as on a native
// port, and the emulated time it took is told on standard error.
TEST(CliOptions, SimulateClockVirtualPrintsTheEmulatedTime) {
  // No rig here: it would hand its own platform to the program, while this test needs the emulator
  // that the program sets up itself. The directory and setup file are therefore made by hand, and
  // all three rounds share them.
  testing::TempDir dir;
  testing::WriteBytes(dir.File("dediriv.cfg"), "COM1");
  std::string native_out;
  for (const char* adapter : {"native", "usb-serial:2", "ft232r"}) {
    SCOPED_TRACE(adapter);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment env{in, out, err};
    const int exit_code =
        cli::RunCommandLine({"orventa", "--start-directory", dir.path(), "--simulate",
                             "--simulate-adapter", adapter, "--simulate-clock", "virtual", "read"},
                            env);
    EXPECT_EQ(exit_code, cli::kExitOk) << err.str();
    EXPECT_NE(out.str().find("Version/Typ"), std::string::npos) << out.str();
    // The first round is the native one and sets the reference; the later adapters must print the
    // same bytes. The list above has to keep "native" in front for that.
    if (native_out.empty()) native_out = out.str();
    EXPECT_EQ(out.str(), native_out);
    EXPECT_TRUE(err.str().starts_with("orventa: emulated time ")) << err.str();
    EXPECT_TRUE(err.str().ends_with(" s\n")) << err.str();
  }
}

// On the program's own emulator on virtual time, a line backend that
// gives the controller no holds at all: the values still come through (the
// port answers at once), but the run fails with the controller's verdict.
TEST(CliOptions, SimulateClockVirtualFailsARunThatBreaksTheControllersTiming) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("dediriv.cfg"), "COM1");
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  // The rewriting drops the hold steps from each list and keeps the others in their order, so the
  // lines still change as asked but without the waits between them.
  env.line_backend_factory = testing::Planted(
      [](std::span<const link::LineStep> steps) {
        std::vector<link::LineStep> kept;
        for (const link::LineStep& step : steps) {
          if (step.kind != link::LineStep::Kind::kHold) kept.push_back(step);
        }
        return kept;
      },
      0);
  const int exit_code = cli::RunCommandLine({"orventa", "--start-directory", dir.path(),
                                             "--simulate", "--simulate-clock", "virtual", "read"},
                                            env);
  EXPECT_EQ(exit_code, cli::kExitFailed) << err.str();
  // The caption is padded to 32 columns, so this also pins the value to its column in the printed
  // form.
  EXPECT_NE(out.str().find("Version/Typ                     V 21.05-1F"), std::string::npos)
      << out.str();
  // The leading line end requires the verdict to start a line of its own after something already
  // printed there.
  EXPECT_NE(err.str().find("\norventa: emulator: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(" breaches of the controller's timing; the first at "),
            std::string::npos)
      << err.str();
}

TEST(CliOptions, UnreadableControllerFileIsBadInput) {
  struct Case {
    const char* text;
    const char* named;  // the field the message names
  };
  // The first text does not parse. The others are valid JSON with a value of the wrong type, the
  // last one inside a nested object, where the message has to name the inner key.
  const Case cases[] = {
      {"{\"cells\": [", "not a JSON object"},
      {"{\"name\": 5}", "\"name\""},
      {"{\"setup_mode_at_start\": \"yes\"}", "\"setup_mode_at_start\""},
      {"{\"avr\": {\"signature\": 3}}", "\"signature\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CliRig rig;
    const std::string file = rig.WriteFile("controller.json", c.text);
    // Here --simulate takes a path instead of a COM name, and the message must repeat that path
    // after the option.
    const CliResult result = rig.Run({"--simulate", file, "read"});
    EXPECT_EQ(result.exit_code, cli::kExitUsage);
    EXPECT_NE(result.err.find("--simulate " + file), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace orv
